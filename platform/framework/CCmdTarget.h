// Message maps and command targets: a static table of entries per class,
// searched from the class up its bases. CCmdUI lets update handlers enable
// and check a command before it runs.
#pragma once

#include "platform/core/CObject.h"
#include "platform/window/WinUser.h"

#include <cstring>

class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;
class CDC;
class CPoint;

typedef void (CCmdTarget::*AFX_PMSG)();

// Handlers of every signature are kept as AFX_PMSG and turned back into
// their own type when called; the bits are copied, as member pointers of one
// class all have the same layout.
template <typename To, typename From>
inline To VelMemberCast(From from)
{
    static_assert(sizeof(To) == sizeof(From), "member pointers of one layout");
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// Handler signatures of the entries.
enum AfxSig {
    AfxSig_end = 0,
    AfxSig_vv,        // void ()
    AfxSig_bv,        // BOOL ()
    AfxSig_vw,        // void (UINT)             command ranges
    AfxSig_cmdui,     // void (CCmdUI*)
    AfxSig_cmduiw,    // void (CCmdUI*, UINT)    update ranges
    AfxSig_notify,    // void (NMHDR*, LRESULT*)
    AfxSig_notifyw,   // void (UINT, NMHDR*, LRESULT*)
    AfxSig_notifyex,  // BOOL (UINT, NMHDR*, LRESULT*)
    AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)  ON_MESSAGE
    AfxSig_is,        // int (LPCREATESTRUCT)      WM_CREATE
    AfxSig_vwp,       // void (UINT, CPoint)       mouse
    AfxSig_vwww,      // void (UINT, UINT, UINT)   keys and chars
    AfxSig_vwii,      // void (UINT, int, int)     WM_SIZE
    AfxSig_vii,       // void (int, int)           WM_MOVE
    AfxSig_vtimer,    // void (UINT_PTR)           WM_TIMER
    AfxSig_vW,        // void (CWnd*)              focus
    AfxSig_vwWb,      // void (UINT, CWnd*, BOOL)  WM_ACTIVATE
    AfxSig_vbd,       // void (BOOL, DWORD)        WM_ACTIVATEAPP
    AfxSig_bb,        // BOOL (BOOL)               WM_NCACTIVATE
    AfxSig_hDWw,      // HBRUSH (CDC*, CWnd*, UINT) WM_CTLCOLOR
    AfxSig_vwwW,      // void (UINT, UINT, CWnd*)  scrolling
    AfxSig_vwl,       // void (UINT, LPARAM)       WM_SYSCOMMAND
    AfxSig_vis,       // void (int, LPDRAWITEMSTRUCT)
    AfxSig_bWww,      // BOOL (CWnd*, UINT, UINT)  WM_SETCURSOR
    AfxSig_hv,        // HCURSOR ()                WM_QUERYDRAGICON
    AfxSig_vhdrop,    // void (HDROP)              WM_DROPFILES
    AfxSig_vbw,       // void (BOOL, UINT)         WM_SHOWWINDOW
    AfxSig_bD,        // BOOL (CDC*)               WM_ERASEBKGND
    AfxSig_vb,        // void (BOOL)               WM_ENABLE
    AfxSig_vMwb,      // void (CMenu*, UINT, BOOL) WM_INITMENUPOPUP
    AfxSig_bw,        // BOOL (UINT)               ON_COMMAND_EX
    AfxSig_bWcds,     // BOOL (CWnd*, COPYDATASTRUCT*) WM_COPYDATA
};

// nCode of WM_COMMAND entries: the control notification, or one of these.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (static_cast<UINT>(-1))

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    int nSig;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                                  \
protected:                                                     \
    static const AFX_MSGMAP* GetThisMessageMap();              \
    const AFX_MSGMAP* GetMessageMap() const override;          \
                                                               \
public:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                              \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }       \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                         \
    {                                                                                       \
        typedef theClass ThisClass;                                                         \
        typedef baseClass TheBaseClass;                                                     \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                   \
    {0, 0, 0, 0, AfxSig_end, nullptr}                                                       \
    }                                                                                       \
    ;                                                                                       \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                     \
    }

// The handler, checked against its signature, as a generic member pointer.
#define VEL_HANDLER(R, ARGS, fn) \
    VelMemberCast<AFX_PMSG>(static_cast<R (CCmdTarget::*) ARGS>(static_cast<R (ThisClass::*) ARGS>(&ThisClass::fn)))

