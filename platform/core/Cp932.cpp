/*
 * Converts whole strings between code page 932 and UTF-8 with iconv. Both directions run through
 * one helper, and the two path functions wrap it and record a failure as the last error. They do
 * not set that error on success.
 */
#include "platform/core/Cp932.h"

#include "platform/kernel/Kernel.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace {

bool Convert(const char* to, const char* from, const std::string& in, std::string& out)
{
    // The output is cleared before the input is read, so in and out must be different strings.
    out.clear();
    if (in.empty())
        return true;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::vector<char> buffer(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buffer.data();
        size_t dstLeft = buffer.size();
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer.data(), buffer.size() - dstLeft);
        // E2BIG only means that the buffer is full: src and srcLeft have already advanced, so the
        // next round goes on from there.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;   // EILSEQ or EINVAL: no form on the other side
            break;
        }
    }
    iconv_close(cd);
    if (!ok)
        out.clear();
    return ok;
}

} // namespace

namespace vel {

bool Cp932ToUtf8(const std::string& in, std::string& out) { return Convert("UTF-8", "CP932", in, out); }
bool Utf8ToCp932(const std::string& in, std::string& out) { return Convert("CP932", "UTF-8", in, out); }

bool HostPathFromCp932(const char* path, std::string& out)
{
    // Null must be caught here, because building a std::string from it is undefined.
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        out.clear();
        return false;
    }
    if (!Cp932ToUtf8(path, out)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    return true;
}

bool Cp932FromHostPath(const std::string& path, std::string& out)
{
    if (!Utf8ToCp932(path, out)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    return true;
}

} // namespace vel
