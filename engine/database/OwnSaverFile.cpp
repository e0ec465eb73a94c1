/*
 * Accepts a file only if its version block holds the product name and one of two descriptions.
 * IsOwnSaverFile loads the block and ValueIs compares single strings in it; a block or value that
 * cannot be read counts as no match.
 */
#include "engine/database/OwnSaverFile.h"

#include "platform/resources/VersionInfo.h"
#include "resources/saver/SaverVersion.h"

#include <cstring>
#include <vector>

namespace {

bool ValueIs(const std::vector<BYTE>& block, LPCTSTR lpszKey, LPCTSTR lpszWanted)
{
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValue(block.data(), lpszKey, &value, &length) || value == nullptr || length == 0)
        return false;
    const char* text = static_cast<const char*>(value);
    // The scan is bounded by length in case the value has no terminating zero. Lengths must then
    // be equal, so a value that merely begins with the wanted text fails.
    const size_t n = strnlen(text, length);
    return n == std::strlen(lpszWanted) && std::memcmp(text, lpszWanted, n) == 0;
}

} // namespace

BOOL IsOwnSaverFile(LPCTSTR lpszPath)
{
    if (lpszPath == nullptr || *lpszPath == '\0')
        return FALSE;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSize(lpszPath, &handle);
    if (size == 0)
        return FALSE;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfo(lpszPath, handle, size, block.data()))
        return FALSE;
    const bool description = ValueIs(block, SAVER_VERSION_FILE_DESCRIPTION_KEY, SAVER_FILE_DESCRIPTION) ||
                             ValueIs(block, SAVER_VERSION_FILE_DESCRIPTION_KEY, SAVER_FILE_DESCRIPTION_ACCEPTED);
    return description && ValueIs(block, SAVER_VERSION_PRODUCT_NAME_KEY, SAVER_PRODUCT_NAME) ? TRUE : FALSE;
}
