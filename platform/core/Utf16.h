// UTF-16 text, as the COM-style interfaces of the layer take it, in UTF-8.
#pragma once

#include <string>

namespace vel {

// The text up to its terminating zero (null is empty) in UTF-8. A surrogate
// that is not half of a pair becomes U+FFFD; lone, when given, tells whether
// there was one.
std::string Utf16ToUtf8(const char16_t* text, bool* lone = nullptr);

} // namespace vel