#define ON_COMMAND(id, fn) {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_vv, VEL_HANDLER(void, (), fn)},
#define ON_COMMAND_RANGE(id, idLast, fn) {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), AfxSig_vw, VEL_HANDLER(void, (UINT), fn)},
#define ON_COMMAND_EX(id, fn) {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_bw, VEL_HANDLER(BOOL, (UINT), fn)},
#define ON_COMMAND_EX_RANGE(id, idLast, fn) {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), AfxSig_bw, VEL_HANDLER(BOOL, (UINT), fn)},
#define ON_UPDATE_COMMAND_UI(id, fn) {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_cmdui, VEL_HANDLER(void, (CCmdUI*), fn)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, fn) {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), static_cast<UINT>(idLast), AfxSig_cmdui, VEL_HANDLER(void, (CCmdUI*), fn)},
#define ON_CONTROL(code, id, fn) {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_vv, VEL_HANDLER(void, (), fn)},
#define ON_CONTROL_RANGE(code, id, idLast, fn) {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(idLast), AfxSig_vw, VEL_HANDLER(void, (UINT), fn)},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_NOTIFY(code, id, fn) {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_notify, VEL_HANDLER(void, (NMHDR*, LRESULT*), fn)},
#define ON_NOTIFY_RANGE(code, id, idLast, fn) {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(idLast), AfxSig_notifyw, VEL_HANDLER(void, (UINT, NMHDR*, LRESULT*), fn)},
#define ON_NOTIFY_EX(code, id, fn) {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_notifyex, VEL_HANDLER(BOOL, (UINT, NMHDR*, LRESULT*), fn)},
#define ON_NOTIFY_EX_RANGE(code, id, idLast, fn) {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(idLast), AfxSig_notifyex, VEL_HANDLER(BOOL, (UINT, NMHDR*, LRESULT*), fn)},
// Notifications a control takes back from its parent (its own map).
#define WM_REFLECT_BASE 0xBC00
#define ON_NOTIFY_REFLECT(code, fn) {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0, AfxSig_notify, VEL_HANDLER(void, (NMHDR*, LRESULT*), fn)},
#define ON_CONTROL_REFLECT(code, fn) {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0, AfxSig_vv, VEL_HANDLER(void, (), fn)},
#define ON_MESSAGE(msg, fn) {static_cast<UINT>(msg), 0, 0, 0, AfxSig_lwl, VEL_HANDLER(LRESULT, (WPARAM, LPARAM), fn)},

