// The picture file types and the picture file-dialog filter.
#include "engine/media/PictureFiles.h"

#include <cstring>

// Each description is followed by its patterns, separated by bars, and the double bar ends the
// list.
CString g_PictureFileFilter("画像ﾌｧｲﾙ (*.bmp;*.jpg;*.gif;*.png)|*.bmp; *.jpg; *.gif; *.png|BMPﾌｧｲﾙ (*.bmp)|*.bmp|"
                            "JPGﾌｧｲﾙ (*.jpg)|*.jpg|GIFﾌｧｲﾙ (*.gif)|*.gif|PNGﾌｧｲﾙ (*.png)|*.png||");

BOOL IsPictureFile(LPCTSTR lpszExtension)
{
    if (!lpszExtension)
        return FALSE;
    size_t len = std::strlen(lpszExtension);
    if (len < 1 || len > 259)
        return FALSE;
    CString ext(lpszExtension);
    ext.MakeLower();
    static const char* const kTypes[] = {".bmp", ".jpg", ".gif", ".png"};
    for (const char* t : kTypes) {
        // Stepping past the first character drops the dot: "JPG", lowered to "jpg", matches t + 1,
        // while "jpeg" matches neither form.
        if (ext.Compare(t) == 0 || ext.Compare(t + 1) == 0)
            return TRUE;
    }
    return FALSE;
}
