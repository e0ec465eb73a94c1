// The values that drag and drop share: drop effects and the key state that
// drop targets see.
#pragma once

#include "platform/core/Types.h"

typedef DWORD DROPEFFECT;

#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#define DROPEFFECT_SCROLL 0x80000000u

// Key state bits besides MK_LBUTTON, MK_RBUTTON, MK_SHIFT, MK_CONTROL and
// MK_MBUTTON.
#define MK_ALT 0x0020

// Drag scrolling of a view: the border of the client area that scrolls, the
// wait before the first step and between steps (milliseconds).
#define DD_DEFSCROLLINSET 11
#define DD_DEFSCROLLDELAY 50
#define DD_DEFSCROLLINTERVAL 50

// Scroll codes of a drag scroll request (also the scroll bars' codes).
#ifndef SB_LINEUP
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#endif