#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, AfxSig_is, VEL_HANDLER(int, (LPCREATESTRUCT), OnCreate)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AfxSig_vv, VEL_HANDLER(void, (), OnDestroy)},
#define ON_WM_NCDESTROY() {WM_NCDESTROY, 0, 0, 0, AfxSig_vv, VEL_HANDLER(void, (), OnNcDestroy)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AfxSig_vv, VEL_HANDLER(void, (), OnClose)},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AfxSig_vv, VEL_HANDLER(void, (), OnPaint)},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, AfxSig_vtimer, VEL_HANDLER(void, (UINT_PTR), OnTimer)},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, AfxSig_vwii, VEL_HANDLER(void, (UINT, int, int), OnSize)},
#define ON_WM_MOVE() {WM_MOVE, 0, 0, 0, AfxSig_vii, VEL_HANDLER(void, (int, int), OnMove)},
#define ON_WM_SETFOCUS() {WM_SETFOCUS, 0, 0, 0, AfxSig_vW, VEL_HANDLER(void, (CWnd*), OnSetFocus)},
#define ON_WM_KILLFOCUS() {WM_KILLFOCUS, 0, 0, 0, AfxSig_vW, VEL_HANDLER(void, (CWnd*), OnKillFocus)},
#define ON_WM_ACTIVATE() {WM_ACTIVATE, 0, 0, 0, AfxSig_vwWb, VEL_HANDLER(void, (UINT, CWnd*, BOOL), OnActivate)},
#define ON_WM_ACTIVATEAPP() {WM_ACTIVATEAPP, 0, 0, 0, AfxSig_vbd, VEL_HANDLER(void, (BOOL, DWORD), OnActivateApp)},
#define ON_WM_NCACTIVATE() {WM_NCACTIVATE, 0, 0, 0, AfxSig_bb, VEL_HANDLER(BOOL, (BOOL), OnNcActivate)},
#define ON_WM_CTLCOLOR() {WM_CTLCOLOR, 0, 0, 0, AfxSig_hDWw, VEL_HANDLER(HBRUSH, (CDC*, CWnd*, UINT), OnCtlColor)},
#define ON_WM_HSCROLL() {WM_HSCROLL, 0, 0, 0, AfxSig_vwwW, VEL_HANDLER(void, (UINT, UINT, CWnd*), OnHScroll)},
#define ON_WM_VSCROLL() {WM_VSCROLL, 0, 0, 0, AfxSig_vwwW, VEL_HANDLER(void, (UINT, UINT, CWnd*), OnVScroll)},
#define ON_WM_SYSCOMMAND() {WM_SYSCOMMAND, 0, 0, 0, AfxSig_vwl, VEL_HANDLER(void, (UINT, LPARAM), OnSysCommand)},
#define ON_WM_DRAWITEM() {WM_DRAWITEM, 0, 0, 0, AfxSig_vis, VEL_HANDLER(void, (int, LPDRAWITEMSTRUCT), OnDrawItem)},
#define ON_WM_SETCURSOR() {WM_SETCURSOR, 0, 0, 0, AfxSig_bWww, VEL_HANDLER(BOOL, (CWnd*, UINT, UINT), OnSetCursor)},
#define ON_WM_QUERYDRAGICON() {WM_QUERYDRAGICON, 0, 0, 0, AfxSig_hv, VEL_HANDLER(HCURSOR, (), OnQueryDragIcon)},
#define ON_WM_DROPFILES() {WM_DROPFILES, 0, 0, 0, AfxSig_vhdrop, VEL_HANDLER(void, (HDROP), OnDropFiles)},
#define ON_WM_SHOWWINDOW() {WM_SHOWWINDOW, 0, 0, 0, AfxSig_vbw, VEL_HANDLER(void, (BOOL, UINT), OnShowWindow)},
#define ON_WM_ERASEBKGND() {WM_ERASEBKGND, 0, 0, 0, AfxSig_bD, VEL_HANDLER(BOOL, (CDC*), OnEraseBkgnd)},
#define ON_WM_ENABLE() {WM_ENABLE, 0, 0, 0, AfxSig_vb, VEL_HANDLER(void, (BOOL), OnEnable)},
#define ON_WM_COPYDATA() {WM_COPYDATA, 0, 0, 0, AfxSig_bWcds, VEL_HANDLER(BOOL, (CWnd*, COPYDATASTRUCT*), OnCopyData)},
#define ON_WM_MOUSEMOVE() {WM_MOUSEMOVE, 0, 0, 0, AfxSig_vwp, VEL_HANDLER(void, (UINT, CPoint), OnMouseMove)},
#define ON_WM_LBUTTONDOWN() {WM_LBUTTONDOWN, 0, 0, 0, AfxSig_vwp, VEL_HANDLER(void, (UINT, CPoint), OnLButtonDown)},
#define ON_WM_LBUTTONUP() {WM_LBUTTONUP, 0, 0, 0, AfxSig_vwp, VEL_HANDLER(void, (UINT, CPoint), OnLButtonUp)},
#define ON_WM_LBUTTONDBLCLK() {WM_LBUTTONDBLCLK, 0, 0, 0, AfxSig_vwp, VEL_HANDLER(void, (UINT, CPoint), OnLButtonDblClk)},
#define ON_WM_RBUTTONDOWN() {WM_RBUTTONDOWN, 0, 0, 0, AfxSig_vwp, VEL_HANDLER(void, (UINT, CPoint), OnRButtonDown)},
#define ON_WM_RBUTTONUP() {WM_RBUTTONUP, 0, 0, 0, AfxSig_vwp, VEL_HANDLER(void, (UINT, CPoint), OnRButtonUp)},
#define ON_WM_MBUTTONDOWN() {WM_MBUTTONDOWN, 0, 0, 0, AfxSig_vwp, VEL_HANDLER(void, (UINT, CPoint), OnMButtonDown)},
#define ON_WM_KEYDOWN() {WM_KEYDOWN, 0, 0, 0, AfxSig_vwww, VEL_HANDLER(void, (UINT, UINT, UINT), OnKeyDown)},
#define ON_WM_KEYUP() {WM_KEYUP, 0, 0, 0, AfxSig_vwww, VEL_HANDLER(void, (UINT, UINT, UINT), OnKeyUp)},
#define ON_WM_SYSKEYDOWN() {WM_SYSKEYDOWN, 0, 0, 0, AfxSig_vwww, VEL_HANDLER(void, (UINT, UINT, UINT), OnSysKeyDown)},
#define ON_WM_INITMENUPOPUP() {WM_INITMENUPOPUP, 0, 0, 0, AfxSig_vMwb, VEL_HANDLER(void, (CMenu*, UINT, BOOL), OnInitMenuPopup)},
#define ON_WM_CHAR() {WM_CHAR, 0, 0, 0, AfxSig_vwww, VEL_HANDLER(void, (UINT, UINT, UINT), OnChar)},

// The state of a command that its update handlers set.
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CWnd* m_pOther = nullptr;  // the control that shows the command, if any
    CMenu* m_pMenu = nullptr;  // the menu that shows it (m_nIndex its position)
    CMenu* m_pSubMenu = nullptr;
    UINT m_nIndexMax = 0;      // items of m_pMenu (handlers that add items raise it)
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE) { SetCheck(bOn ? 1 : 0); }
    virtual void SetText(LPCTSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Asks target's update handlers; without one, a command that has no
    // handler either is disabled when bDisableIfNoHndler is set.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    // What the handlers set (also for tests).
    BOOL m_bEnabled = TRUE;
    int m_nCheck = -1;  // -1: not set
    BOOL m_bTextSet = FALSE;
};

class CCmdTarget : public CObject {
public:
    // Commands (CN_COMMAND, control notifications) and update requests
    // (CN_UPDATE_COMMAND_UI with pExtra the CCmdUI). TRUE when handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    // The wait cursor over the program's windows while an operation runs
    // (nested calls count; see CWaitCursor).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The first entry of the maps from this class up that matches.
    static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT nMessage, UINT nCode, UINT nID);
    friend class CWnd;
};
