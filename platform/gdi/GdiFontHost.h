// Inside of the GDI layer: the host font of a LOGFONT and code page 932
// text as host text. Included by platform/gdi sources only.
#pragma once

#include "platform/gdi/GdiText.h"

class QFont;
class QString;

namespace vel::gdi {

// False when there is no font machinery (no host application).
bool MakeFont(const LOGFONT& lf, QFont& out);
// Bytes that name no character become U+FFFD one by one.
QString ToQ(const char* text, int length);

} // namespace vel::gdi
