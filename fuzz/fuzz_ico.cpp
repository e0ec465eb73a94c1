// The icon-file reader: the directory, then every image it lists.
#include "platform/resources/IconFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x200000)
        return 0;
    IconFileDirectory directory;
    if (ReadIconFileDirectory(data, size, directory) != IconFileResult::Ok)
        return 0;
    // An image that fails to decode is skipped, and the remaining entries are still tried.
    for (const IconFileEntry& entry : directory.entries) {
        IconFileImage image;
        if (DecodeIconFileImage(data, size, entry, image) == IconFileResult::Ok) {
            // Summing into a volatile forces a real read of every colour and mask element, so a
            // buffer shorter than its stated size shows up under a memory checker.
            volatile DWORD sink = 0;
            for (DWORD c : image.color)
                sink = sink + c;
            for (BYTE m : image.mask)
                sink = sink + m;
        }
    }
    return 0;
}
