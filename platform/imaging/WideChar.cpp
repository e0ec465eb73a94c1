/*
 * Converts through iconv into a temporary buffer first, so the caller's buffer is written only
 * when the whole result fits.
 */
#include "platform/imaging/WideChar.h"

#include <iconv.h>

#include <cstring>
#include <vector>

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR mb, int mbLen, WCHAR* wide, int wideLen)
{
    if (!mb || wideLen < 0 || (wideLen > 0 && !wide))
        return 0;
    size_t inLen = mbLen < 0 ? std::strlen(mb) + 1 : size_t(mbLen);
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == (iconv_t)-1)
        return 0;
    // Two output bytes per input byte suffice, since a single-byte or double-byte character
    // becomes one UTF-16 unit: 3 input bytes get 8.
    std::vector<char> out(inLen * 2 + 2);
    char* in = const_cast<char*>(mb);
    char* o = out.data();
    size_t inLeft = inLen, outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return 0;
    int units = int((out.size() - outLeft) / 2);
    if (wideLen == 0)
        return units;
    if (units > wideLen)
        return 0;
    std::memcpy(wide, out.data(), size_t(units) * 2);
    return units;
}
