// Loading the materials of a project: 200 pictures of 640 x 480 through the
// materials dialog, with their thumbnails, beside the bare loads of the same
// rows (the goal: at most 1.1 times the bare loads). The first of the two to
// run pays for a cold process; compare them with
//   --benchmark_repetitions=4 --benchmark_enable_random_interleaving=true
#include "editor/editors/CMaintainObjectsDialog.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CDisplayDevice.h"
#include "platform/display/DisplayTestHooks.h"
#include "platform/window/WinUser.h"
#include "resources/editor/resource.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kPictures = 200;
const int kWidth = 640, kHeight = 480;

// Appends the lowest byte first, whatever the machine's byte order: 0x12357788 becomes 88 77 35
// 12.
void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(char(v >> (8 * i)));
}

// A 24-bit BMP of its own pattern.
std::string Picture(int n)
{
    // The stride is 1920 bytes, already a multiple of 4 as BMP rows must be. A width that is not a
    // multiple of 4 would need padding at the end of each row.
    const uint32_t stride = kWidth * 3, size = stride * kHeight;
    std::string b = "BM";
    // The pixels start after the 14-byte file header and the 40-byte info header, so the whole
    // file is 54 + 921600 = 921654 bytes.
    Put32(b, 54 + size);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, kWidth);
    Put32(b, kHeight);
    // One plane and 24 bits, as two 16-bit values. The braces keep the zero bytes, where a string
    // literal would end at the first one.
    b += std::string{1, 0, 24, 0};
    Put32(b, 0);
    Put32(b, size);
    for (int i = 0; i < 4; ++i)
        Put32(b, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The first byte of picture n is n itself, so the 200 pictures all differ; the casts
            // keep only the low 8 bits.
            b.push_back(char(x + n));
            b.push_back(char(y * 2 + n));
            b.push_back(char((x ^ y) + 3 * n));
        }
    return b;
}

// A 32-bit length followed by the bytes; the length does not count itself.
std::string Field(const std::string& bytes)
{
    std::string s;
    Put32(s, uint32_t(bytes.size()));
    return s + bytes;
}

// The length includes the terminating zero: "bmp" is stored as length 4 and four bytes, and an
// empty text as length 1 and a single zero.
std::string Text(const std::string& text) { return Field(text + '\0'); }

// The project: a folder of pictures and a material table naming them.
struct Project {
    Project()
    {
        std::setlocale(LC_NUMERIC, "C");
        char pattern[] = "/tmp/velmatbench-XXXXXX";
        folder = mkdtemp(pattern);
        folder += "/";
        std::string area;
        Put32(area, 0x12357788);
        for (int n = 0; n < kPictures; ++n) {
            std::string path = folder + "picture" + std::to_string(n) + ".bmp";
            std::ofstream(path, std::ios::binary) << Picture(n);
            std::string body;
            Put32(body, uint32_t(n));
            body += Text("picture" + std::to_string(n)) + Field(path + '\0') + Text("bmp") + Text("");
            // Unlike the length of a field, the length of a record includes its own four bytes.
            Put32(area, uint32_t(body.size() + 4));
            area += body;
        }
        std::string file;
        Put32(file, 0x11117777);
        Put32(file, 1);
        std::string name = CObjectTableSet::kTableName;
        // The name takes exactly 48 bytes, filled up with zeros, so that the numbers after it stay
        // in place.
        name.resize(48, '\0');
        file += name;
        Put32(file, uint32_t(area.size()));
        Put32(file, kPictures);
        file += area;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before Open reads it.
        std::ofstream(folder + "Work.vlm", std::ios::binary) << file;
        table.m_strDatabase = (folder + "Work.vlm").c_str();
        table.Open();
        g_pObjectTableSet = &table;
    }
    ~Project()
    {
        // Cleared first, as the global points at the member that is about to be destroyed.
        g_pObjectTableSet = nullptr;
        std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    }
    std::string folder;
    CObjectTableSet table;
};

// The dialog object is constructed before the constructor body runs, but its window is created
// only once the desktop depth and the display device are set. The destructor goes the other way:
// window, materials, then device.
struct Editor {
    Editor()
    {
        DDTestSetDesktopDepth(32);
        g_pDisplayDevice = new CDisplayDevice;
        ok = dialog.Create(IDD_MAINTAIN_OBJECTS) != FALSE;
    }
    ~Editor()
    {
        dialog.DestroyWindow();
        dialog.FreeAllMaterials();
        delete g_pDisplayDevice;
        g_pDisplayDevice = nullptr;
        DDTestReset();
    }
    CMaintainObjectsDialog dialog;
    bool ok = false;
};

// Both benchmarks share one editor, made on the first call. A missing display or a failed dialog
// is remembered too, and gives null on every call.
Editor* TheEditor()
{
    static Editor* editor = vel::EnsureApplication() ? new Editor : nullptr;
    return editor != nullptr && editor->ok ? editor : nullptr;
}

Project& TheProject()
{
    static Project* project = new Project;
    return *project;
}

void BM_BareMaterialLoads(benchmark::State& state)
{
    // The dialog is not used here, but making the editor also sets up the 32-bit desktop and the
    // display device, so both benchmarks load under the same conditions.
    if (TheEditor() == nullptr) {
        state.SkipWithError("no display or no dialog");
        return;
    }
    CObjectTableSet& table = TheProject().table;
    for (auto _ : state) {
        // Destroyed at the end of each round, so the time includes freeing all the materials.
        std::vector<std::unique_ptr<CObjectData>> materials;
        table.MoveFirst();
        while (!table.IsEOF()) {
            materials.emplace_back(new CObjectData(nullptr, DWORD(table.m_lID), table.m_strName, table.m_Object,
                                                   table.m_strKind, table.m_strOtherData));
            table.MoveNext();
        }
        benchmark::DoNotOptimize(materials.data());
        if (materials.size() != size_t(kPictures) || materials.back()->m_pPicture == nullptr)
            state.SkipWithError("the pictures did not load");
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}

void BM_ReloadMaterialsWithThumbnails(benchmark::State& state)
{
    Editor* editor = TheEditor();
    if (editor == nullptr) {
        state.SkipWithError("no display or no dialog");
        return;
    }
    // Called for its effect: it writes the project and sets g_pObjectTableSet before the timing
    // starts, since ReloadMaterials is passed no table.
    TheProject();
    for (auto _ : state) {
        editor->dialog.ReloadMaterials();
        // The image list must hold four images more than there are materials, 204 for 200
        // pictures.
        if (g_ObjectList.GetSize() != kPictures || g_ObjectImageList.GetImageCount() != kPictures + 4)
            state.SkipWithError("the materials did not load");
    }
    // Frees the last round's materials outside the timing, so that they do not take up memory
    // while the other benchmark runs.
    editor->dialog.FreeAllMaterials();
    state.SetItemsProcessed(state.iterations() * kPictures);
}

} // namespace

BENCHMARK(BM_BareMaterialLoads)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReloadMaterialsWithThumbnails)->Unit(benchmark::kMillisecond)->MinTime(2.0);
