#include "engine/database/TableIDs.h"

#include "engine/database/CTableSet.h"
#include "platform/core/Exceptions.h"
#include "platform/window/WinUser.h"

void RenumberTableIDs(CTableSet& table, LONG& lID)
{
    try {
        table.MoveFirst();
        LONG count = table.GetRecordCount();
        // A row whose ID the walk cannot reach (beyond the engine's search
        // limit) ends the walk: the row last read must not be renumbered
        // a second time.
        for (LONG i = 0; i < count && !table.IsEOF(); ++i) {
            if (lID != i) {
                table.Edit();
                lID = i;
                table.Update();
            }
            table.MoveNext();
        }
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        PostQuitMessage(256);
    }
}
