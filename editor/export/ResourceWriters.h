// Gives an exported screen saver its own identity: the icon chosen in the
// project settings and the title the screen-saver list shows (string 1, a
// placeholder of fixed length that every copy of the saver carries).
#pragma once

#include "platform/core/Types.h"

enum {
    RESWRITE_OK = 0,
    RESWRITE_NOT_NT = 1,      // kept for callers; every system here updates resources
    RESWRITE_BEGIN = 2,       // the update cannot begin (no resource section)
    RESWRITE_RESOURCE = 3,    // a resource cannot be written
    RESWRITE_COMMIT = 4,      // the update cannot be committed
    RESWRITE_FILEERROR = 255, // a file that cannot be read, or an icon file that is not sound
};

enum {
    REPLACE_OK = 0,         // also when nothing matched
    REPLACE_NOMEMORY = 1,
    REPLACE_CONVERSION = 2, // a text that has no UTF-16 form
    REPLACE_FILEERROR = 255,
};

// Adds the icons of an .ico file to the program as the icon group named
// "128" and RT_ICON 1..n, all in the neutral language, beside the program's
// own icons. The icon file must be a regular file whose directory holds at
// least one entry, every image inside the file, and the new resources must
// fit the program's resource section; otherwise RESWRITE_FILEERROR and the
// program stays as it was.
int WriteIconResources(LPCTSTR lpszProgram, LPCTSTR lpszIconFile);

// Writes the text over the saver's title placeholder.
int WritePlaceholderText(LPCTSTR lpszProgram, LPCTSTR lpszText);

// Replaces every UTF-16 occurrence of the placeholder (with its zero unit)
// in the file by the text: at most its first 255 bytes, cut to the
// placeholder's length, then a zero unit; the rest of the slot keeps the
// placeholder's units. Texts are code page 932.
int ReplaceWideTextInFile(LPCTSTR lpszPath, LPCTSTR lpszText, LPCTSTR lpszPlaceholder);
