// The data block appended to an exported file: a screen saver is the saver
// program followed by the block, a player file is the block alone. Layout
// (integers little-endian), P being the length of the file before the block:
//
//   P        66  AppendedDataMarker
//   P + 66   66  AppendedDataMarker again
//   P + 132   1  reserved, 1
//   P + 133  16  reserved, 0
//   P + 149   L  the packed database (PackFile.h)
//   S - 7     4  P
//   S - 3     3  "END"
//
// Everything is found from the end of the file, so the block must be the
// last thing in it. The writer and the reader return APPEND_* codes and
// report nothing themselves; a file exception becomes APPEND_FILEERROR.
#pragma once

#include "platform/core/Types.h"

enum {
    APPEND_OK = 0,
    APPEND_CANTOPEN = 1,      // the file to append to or to read from cannot be opened
    APPEND_DAMAGED = 2,       // no block, or a block whose markers or offset are wrong
    APPEND_CANTCREATE = 3,    // the payload file cannot be created
    APPEND_NOPAYLOAD = 4,     // the payload file to append cannot be opened for reading
    APPEND_TOOLARGE = 5,      // the file before the block is 4 GiB or more, beyond the offset field
    APPEND_NOMEMORY = 6,      // no copy buffer
    APPEND_FILEERROR = 0x457, // a read or write failed
};

const UINT APPENDED_MARKER_SIZE = 66;
const UINT APPENDED_HEAD_SIZE = 2 * APPENDED_MARKER_SIZE + 17;   // 149
const UINT APPENDED_TAIL_SIZE = 7;
const DWORD APPENDED_COPY_PIECE = 0x100000;

// The block's signature: APPENDED_MARKER_SIZE bytes of text (the terminator
// is not written).
extern const char AppendedDataMarker[APPENDED_MARKER_SIZE + 1];

struct CAppendedBlock {
    ULONGLONG m_nOffset = 0;          // P
    ULONGLONG m_nPayloadStart = 0;    // P + 149
    ULONGLONG m_nPayloadLength = 0;   // L
};

class CFile;

// Appends a block holding the whole of lpszPayload to lpszOutput, which is
// created when it does not exist and never truncated.
int WriteAppendedData(LPCTSTR lpszOutput, LPCTSTR lpszPayload);

// Finds and checks the block at the end of an open file: APPEND_OK with the
// payload's place in rBlock, or APPEND_DAMAGED. Reads nothing outside the
// file; a failing read throws the file's CFileException*.
int FindAppendedData(CFile& file, CAppendedBlock& rBlock);

// Copies the payload of lpszProgram's block into lpszPayload (created or
// truncated), in pieces of 1 MiB. A failure to open either file or to read
// or write leaves its system error in *pdwError (ERROR_DISK_FULL when the
// payload does not fit), else ERROR_SUCCESS.
int ExtractAppendedPayload(LPCTSTR lpszProgram, LPCTSTR lpszPayload, DWORD* pdwError = nullptr);
