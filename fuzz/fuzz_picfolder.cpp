// A folder of numbered pictures from outside, loaded as a continuous
// picture with its sub-folders, packed into a blob and read back. The input
// is a list of files: a name byte (it picks one of a few names, numbered,
// some in a sub-folder), a 16-bit little-endian length, then the file's
// bytes.
#include "engine/database/CMemBlock.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CDisplayDevice.h"
#include "engine/media/CDrawSurface.h"

#include "fuzz/driver/FuzzEngine.h"
#include "fuzz/driver/FuzzScratch.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::UseEngineDisplay();
    if (size > 0x80000)
        return 0;
    static const char* const names[] = {"pic%u.bmp", "frame%u.png", "a%u.gif", "%u.jpg",
                                        "sub/p%u.bmp", "sub/deep/x%u.png", "n%u.txt", "no digits.bmp"};
    const std::filesystem::path folder = std::filesystem::path(fuzz::Folder()) / "pictures";
    std::error_code ec;
    std::filesystem::create_directories(folder / "sub" / "deep", ec);
    size_t at = 0;
    for (unsigned n = 0; at + 3 <= size && n < 16; ++n) {
        const uint8_t pick = data[at];
        const size_t len = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        const size_t take = len < size - at ? len : size - at;
        char name[64];
        std::snprintf(name, sizeof name, names[pick % 8], unsigned(pick >> 3) * 7 + n);
        fuzz::WriteFile((folder / name).string(), data + at, take);
        at += take;
    }

    CContinuousPicture cp;
    cp.m_SubFolders = 1;
    if (cp.LoadFolder(nullptr, (folder.string() + "/*.*").c_str(), 1, 1, 100, 32) == 0) {
        CMemBlock block;
        if (const BYTE* blob = cp.WriteBlob(&block)) {
            CContinuousPicture back;
            back.ReadBlob(nullptr, blob, DWORD(block.GetSize()), 0, 1, 100);
            CDrawSurface target(8, 8, 32);
            const DRAWRECT dest = {0, 0, 8, 8};
            for (INT i = 0; i < INT(back.GetSize()); ++i) {
                const DRAWRECT src = {0, 0, LONG(back.GetFrameWidth(i)), LONG(back.GetFrameHeight(i))};
                back.Draw(&target, &dest, &src, 1, 1.0f, i, 0, 0);
            }
        }
    }
    std::filesystem::remove_all(folder, ec);
    return 0;
}
