// Tooltips of dialog controls from the string table: the string whose number
// is the control's id, one line per "\n"; the first line is shown.
#pragma once

#include "platform/core/Arrays.h"
#include "platform/window/WinUser.h"

// The lines of the last tooltip asked for, and the id of its control.
extern CStringArray g_ToolTipLines;
extern int g_ToolTipControlId;

// Answers a TTN_NEEDTEXT request whose tool is a control window: TRUE with
// the text set when the control's string exists and holds a line.
BOOL GetToolTipText(UINT id, NMHDR* pNMHDR, LRESULT* pResult);

// Points a tooltip request whose tool is a control window at the string
// numbered like the control, for the tooltip to load. 1 when it did, 0 for
// a tool given by number or a window without a control id.
int ToolTipTextFromControlId(UINT id, TOOLTIPTEXT* pTTT);
