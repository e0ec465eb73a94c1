/*
 * Decides which input and system events may end a running saver.
 */
#include "saver/ExitRules.h"

#include "platform/window/WinUser.h"

int g_nMouseMoves = 0;

namespace {

constexpr UINT kEscape = 0x1B;
constexpr UINT kF4 = 0x73;
constexpr UINT kAltFlag = 0x2000;

}  // namespace

bool CExitRules::EndsOnMouseMove(int x, int y)
{
    if (m_bStopKeyCheck)
        return false;
    // The first two calls only record the position. After (5,5) and (5,5), a third call with (6,5)
    // ends the saver.
    if ((m_nMouseX != -1 || m_nMouseY != -1) && g_nMouseMoves >= 2)
        return x != m_nMouseX || y != m_nMouseY;
    m_nMouseX = x;
    m_nMouseY = y;
    ++g_nMouseMoves;
    return false;
}

bool CExitRules::EndsOnKey(UINT nVirtKey, UINT nKeyFlags) const
{
    if (!m_bStopKeyCheck)
        return true;
    // The flag is the Alt bit, so F4 alone does not count.
    return nVirtKey == kEscape || (nVirtKey == kF4 && (nKeyFlags & kAltFlag) != 0);
}

bool IgnoresSysCommand(UINT nID)
{
    return nID == SC_SCREENSAVE || nID == SC_CLOSE;
}

bool ClosesOnPowerEvent(WPARAM nEvent)
{
    return nEvent == PBT_APMSUSPEND || nEvent == PBT_APMRESUMESUSPEND;
}
