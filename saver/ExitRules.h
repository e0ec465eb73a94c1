// Which input ends the full-screen saver. With the exit-key rule only Esc or
// Alt+F4 end it; without it any key, button or real mouse movement does.
// Losing the activation always ends it.
#pragma once

#include "platform/core/Types.h"

// Mouse positions recorded so far by the full-screen window.
extern int g_nMouseMoves;

class CExitRules {
public:
    // bStopKeyCheck: only Esc or Alt+F4 end the saver.
    explicit CExitRules(BOOL bStopKeyCheck) : m_bStopKeyCheck(bStopKeyCheck) {}

    // The first two moves only record where the cursor is; from the third
    // on, any position other than the last recorded one ends the saver.
    bool EndsOnMouseMove(int x, int y);
    bool EndsOnButton() const { return !m_bStopKeyCheck; }
    // nKeyFlags: the key message's lParam bits 16 to 31 (the Alt flag is
    // 0x2000 of them).
    bool EndsOnKey(UINT nVirtKey, UINT nKeyFlags) const;

    int m_nMouseX = -1;
    int m_nMouseY = -1;

private:
    BOOL m_bStopKeyCheck;
};

// Activation changes end the saver whatever the rule says.
inline bool EndsOnActivate(UINT nState) { return nState == 0; }
inline bool EndsOnActivateApp(BOOL bActive) { return !bActive; }
// The full-screen window drops these system commands (start the saver,
// close) without default processing; the values are compared exactly.
bool IgnoresSysCommand(UINT nID);
// A suspend or resume notification closes the saver.
bool ClosesOnPowerEvent(WPARAM nEvent);
