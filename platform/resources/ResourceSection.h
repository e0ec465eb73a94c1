// The section of a program file that holds its compiled resources: an ELF
// section ".velres" of fixed capacity laid out as
//   "VELRES\0\1", capacity (u32, the whole section), used (u32), .res bytes,
//   zero fill up to the capacity.
// The build puts it into every program (vel_add_resources); the running
// program reads its own copy from memory, other program files are read and
// rewritten in place through their section headers.
#pragma once

#include "platform/core/Types.h"

#include <string>
#include <vector>

namespace vel_res {

constexpr size_t kSectionHeaderSize = 16;
extern const char kSectionName[]; // ".velres"

// The running program's resource bytes (the .res file), or nullptr.
const BYTE* OwnSection(size_t& size);

struct SectionLocation {
    uint64_t offset = 0;   // file offset of the section
    uint64_t capacity = 0; // its size
};

// Win32 error numbers: ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED,
// ERROR_BAD_EXE_FORMAT (not an ELF file or no resource section),
// ERROR_NOT_ENOUGH_MEMORY (new resources larger than the capacity).
DWORD ReadSection(const std::string& hostPath, std::vector<BYTE>& res, SectionLocation* where = nullptr);
DWORD WriteSection(const std::string& hostPath, const std::vector<BYTE>& res);

// Checks the section header and gives the .res bytes inside it.
bool SectionPayload(const BYTE* section, size_t size, const BYTE*& res, size_t& resSize);

// Converts a code-page-932 path of the system's code to the host's UTF-8.
bool HostPath(LPCTSTR path, std::string& host);

} // namespace vel_res
