// The connection with another screen saver that runs as a child process and
// hands its frames to a background of the other-saver kind.
//
// Two named mutexes take turns between host and child: the acknowledge
// mutex A and the stand-by mutex S. A global atom tells the host that the
// child has started; a named file mapping carries one frame (H rows of the
// host surface's pitch, top row first). The child's window is a hidden
// child of the host window; the host closes it to end the child.
//
// Names are made from the host program's base name B: B + "MNStb",
// B + "MNAck", B + "Atom" and B + "MapFile", then the same with 0, 1, 2, ...
// appended. A host owns each of its names before it uses it: it creates the
// mutexes and the mapping and takes a name only when it made the object
// itself; the atom's name is held by a mutex of the same name, so no other
// host can pick it while the child has not added the atom yet. A name whose
// holders have all died counts as free.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

#include <string>

class CBKObjectData;
class CWnd;

// Time limits of the connection, in milliseconds.
struct EmbedTimeouts {
    DWORD signalLimit = 60000;   // host: waiting for the child's atom
    DWORD signalPoll = 100;      // host: between looks for the atom; the pause after releasing A
    DWORD setupSlice = 1000;     // host: one wait for the child's set-up
    DWORD exchange = 3000;       // host: each mutex of one frame exchange
    DWORD childWait = 10000;     // child: A after the atom, S after its set-up and after each frame
    DWORD childSlice = 100;      // child: one wait for A between frames
    DWORD stopLimit = 10000;     // host: the child's own end after the close
};
// Slices of the host's set-up wait; the child's slice that ends it.
enum { kEmbedSetupSlices = 121, kEmbedChildSlices = 51 };

// The limits in force. The first call reads VEL_EMBED_TIME_DIVISOR: when it
// holds a number above 1, every limit is divided by it (at least 1 ms).
const EmbedTimeouts& CurrentEmbedTimeouts();
// Replaces the limits of this process (tests).
void SetEmbedTimeouts(const EmbedTimeouts& timeouts);
EmbedTimeouts DividedEmbedTimeouts(DWORD divisor);

// "%s%s" for n < 0, else "%s%s%d".
CString EmbedObjectName(LPCTSTR lpszBase, LPCTSTR lpszSuffix, int n);
// Creates the first free name's mutex, owned by the calling thread, and
// gives its name; null when none could be made.
HANDLE ClaimEmbedMutex(LPCTSTR lpszBase, LPCTSTR lpszSuffix, CString& rName);
// The first name with no atom and no other host holding it; returns the
// owned mutex that holds the name, null when none could be had.
HANDLE ClaimEmbedAtomName(LPCTSTR lpszBase, CString& rName);
// Creates the first free name's mapping of nSize bytes; null on failure.
HANDLE ClaimEmbedMapping(LPCTSTR lpszBase, DWORD nSize, CString& rName);

// The child's command line: program /in window A S atom mapping W H bits,
// each quoted as the child's argument split needs.
std::string BuildChildCommandLine(LPCTSTR lpszProgram, unsigned long nHostWindow, LPCTSTR lpszAck,
                                  LPCTSTR lpszStandby, LPCTSTR lpszAtom, LPCTSTR lpszMapping, LONG nWidth,
                                  LONG nHeight, LONG nBits);

// Host side, on the background's connection members. The start ends the
// connection a previous start left, makes the objects, starts the child and
// waits for both handshakes; TRUE when the background runs.
BOOL StartChildSaverLink(CBKObjectData& bk, CWnd* pHostWindow, LPCTSTR lpszBaseName);
// One frame exchange; a child that times out or has gone ends the
// connection (not running), and the surface keeps the last frame.
void ExchangeChildFrame(CBKObjectData& bk);
// Collects the child's process once it has ended, so that a child that was
// killed or left by itself stays no zombie while the host runs on; the
// handle and its exit code stay until the stop. nWait: how long to wait for
// a child that is known to be ending; a running child is left alone after
// that.
void ReapChildSaver(CBKObjectData& bk, DWORD nWait = 0);
// Closes the child's window (only a window of the child's process), waits
// for the child to end while the host's messages are dispatched, ends it
// when it does not, and closes every object.
void StopChildSaverLink(CBKObjectData& bk, CWnd* pHostWindow);
// Ends a registered child at once and closes every object.
void EndChildSaverHard(CBKObjectData& bk);

// Writes an embedded screen saver to g_TempDir + base + "scr" + extension
// of the running program, unless that file already carries the program's
// last-write time. The copy is writable by its owner and can be run.
// 0, or CBKObjectData::statusExtractFailed when the file could not be
// written (its error is shown).
INT ExtractChildSaver(const BYTE* pBytes, DWORD nLength, CString& rPath);
