// Conversions between code page 932 and UTF-8, for the layer's own sources
// and tests. Each returns false (and leaves out empty) when the input holds
// a sequence that the other side cannot represent.
#pragma once

#include <string>

namespace vel {

bool Cp932ToUtf8(const std::string& in, std::string& out);
bool Utf8ToCp932(const std::string& in, std::string& out);

// A path of the system (code page 932) as the host's UTF-8 path. On failure
// sets the last error to ERROR_NO_UNICODE_TRANSLATION and returns false.
bool HostPathFromCp932(const char* path, std::string& out);
// A host path as code page 932; false, with the same last error, when a
// character of it has no code-page-932 form.
bool Cp932FromHostPath(const std::string& path, std::string& out);

} // namespace vel
