// The global atom table, shared by the processes of this user. Names are
// 1 to 255 bytes, matched without regard to the case of ASCII letters; an
// atom counts its adds and goes at the delete that matches the last add.
// An atom whose last adder has died is gone as well, so a crash leaves no
// atom behind.
#pragma once

#include "platform/core/Types.h"

typedef WORD ATOM;

// The atom of this name (added once more when it exists); 0 on failure.
ATOM GlobalAddAtomA(LPCSTR lpString);
// 0 with ERROR_FILE_NOT_FOUND when there is no such atom.
ATOM GlobalFindAtomA(LPCSTR lpString);
// 0 on success, else the atom again (ERROR_INVALID_HANDLE).
ATOM GlobalDeleteAtom(ATOM nAtom);

inline ATOM GlobalAddAtom(LPCSTR s) { return GlobalAddAtomA(s); }
inline ATOM GlobalFindAtom(LPCSTR s) { return GlobalFindAtomA(s); }
