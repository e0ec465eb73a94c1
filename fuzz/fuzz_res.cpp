// Compiled resource files (.res) from outside: the file layout, then every
// entry through the reader of its type.
#include "platform/resources/DialogTemplate.h"
#include "platform/resources/ResFile.h"
#include "platform/resources/ResourceModule.h"
#include "platform/resources/Resources.h"
#include "platform/resources/VersionInfo.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResFile file;
    if (!file.Parse(data, size)) return 0;

    // What is written back reads the same.
    std::vector<BYTE> again = file.Serialize();
    ResFile copy;
    // Only acceptance and the number of entries are compared, not the contents of the entries.
    if (!copy.Parse(again.data(), again.size()) || copy.Entries().size() != file.Entries().size()) std::abort();

    for (const ResFileEntry& e : file.Entries()) {
        const BYTE* p = e.data.data();
        size_t n = e.data.size();
        // A type given by name becomes 0, which no case handles, so such an entry is passed over.
        WORD type = e.type.isId ? e.type.id : 0;
        DialogTemplate dialog;
        MenuTemplate menu;
        std::vector<ACCEL> accel;
        IconGroup group;
        IconImage image;
        std::vector<DialogInitEntry> init;
        switch (type) {
        case 1: DecodeIconImage(p, n, true, image); break;
        case 3: DecodeIconImage(p, n, false, image); break;
        case 4: ParseMenuTemplate(p, n, menu); break;
        case 5: ParseDialogTemplate(p, n, dialog); break;
        case 9: ParseAcceleratorTable(p, n, accel); break;
        case 12:
        case 14:
            // The lookup gets no length, so it runs only on a group that ParseIconGroup accepted
            // with its size. The flags are opposite: the parser gets true for type 12, the lookup
            // for type 14.
            if (ParseIconGroup(p, n, type == 12, group)) LookupIconIdFromDirectoryEx(p, type == 14, 32, 32, 0);
            break;
        case 16: {
            std::vector<BYTE> block;
            // VerQueryValue takes no length either, so the queries go to the block built from p
            // and n, not to the entry's own bytes.
            vel_res::MakeVersionBuffer(p, n, block);
            LPVOID value;
            UINT length;
            for (const char* q : {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\041104b0\\FileDescription",
                                  "\\StringFileInfo\\041104b0\\ProductName"})
                VerQueryValue(block.data(), q, &value, &length);
            break;
        }
        case 240: ParseDialogInit(p, n, init); break;
        case 241: {
            ToolBarTemplate bar;
            ParseToolBarTemplate(p, n, bar);
            break;
        }
        default: break;
        }
    }

    // String tables and lookups through the module as a program would.
    SetProgramResourcesForTest(data, size);
    for (const ResFileEntry& e : file.Entries()) {
        // Blocks of strings are numbered from 1. Name 0 is skipped, since subtracting 1 from it
        // would wrap to a huge id.
        if (!(e.type.isId && e.type.id == 6 && e.name.isId) || e.name.id == 0) continue;
        std::string text;
        // Eight bytes are fewer than many strings need, so the length limit of LoadString is
        // exercised as well.
        char buf[8];
        for (UINT i = 0; i < 16; ++i) {
            // A block holds 16 consecutive ids: name 3 gives (3 - 1) * 16 = 32 up to 47.
            UINT id = (static_cast<UINT>(e.name.id - 1) << 4) | i;
            LoadStringText(nullptr, id, text);
            LoadString(nullptr, id, buf, sizeof buf);
        }
    }
    // The installed resources are dropped before returning, because data belongs to the caller and
    // is not valid after this run.
    SetProgramResourcesForTest(nullptr, 0);
    return 0;
}
