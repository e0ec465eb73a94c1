// Shared segments as another process of the same user left them: the bytes
// become the host file of a named file mapping (first byte even) or of the
// atom table (odd), which is then opened, mapped and used as a program
// would. The segments live in a name space of this run's own.
//
// A process id of 1 in a holder slot (mapping) or an adder field (atoms)
// stands for a live process: it is replaced by this process's own stamp, so
// that inputs can reach what a live holder's segment leads to.
#include "platform/kernel/Atom.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handles.h"
#include "platform/kernel/SharedSegment.h"

#include "fuzz/driver/FuzzCleanup.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string g_files[2];

void RemoveFiles()
{
    for (const std::string& f : g_files)
        if (!f.empty())
            std::remove(f.c_str());
}

constexpr size_t kMappingHolders = 24, kHolderSize = 24, kMaxHolders = 64;
constexpr size_t kAtomEntries = 8, kAtomEntrySize = 280, kAtomAdder = 8, kMaxAtoms = 1024;

void MarkLive(std::vector<uint8_t>& bytes, size_t first, size_t step, size_t count)
{
    const vel::ProcessStamp me = vel::CurrentProcessStamp();
    for (size_t i = 0; i < count; ++i) {
        const size_t at = first + i * step;
        if (at + sizeof me > bytes.size())
            break;
        int32_t pid;
        std::memcpy(&pid, &bytes[at], sizeof pid);
        if (pid == 1)
            std::memcpy(&bytes[at], &me, sizeof me);
    }
}

// Writes the segment's host file: the input, then zeros up to at least
// nMinimum bytes, as a writer that died half-way or a hostile one could
// leave it.
void WriteSegment(const std::string& file, const uint8_t* data, size_t size, size_t nMinimum)
{
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (size)
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (size < nMinimum) {
        std::vector<char> zeros(nMinimum - size, 0);
        f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        ::setenv("VEL_KERNEL_NAMESPACE", ("fuzz-segment-" + std::to_string(std::rand())).c_str(), 1);
        g_files[0] = "/dev/shm" + vel::SegmentName(vel::SegmentKind::Mapping, "FuzzMap");
        g_files[1] = "/dev/shm" + vel::SegmentName(vel::SegmentKind::Atoms, "table");
        fuzz::AtCleanup(RemoveFiles);
        return true;
    }();
    (void)ready;
    if (size == 0 || size > 0x80000)
        return 0;
    const bool atoms = (data[0] & 1) != 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (atoms)
        MarkLive(bytes, kAtomEntries + kAtomAdder, kAtomEntrySize, kMaxAtoms);
    else
        MarkLive(bytes, kMappingHolders, kHolderSize, kMaxHolders);
    data = bytes.data();
    size = bytes.size();

    if (!atoms) {
        WriteSegment(g_files[0], data, size, vel::SharedSegment::HeaderBytes());
        HANDLE h = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "FuzzMap");
        if (h != nullptr) {
            if (void* view = MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0)) {
                MEMORY_BASIC_INFORMATION info;
                if (VirtualQuery(view, &info, sizeof info) == sizeof info && info.RegionSize > 0) {
                    volatile uint8_t* bytes = static_cast<volatile uint8_t*>(view);
                    bytes[0] = bytes[info.RegionSize - 1];
                }
                UnmapViewOfFile(view);
            }
            CloseHandle(h);
        }
        // A second program makes a mapping of the same name over what is left.
        HANDLE own = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "FuzzMap");
        if (own != nullptr)
            CloseHandle(own);
    } else {
        WriteSegment(g_files[1], data, size, 0);
        ATOM found = GlobalFindAtomA("VelFuzzAtom");
        ATOM added = GlobalAddAtomA("VelFuzzAtom");
        GlobalFindAtomA("velfuzzatom");
        if (added != 0)
            GlobalDeleteAtom(added);
        if (found != 0 && found != added)
            GlobalDeleteAtom(found);
    }
    RemoveFiles();
    return 0;
}
