// Renumbering of a table's [ID] column to 0..n-1 in ascending ID order; the
// order of the records in the file stays as it is.
#pragma once

#include "platform/core/Types.h"

class CTableSet;

// lID is the table's bound [ID] member. Rows that already carry their new ID
// are not written. A failure is reported with the exception's own message
// and the program is told to quit with exit code 256.
void RenumberTableIDs(CTableSet& table, LONG& lID);
