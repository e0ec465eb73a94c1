// The programs' embedded resources: FindResource/LoadResource-shaped lookups
// and the loaders of strings, menus, accelerator tables, icons, cursors and
// bitmaps. Each program carries one compiled resource file (the standard .res
// layout) in a section of its own; a module handle of 0 means that of the
// running program.
#pragma once

#include "platform/core/Types.h"
#include "platform/kernel/Memory.h"
#include "platform/resources/ResourceDefs.h"

#include <string>
#include <vector>

struct VelResourceEntry;
typedef const VelResourceEntry* HRSRC;

// Integer resource names and types.
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPTSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#ifndef MAKELANGID
#define MAKELANGID(p, s) ((static_cast<WORD>(s) << 10) | static_cast<WORD>(p))
#endif
#define PRIMARYLANGID(l) (static_cast<WORD>(l) & 0x3ff)
#define SUBLANGID(l) (static_cast<WORD>(l) >> 10)

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_DLGINCLUDE MAKEINTRESOURCE(17)
#define RT_ANICURSOR MAKEINTRESOURCE(21)
#define RT_ANIICON MAKEINTRESOURCE(22)
#define RT_HTML MAKEINTRESOURCE(23)
#define RT_MANIFEST MAKEINTRESOURCE(24)
#define RT_DLGINIT MAKEINTRESOURCE(240)
#define RT_TOOLBAR MAKEINTRESOURCE(241)

// Menu item flags (the resource layout's own bits).
#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_USECHECKBITMAPS 0x0200
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
#define MF_DEFAULT 0x1000
#define MF_HELP 0x4000
#define MF_RIGHTJUSTIFY 0x4000
#define MF_END 0x0080

// Accelerator flags.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// LoadImage-shaped kinds.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x0000
#define LR_DEFAULTSIZE 0x0040

// One entry of the compiled resources. Names and types are either a number
// (name empty) or a text (upper-cased ASCII, as the compiler stores it).
struct VelResourceEntry {
    WORD typeId = 0;
    std::string typeName;
    WORD nameId = 0;
    std::string nameName;
    WORD language = 0;
    WORD memoryFlags = 0;
    DWORD dataVersion = 0;
    DWORD version = 0;
    DWORD characteristics = 0;
    const BYTE* data = nullptr; // stays valid as long as the module
    DWORD size = 0;
};

// Module handles. 0 (or the value of GetProgramResourceModule) is the running
// program. A module of another program file is opened as data only.
HMODULE GetProgramResourceModule();
HMODULE LoadResourceModule(LPCTSTR path); // 0 and GetLastError on failure
BOOL FreeResourceModule(HMODULE module);

// Lookups. name and type are MAKEINTRESOURCE values, texts, or "#123" texts.
// FindResource prefers the thread's language, then neutral, then any.
HRSRC FindResource(HMODULE module, LPCTSTR name, LPCTSTR type);
HRSRC FindResourceEx(HMODULE module, LPCTSTR type, LPCTSTR name, WORD language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);
// Every entry of a module, in file order (for tests and tools).
const std::vector<VelResourceEntry>* GetResourceEntries(HMODULE module);

// Strings: LoadString gives code-page-932 bytes. Returns the number of bytes
// copied without the terminating zero, 0 when the string is missing or empty.
int LoadString(HINSTANCE module, UINT id, LPTSTR buffer, int bufferMax);
// The whole string; false when it is missing.
bool LoadStringText(HINSTANCE module, UINT id, std::string& text);

// Menus, parsed from the MENU or MENUEX layout.
struct MenuItemTemplate {
    UINT flags = 0;     // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED, ...
    UINT id = 0;        // command id (0 for pop-ups and separators)
    std::string text;   // code page 932, with '&' and "\t" as written
    std::vector<MenuItemTemplate> items; // of a pop-up
};
struct MenuTemplate {
    bool extended = false;
    std::vector<MenuItemTemplate> items;
};
bool ParseMenuTemplate(const void* data, size_t size, MenuTemplate& menu);
bool LoadMenuTemplate(HINSTANCE module, LPCTSTR name, MenuTemplate& menu);

// Accelerator tables.
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
bool ParseAcceleratorTable(const void* data, size_t size, std::vector<ACCEL>& table);
bool LoadAcceleratorTable(HINSTANCE module, LPCTSTR name, std::vector<ACCEL>& table);

// Icon and cursor groups and their images.
struct IconGroupEntry {
    WORD width = 0;    // pixels (an icon's 0 means 256)
    WORD height = 0;   // pixels of the image (a cursor's stored double height halved)
    BYTE colorCount = 0;
    WORD planes = 0;
    WORD bitCount = 0;
    DWORD bytesInRes = 0;
    WORD id = 0;       // RT_ICON or RT_CURSOR id of the image
};
struct IconGroup {
    bool cursor = false;
    std::vector<IconGroupEntry> entries;
};
bool ParseIconGroup(const void* data, size_t size, bool cursor, IconGroup& group);
bool LoadIconGroup(HINSTANCE module, LPCTSTR name, IconGroup& group);
bool LoadCursorGroup(HINSTANCE module, LPCTSTR name, IconGroup& group);
// The id of the entry that fits cx x cy best (0 x 0: the largest), 0 if none.
int LookupIconIdFromDirectoryEx(const BYTE* groupData, BOOL icon, int cx, int cy, UINT flags);

// A decoded icon or cursor image: top-down rows of 0xAARRGGBB pixels.
struct IconImage {
    int width = 0;
    int height = 0;
    POINT hotSpot = {0, 0}; // cursors
    std::vector<DWORD> pixels;
};
// image data of one RT_ICON (or RT_CURSOR, with its hot spot first):
// a DIB with its AND mask, or a PNG image (not decoded here: false).
bool DecodeIconImage(const void* data, size_t size, bool cursor, IconImage& image);
// The best image of a group for cx x cy (0 x 0: the group's largest).
bool LoadIconImage(HINSTANCE module, LPCTSTR groupName, int cx, int cy, IconImage& image);
bool LoadCursorImage(HINSTANCE module, LPCTSTR groupName, IconImage& image);

// Tool bars (RT_TOOLBAR): button size and the command ids of the buttons in
// order, 0 for a separator. Both the framework's layout (version 1, WORD
// fields) and the resource compiler's (DWORD fields) are read.
struct ToolBarTemplate {
    int width = 0;
    int height = 0;
    std::vector<UINT> items;
};
bool ParseToolBarTemplate(const void* data, size_t size, ToolBarTemplate& toolBar);
bool LoadToolBarTemplate(HINSTANCE module, LPCTSTR name, ToolBarTemplate& toolBar);

// Bitmaps: the packed DIB (header, colours, bits) of an RT_BITMAP.
bool LoadBitmapBits(HINSTANCE module, LPCTSTR name, const BYTE*& packedDib, DWORD& size);

// Test hook: have the running program's module read the given compiled
// resource bytes instead of its own section (nullptr restores the section).
void SetProgramResourcesForTest(const void* resBytes, size_t size);
