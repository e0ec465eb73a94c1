// Free space of the file system that holds a folder, in the platform's
// clusters and sectors: sectors per cluster x bytes per sector x clusters
// gives the bytes that this user may still write there.
#include "platform/kernel/Kernel.h"

#include "platform/core/Cp932.h"

#include <cerrno>
#include <string>
#include <sys/statvfs.h>

namespace {

bool g_fixed = false;
ULONGLONG g_fixedFree = 0;
ULONGLONG g_fixedTotal = 0;

// Splits a byte count into clusters of 512-byte sectors that fit in 32 bits.
void ToClusters(ULONGLONG freeBytes, ULONGLONG totalBytes, DWORD unit, LPDWORD sectorsPerCluster,
                LPDWORD bytesPerSector, LPDWORD freeClusters, LPDWORD totalClusters)
{
    DWORD sector = unit >= 512 && unit % 512 == 0 ? 512 : (unit ? unit : 512);
    ULONGLONG cluster = unit >= sector ? unit : sector;
    while (totalBytes / cluster > 0xFFFFFFFFull || freeBytes / cluster > 0xFFFFFFFFull)
        cluster *= 2;
    if (sectorsPerCluster)
        *sectorsPerCluster = static_cast<DWORD>(cluster / sector);
    if (bytesPerSector)
        *bytesPerSector = sector;
    if (freeClusters)
        *freeClusters = static_cast<DWORD>(freeBytes / cluster);
    if (totalClusters)
        *totalClusters = static_cast<DWORD>(totalBytes / cluster);
}

} // namespace

BOOL GetDiskFreeSpaceA(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                       LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters)
{
    std::string host = ".";
    if (lpRootPathName != nullptr && *lpRootPathName != '\0' && !vel::HostPathFromCp932(lpRootPathName, host)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    struct statvfs fs;
    if (::statvfs(host.c_str(), &fs) != 0) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? static_cast<DWORD>(ERROR_PATH_NOT_FOUND) : vel::ErrorFromErrno(errno));
        return FALSE;
    }
    const ULONGLONG unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    ULONGLONG freeBytes = static_cast<ULONGLONG>(fs.f_bavail) * unit;
    ULONGLONG totalBytes = static_cast<ULONGLONG>(fs.f_blocks) * unit;
    if (g_fixed) {
        freeBytes = g_fixedFree;
        totalBytes = g_fixedTotal > g_fixedFree ? g_fixedTotal : g_fixedFree;
    }
    ToClusters(freeBytes, totalBytes, static_cast<DWORD>(unit), lpSectorsPerCluster, lpBytesPerSector,
               lpNumberOfFreeClusters, lpTotalNumberOfClusters);
    return TRUE;
}

namespace vel {

void SetDiskFreeSpaceForTest(ULONGLONG freeBytes, ULONGLONG totalBytes)
{
    g_fixed = true;
    g_fixedFree = freeBytes;
    g_fixedTotal = totalBytes;
}

void ClearDiskFreeSpaceForTest() { g_fixed = false; }

} // namespace vel
