// Packing a whole file into independent zlib chunks and back (the format is
// described in PackedFormat.h). Both report to an optional progress sink and
// stop, before a chunk, when it reports a cancel. On any result but PACK_OK
// the destination is left as far as it was written; the caller removes it.
// The source is never modified.
#pragma once

#include "engine/database/CProgressSink.h"
#include "engine/database/PackedFormat.h"
#include "platform/core/Types.h"

// Packs lpszSource into lpszDest in chunks of nChunkSize bytes. The progress
// moves from nBase towards nBase + nSpan over the full chunks and ends at
// nBase + nSpan. Returns one of the PACK_* codes.
int PackFile(LPCTSTR lpszSource, LPCTSTR lpszDest, DWORD nChunkSize, CProgressSink* pProgress, int nBase,
             int nSpan);

// Restores a packed file; the chunk size comes from its header. The progress
// moves from nBase towards nBase + nSpan, one step per chunk.
int UnpackFile(LPCTSTR lpszSource, LPCTSTR lpszDest, CProgressSink* pProgress, int nBase, int nSpan);
