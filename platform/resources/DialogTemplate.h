// Parsed dialog templates (DIALOG and DIALOGEX layouts) and the framework's
// dialog initialisation data (DLGINIT: the initial strings of combo boxes and
// list boxes). Texts are code-page-932 bytes; positions and sizes are dialog
// units.
#pragma once

#include "platform/resources/Resources.h"

#include <string>
#include <vector>

// Atoms of the predefined control classes in a template.
#define DLGCLASS_BUTTON 0x0080
#define DLGCLASS_EDIT 0x0081
#define DLGCLASS_STATIC 0x0082
#define DLGCLASS_LISTBOX 0x0083
#define DLGCLASS_SCROLLBAR 0x0084
#define DLGCLASS_COMBOBOX 0x0085

// A name or number field of a template (menu, window class, control class,
// control text). Absent: neither set.
struct DialogNameOrId {
    bool isId = false;
    WORD id = 0;
    std::string name;
    bool Empty() const { return !isId && name.empty(); }
};

struct DialogControlTemplate {
    DWORD helpId = 0;   // DIALOGEX only
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;       // 16 bits in DIALOG, 32 in DIALOGEX
    // Class: an atom (DLGCLASS_*) or a registered name such as
    // "SysListView32", "msctls_trackbar32", "msctls_progress32".
    DialogNameOrId windowClass;
    // Text: a caption, or a resource number (an icon static's icon).
    DialogNameOrId text;
    std::vector<BYTE> creationData;

    // The class as a name: atoms give "Button", "Edit", "Static", "ListBox",
    // "ScrollBar", "ComboBox"; the common control classes, which the
    // resource compiler stores upper-cased, get their usual spelling
    // ("SysListView32"). Class names compare without regard to case.
    std::string ClassName() const;
};

struct DialogTemplate {
    bool extended = false;  // DIALOGEX
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    DialogNameOrId menu;
    DialogNameOrId windowClass;
    std::string caption;
    // Font, when the style has DS_SETFONT.
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = 0;      // DIALOGEX only (FW_NORMAL is 400)
    BYTE italic = 0;      // DIALOGEX only
    BYTE charSet = 0;     // DIALOGEX only
    std::string faceName; // e.g. "ＭＳ Ｐゴシック" in code page 932
    std::vector<DialogControlTemplate> controls;

    const DialogControlTemplate* FindControl(DWORD id) const;
};

// Parses template bytes. On false (truncated or malformed data) the template
// is left in an unspecified state and a message says what was wrong.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& dialog, std::string* error = nullptr);
// RT_DIALOG lookup and parse.
bool LoadDialogTemplate(HINSTANCE module, LPCTSTR name, DialogTemplate& dialog);

// One record of dialog initialisation data.
struct DialogInitEntry {
    WORD controlId = 0;
    WORD message = 0;      // WIN16_CB_ADDSTRING, WIN16_LB_ADDSTRING, ...
    std::string data;      // the string, without its terminating zero
};
bool ParseDialogInit(const void* data, size_t size, std::vector<DialogInitEntry>& entries);
// The DLGINIT resource of the dialog named name (type 240 or "DLGINIT");
// false when the dialog has none.
bool LoadDialogInit(HINSTANCE module, LPCTSTR name, std::vector<DialogInitEntry>& entries);
