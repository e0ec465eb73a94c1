/*
 * Links C++ objects to window handles and routes messages, commands and notifications through
 * message maps to member functions. A handle leads to its object by a permanent link, set by
 * Attach or during creation, or else to a temporary wrapper kept in a map here. WndProc records
 * the message and calls WindowProc; OnWndMsg looks for a handler, and DefWindowProc passes what is
 * left to the earlier window procedure. Commands go through OnCommand to OnCmdMsg, which CCmdUI
 * also uses to ask targets for the state of menu items and controls. After WM_NCDESTROY the link
 * is cut and the object may be gone.
 */
#include "platform/framework/CWnd.h"

#include "platform/core/Exceptions.h"
#include "platform/framework/CMenu.h"
#include "platform/framework/CWinApp.h"
#include "platform/framework/DataExchange.h"
#include "platform/gdi/CDC.h"
#include "platform/window/ShellDrop.h"

#include <map>
#include <strings.h>
#include <memory>

// ---------------------------------------------------------------- CCmdTarget

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    // This is the root of the map chain: the null base getter ends the walk, and the sole entry is
    // the terminator that stops the scan.
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// The walk runs from the most derived class to its bases and returns the first match, so an entry
// in a derived class hides the same entry in a base.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(const AFX_MSGMAP* map, UINT nMessage, UINT nCode, UINT nID)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nMessage != nMessage)
                continue;
            if (nMessage == WM_COMMAND || nMessage == WM_NOTIFY || nMessage == WM_REFLECT_BASE + WM_COMMAND ||
                nMessage == WM_REFLECT_BASE + WM_NOTIFY) {
                // Commands and notifications must also match the code and an inclusive id range:
                // an entry for 100 to 110 takes id 105 but not 111. Other messages match by number
                // alone.
                if (e->nCode == nCode && nID >= e->nID && nID <= e->nLastID)
                    return e;
            } else {
                return e;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (!e)
        return FALSE;
    if (pHandlerInfo)
        return TRUE;  // only asked whether a handler exists
    // The map stores handlers under one generic pointer type, and nSig tells which type to cast
    // back to before the call. A wrong signature in an entry would call the function with the
    // wrong arguments.
    switch (e->nSig) {
    case AfxSig_vv: (this->*(e->pfn))(); break;
    case AfxSig_vw: (this->*VelMemberCast<void (CCmdTarget::*)(UINT)>(e->pfn))(nID); break;
    case AfxSig_cmdui: (this->*VelMemberCast<void (CCmdTarget::*)(CCmdUI*)>(e->pfn))(static_cast<CCmdUI*>(pExtra)); break;
    // This kind of handler may decline: its FALSE is returned as unhandled, so the caller can
    // route the command further.
    case AfxSig_bw: return (this->*VelMemberCast<BOOL (CCmdTarget::*)(UINT)>(e->pfn))(nID);
    default: return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------- CCmdUI

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn;
    // DoUpdate reads this flag to tell a handler that made a decision from one that left the state
    // alone.
    m_bEnableChanged = TRUE;
    // An item that opens a submenu is left alone, as the update is not meant for the popup as a
    // whole.
    if (m_pMenu && !m_pSubMenu)
        ::EnableMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
    if (m_pOther && m_pOther->m_hWnd) {
        // A control that loses the focus by being disabled hands it on.
        if (!bOn && ::GetFocus() == m_pOther->m_hWnd)
            ::SetFocus(::GetParent(m_pOther->m_hWnd));
        m_pOther->EnableWindow(bOn);
    }
}

void CCmdUI::SetCheck(int nCheck)
{
    // The value is recorded even when there is neither menu nor control, so a caller can use the
    // object just to query the state.
    m_nCheck = nCheck;
    if (m_pMenu && !m_pSubMenu)
        ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    // A control receives the number itself, so 2 can show its third state, while a menu item only
    // knows checked or not.
    if (m_pOther && m_pOther->m_hWnd)
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    m_bTextSet = TRUE;
    if (m_pMenu && !m_pSubMenu && lpszText)
        m_pMenu->SetItemText(m_nIndex, lpszText);
    if (m_pOther && m_pOther->m_hWnd)
        m_pOther->SetWindowText(lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget)
        return FALSE;
    // Both flags are cleared first, since one object may serve several updates and an old answer
    // must not count for this one.
    m_bEnableChanged = FALSE;
    m_bContinueRouting = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    // A handler that asks for routing to continue has run, but the update is reported as unhandled
    // so that the next target is tried.
    if (m_bContinueRouting)
        handled = FALSE;
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        int dummy = 0;
        // The non-null last argument makes OnCmdMsg report only whether a command handler exists,
        // without running it. That answer enables or disables the item.
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &dummy));
    }
    return handled;
}

// ---------------------------------------------------------------- CWnd

namespace {
// The map owns these wrappers. One lasts until FromHandle finds its window dead or Attach gives
// the handle a permanent object, so pointers to them should not be kept.
std::map<HWND, std::unique_ptr<CWnd>> g_temporary;
// The message that the innermost window procedure of the framework handles.
MSG g_lastMsg = {};
}

// The pointer leads to shared storage that each nested message overwrites and then restores. Copy
// the structure if it is needed beyond the current handler.
const MSG* AfxGetCurrentMessage() { return &g_lastMsg; }

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // Only the object linked to the window takes it down. Wrappers made by FromHandle have no such
    // link, so dropping one leaves its window alone.
    if (m_hWnd && vel::GetWindowObject(m_hWnd) == this) {
        HWND h = m_hWnd;
        // The procedure is put back and the link cut before DestroyWindow, so that the messages of
        // destruction do not reach an object that is already being torn down.
        if (m_pfnSuper)
            ::SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        vel::SetWindowObject(h, nullptr);
        m_hWnd = nullptr;
        if (!m_temporary)
            ::DestroyWindow(h);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    return hWnd ? static_cast<CWnd*>(vel::GetWindowObject(hWnd)) : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd || !::IsWindow(hWnd))
        return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    // Dead windows are swept out before a wrapper is looked up. This deletes their wrappers, and
    // it happens only when the handle has no permanent object.
    for (auto it = g_temporary.begin(); it != g_temporary.end();)
        it = ::IsWindow(it->first) ? std::next(it) : g_temporary.erase(it);
    // Indexing creates an empty slot for a new handle, which is filled below; a later call for the
    // same handle returns the same wrapper.
    auto& slot = g_temporary[hWnd];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = hWnd;
        slot->m_temporary = true;
    }
    return slot.get();
}

BOOL CWnd::Attach(HWND hWnd)
{
    // One object serves one window: the call fails if either side is already taken.
    if (!hWnd || m_hWnd || FromHandlePermanent(hWnd))
        return FALSE;
    // The temporary wrapper is deleted here, so pointers to it that were obtained earlier become
    // invalid.
    g_temporary.erase(hWnd);
    m_hWnd = hWnd;
    vel::SetWindowObject(hWnd, this);
    return TRUE;
}

// The window lives on and its handle goes back to the caller. The window procedure is not restored
// here; UnsubclassWindow does that first.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h && vel::GetWindowObject(h) == this)
        vel::SetWindowObject(h, nullptr);
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // Attaching comes before the procedure is swapped, so WndProc finds its object from the first
    // message on. The old procedure is kept for DefWindowProc.
    if (!Attach(hWnd))
        return FALSE;
    m_pfnSuper = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProc)));
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND h = pParent ? ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)) : nullptr;
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    // The old procedure must go back before Detach, which clears m_hWnd.
    if (m_pfnSuper)
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// An override may change the creation values or return FALSE to cancel; CreateEx reads the
// structure again after this call.
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
// WndProc calls this last, when the window is gone, so an override may delete the object here.
void CWnd::PostNcDestroy() {}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext)
{
    // The create context reaches WM_CREATE as the creation parameter.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // The rectangle becomes a position and a size: left 10 and right 110 give a width of 100. The
    // control id travels in the menu parameter, where the system expects it for child windows.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    // The initialiser follows the member order of CREATESTRUCT, with height before width and y
    // before x.
    CREATESTRUCT cs = {lpParam, nullptr, nIDorHMenu, hWndParent, nHeight, nWidth, y, x, static_cast<LONG>(dwStyle),
                       lpszWindowName, lpszClassName, dwExStyle};
    if (!PreCreateWindow(cs))
        return FALSE;
    // Clearing this makes WndProc take the class's own procedure as the one to fall back on.
    m_pfnSuper = nullptr;
    // The hook ties this object to the next window created, so messages sent during creation,
    // WM_CREATE among them, reach its handlers before CreateWindowEx returns.
    vel::HookNextWindowCreation(&CWnd::WndProc, this);
    // The values come from cs and not from the parameters, so that changes made by PreCreateWindow
    // take effect. Without a class name the "VelWnd" class is used.
    HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass ? cs.lpszClass : "VelWnd", cs.lpszName,
                              static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, nullptr,
                              cs.lpCreateParams);
    // The hook is withdrawn even after a failure, so it cannot catch some later, unrelated window.
    vel::HookNextWindowCreation(nullptr, nullptr);
    // A window whose creation failed has gone through WM_NCDESTROY, which
    // cleared m_hWnd, and its PostNcDestroy may have deleted this object.
    if (!h)
        return FALSE;
    m_hWnd = h;
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    if (m_temporary || vel::GetWindowObject(m_hWnd) != this) {
        HWND h = m_hWnd;
        return ::DestroyWindow(h);
    }
    return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* p = FromHandlePermanent(hWnd);
    if (!p)
        return ::CallWindowProc(vel::GetClassWindowProc(hWnd), hWnd, message, wParam, lParam);
    // During creation the handle is not stored yet, and handlers such as the one for WM_CREATE
    // already need it.
    if (!p->m_hWnd)
        p->m_hWnd = hWnd;
    if (!p->m_pfnSuper)
        p->m_pfnSuper = vel::GetClassWindowProc(hWnd);
    // Messages nest when a handler sends another one to the same window. Default reads
    // m_currentMsg, so the outer message must be back in place when the inner one is done.
    MSG saved = p->m_currentMsg;
    MSG savedLast = g_lastMsg;
    // Time and cursor position are not known here and stay zero, also for callers of
    // AfxGetCurrentMessage.
    p->m_currentMsg = {hWnd, message, wParam, lParam, 0, {0, 0}};
    g_lastMsg = p->m_currentMsg;
    LRESULT r = p->WindowProc(message, wParam, lParam);
    g_lastMsg = savedLast;
    // A handler may have destroyed the window and deleted the object. The link is checked before
    // any member is touched; the global above can be restored in either case.
    if (FromHandlePermanent(hWnd) != p)
        return r;  // gone meanwhile
    p->m_currentMsg = saved;
    // The link and handle are cleared before PostNcDestroy, because nothing may touch the object
    // after that call.
    if (message == WM_NCDESTROY) {
        vel::SetWindowObject(hWnd, nullptr);
        p->m_hWnd = nullptr;
        p->m_pfnSuper = nullptr;
        p->PostNcDestroy();  // may delete the object
    }
    return r;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window that was not subclassed falls back to the procedure of its class, and to the system
    // default if there is none.
    WNDPROC super = m_pfnSuper ? m_pfnSuper : vel::GetClassWindowProc(m_hWnd);
    return ::CallWindowProc(super ? super : ::DefWindowProc, m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // The message is sent on as it was recorded on arrival, so a handler that changes its own
    // arguments does not affect the default handling.
    return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// The parent calls this first, so a control can handle its own notifications. TRUE ends the
// matter, and FALSE lets the parent search its own map. Any message other than WM_NOTIFY and
// WM_COMMAND, such as WM_DRAWITEM, needs an override.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The control's own reflected entries.
    LRESULT local = 0;
    LRESULT* result = pResult ? pResult : &local;
    if (message == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Reflected entries are filed under a shifted message number with id 0, which keeps them
        // apart from those for the control's children.
        const AFX_MSGMAP_ENTRY* e = hdr ? FindEntry(GetMessageMap(), WM_REFLECT_BASE + WM_NOTIFY, hdr->code, 0) : nullptr;
        if (!e)
            return FALSE;
        (this->*VelMemberCast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(hdr, result);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
        if (!e)
            return FALSE;
        (this->*(e->pfn))();
        *result = 1;
        return TRUE;
    }
    return FALSE;
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis)
{
    // The control draws itself when its object can.
    CWnd* child = dis ? FromHandlePermanent(dis->hwndItem) : nullptr;
    LRESULT result = 0;
    if (child && child != this && child->OnChildNotify(WM_DRAWITEM, m_currentMsg.wParam, m_currentMsg.lParam, &result))
        return;
    // Without a control object that draws itself, the recorded message takes the default path.
    Default();
}
void CWnd::DoDataExchange(CDataExchange*) {}
void CWnd::OnNcDestroy() { Default(); }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hCtl = reinterpret_cast<HWND>(lParam);
    if (!hCtl) {
        // A menu item or accelerator: a disabled command never runs.
        CCmdUI state;
        state.m_nID = nID;
        OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
        // The application is asked only when this is the main window and its own handlers made no
        // decision about the state.
        if (CWinApp* app = AfxGetApp(); app && !state.m_bEnableChanged && AfxGetMainWnd() == this)
            app->OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
        // TRUE reports the disabled command as dealt with, so it is not routed any further.
        if (!state.m_bEnabled)
            return TRUE;
        // Menus send 0 and accelerators 1 in the high word; one common code lets both find the
        // same entry.
        nCode = CN_COMMAND;
    } else {
        // A message whose control does not carry the stated id is refused.
        if (::GetDlgCtrlID(hCtl) != static_cast<int>(nID))
            return FALSE;
        CWnd* child = FromHandlePermanent(hCtl);
        if (child && child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
    }
    if (OnCmdMsg(nID, nCode, nullptr, nullptr))
        return TRUE;
    // Commands the window has no handler for go on to the application.
    if (nCode == CN_COMMAND && AfxGetMainWnd() == this)
        if (CWinApp* app = AfxGetApp())
            return app->OnCmdMsg(nID, nCode, nullptr, nullptr);
    return FALSE;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    if (CWnd* child = FromHandlePermanent(hdr->hwndFrom); child && child != this)
        if (child->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
            return TRUE;
    // The sender's control id selects the entries (a tooltip has id 0).
    UINT nID = hdr->hwndFrom ? static_cast<UINT>(::GetDlgCtrlID(hdr->hwndFrom)) : 0;
    // A sender that has already been destroyed can no longer be asked for its id, so the one in
    // the header is used.
    if (hdr->hwndFrom && !::IsWindow(hdr->hwndFrom))
        nID = static_cast<UINT>(hdr->idFrom);
    // FindEntry stops at the first match, which is not enough here: an AfxSig_notifyex handler may
    // decline, and the search must then continue with later entries and base maps.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nMessage != WM_NOTIFY || e->nCode != hdr->code || nID < e->nID || nID > e->nLastID)
                continue;
            LRESULT local = 0;
            LRESULT* result = pResult ? pResult : &local;
            switch (e->nSig) {
            case AfxSig_notify:
                (this->*VelMemberCast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(hdr, result);
                return TRUE;
            case AfxSig_notifyw:
                (this->*VelMemberCast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, hdr, result);
                return TRUE;
            case AfxSig_notifyex:
                if ((this->*VelMemberCast<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, hdr, result))
                    return TRUE;
                break;  // not taken: the search goes on
            default: break;
            }
        }
    }
    return FALSE;
}

// Unpacks the two message parameters into the arguments that the entry's signature calls for.
// Handlers without a result yield 0, and so does an unknown signature, which OnWndMsg still counts
// as handled.
LRESULT CWnd::DispatchEntry(const AFX_MSGMAP_ENTRY* e, UINT message, WPARAM wParam, LPARAM lParam)
{
    AFX_PMSG pfn = e->pfn;
#define VEL_CALL(R, ARGS) (this->*VelMemberCast<R (CCmdTarget::*) ARGS>(pfn))
    switch (e->nSig) {
    case AfxSig_vv: (this->*pfn)(); return 0;
    case AfxSig_bv: return VEL_CALL(BOOL, ())();
    case AfxSig_lwl: return VEL_CALL(LRESULT, (WPARAM, LPARAM))(wParam, lParam);
    case AfxSig_is: return VEL_CALL(int, (LPCREATESTRUCT))(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case AfxSig_vwp: VEL_CALL(void, (UINT, CPoint))(static_cast<UINT>(wParam), CPoint(lParam)); return 0;
    case AfxSig_vwww: VEL_CALL(void, (UINT, UINT, UINT))(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case AfxSig_vwii:
        // The halves go through SHORT to keep their sign: 0xFFF6 must arrive as -10, not 65526,
        // for a position left of or above the origin.
        VEL_CALL(void, (UINT, int, int))(static_cast<UINT>(wParam), static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
        return 0;
    case AfxSig_vii: VEL_CALL(void, (int, int))(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))); return 0;
    case AfxSig_vtimer: VEL_CALL(void, (UINT_PTR))(static_cast<UINT_PTR>(wParam)); return 0;
    // The window passed here may be a temporary wrapper, so a handler should not store the
    // pointer.
    case AfxSig_vW: VEL_CALL(void, (CWnd*))(FromHandle(reinterpret_cast<HWND>(wParam))); return 0;
    case AfxSig_vwWb:
        VEL_CALL(void, (UINT, CWnd*, BOOL))(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam) != 0);
        return 0;
    case AfxSig_vbd: VEL_CALL(void, (BOOL, DWORD))(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam)); return 0;
    case AfxSig_bb: return VEL_CALL(BOOL, (BOOL))(static_cast<BOOL>(wParam));
    // The last argument is the kind of control, counted from the message box colour message: that
    // one gives 0 and the edit control's gives 1.
    case AfxSig_hDWw:
        return reinterpret_cast<LRESULT>(VEL_CALL(HBRUSH, (CDC*, CWnd*, UINT))(
            CDC::FromHandle(reinterpret_cast<HDC>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)), message - WM_CTLCOLORMSGBOX));
    case AfxSig_vwwW:
        VEL_CALL(void, (UINT, UINT, CWnd*))(LOWORD(wParam), HIWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)));
        return 0;
    case AfxSig_vwl: VEL_CALL(void, (UINT, LPARAM))(static_cast<UINT>(wParam), lParam); return 0;
    case AfxSig_vis: VEL_CALL(void, (int, LPDRAWITEMSTRUCT))(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); return 0;
    case AfxSig_bWww:
        return VEL_CALL(BOOL, (CWnd*, UINT, UINT))(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
    case AfxSig_hv: return reinterpret_cast<LRESULT>(VEL_CALL(HCURSOR, ())());
    case AfxSig_vhdrop: VEL_CALL(void, (HDROP))(reinterpret_cast<HDROP>(wParam)); return 0;
    case AfxSig_vbw: VEL_CALL(void, (BOOL, UINT))(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return 0;
    case AfxSig_bD: return VEL_CALL(BOOL, (CDC*))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    case AfxSig_vb: VEL_CALL(void, (BOOL))(static_cast<BOOL>(wParam)); return 0;
    case AfxSig_vMwb:
        VEL_CALL(void, (CMenu*, UINT, BOOL))(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam), HIWORD(lParam) != 0);
        return 0;
    case AfxSig_bw: return VEL_CALL(BOOL, (UINT))(static_cast<UINT>(wParam));
    case AfxSig_bWcds:
        return VEL_CALL(BOOL, (CWnd*, COPYDATASTRUCT*))(FromHandle(reinterpret_cast<HWND>(wParam)),
                                                        reinterpret_cast<COPYDATASTRUCT*>(lParam));
    }
#undef VEL_CALL
    return 0;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT result = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        // The sender of a handled command gets 1 as the message result.
        result = 1;
    } else if (message == WM_NOTIFY) {
        if (!OnNotify(wParam, lParam, &result))
            return FALSE;
    } else {
        // The separate colour messages of the platform share one map entry; the original number is
        // still passed on so that the kind can be worked out.
        UINT key = (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ? WM_CTLCOLOR : message;
        const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), key, 0, 0);
        // An entry for WM_DRAWITEM in this window's map comes first. Only without one is the
        // control's own object asked to draw.
        if (!e && message == WM_DRAWITEM) {
            auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
            CWnd* child = dis ? FromHandlePermanent(dis->hwndItem) : nullptr;
            if (child && child != this && child->OnChildNotify(message, wParam, lParam, &result)) {
                if (pResult)
                    *pResult = TRUE;
                return TRUE;
            }
        }
        if (!e)
            return FALSE;
        // The colour entry gets the platform's kind from the message number.
        result = DispatchEntry(e, key == WM_CTLCOLOR ? message : message, wParam, lParam);
    }
    if (pResult)
        *pResult = result;
    return TRUE;
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    // Only direct children are visited, so controls nested inside another child are not updated.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CCmdUI state;
        state.m_nID = static_cast<UINT>(::GetDlgCtrlID(child));
        state.m_pOther = FromHandle(child);
        // Only push buttons are disabled for lack of a handler.
        char cls[32] = {};
        ::GetClassName(child, cls, sizeof cls);
        // The two lowest button types are the plain and the default push button; check boxes,
        // radio buttons and group boxes have higher values and stay enabled.
        bool push = strcasecmp(cls, WC_BUTTON) == 0 && (::GetWindowLong(child, GWL_STYLE) & BS_TYPEMASK) <= BS_DEFPUSHBUTTON;
        state.DoUpdate(pTarget, bDisableIfNoHndler && push);
    }
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        // The flag in dx sets the direction: TRUE reads the controls into the members, FALSE fills
        // the controls. Failed validation is signalled by a CUserException, which is freed and
        // becomes FALSE, while other exceptions pass through.
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

void CWnd::GetWindowText(CString& rString) const
{
    // The length leaves out the terminator, hence the n + 1 in the read below. ReleaseBuffer then
    // sets the length from the text really received, which may be shorter.
    int n = ::GetWindowTextLength(m_hWnd);
    LPTSTR buffer = rString.GetBufferSetLength(n);
    ::GetWindowText(m_hWnd, buffer, n + 1);
    rString.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    HWND item = ::GetDlgItem(m_hWnd, nID);
    rString.Empty();
    // A missing control gives 0 and an empty string, the same result as a control without text.
    if (!item)
        return 0;
    FromHandle(item)->GetWindowText(rString);
    return rString.GetLength();
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    HWND after = pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr;
    if (pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_TOPMOST) || pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_NOTOPMOST) ||
        pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_BOTTOM))
        after = reinterpret_cast<HWND>(const_cast<CWnd*>(pWndInsertAfter));
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

// The rectangle is treated as two points, left with top and right with bottom, which relies on
// each pair lying together in RECT.
void CWnd::ScreenToClient(LPRECT r) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

void CWnd::ClientToScreen(LPRECT r) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    CRect self;
    GetWindowRect(&self);
    CRect area(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    CWnd* owner = pAlternateOwner ? pAlternateOwner : ((GetStyle() & WS_CHILD) ? GetParent() : GetOwner());
    // A child's position is relative to its parent's client area, so that area is used and not the
    // parent's place on the screen. Other windows are centred on a visible owner, or on the screen
    // if it is hidden or minimised.
    if (owner && (GetStyle() & WS_CHILD)) {
        owner->GetClientRect(&area);
    } else if (owner && owner->IsWindowVisible() && !owner->IsIconic()) {
        owner->GetWindowRect(&area);
    }
    // An area from 0 to 1000 and a window 200 wide give x = 400.
    int x = area.left + (area.Width() - self.Width()) / 2;
    int y = area.top + (area.Height() - self.Height()) / 2;
    // Keep it on the screen.
    int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    // The right and bottom edges are corrected before the left and top, so a window larger than
    // the screen keeps its top left corner visible. At 1200 wide on a 1000 wide screen, x goes
    // from -100 to -200 and then to 0.
    if (!(GetStyle() & WS_CHILD)) {
        if (x + self.Width() > sw) x = sw - self.Width();
        if (y + self.Height() > sh) y = sh - self.Height();
        if (x < 0) x = 0;
        if (y < 0) y = 0;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD style = GetStyle();
    // Bits are removed before others are added, so a bit named in both ends up set. FALSE means
    // that the style already had this value, not that the call failed.
    DWORD next = (style & ~dwRemove) | dwAdd;
    if (next == style)
        return FALSE;
    ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(next));
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD style = GetExStyle();
    DWORD next = (style & ~dwRemove) | dwAdd;
    if (next == style)
        return FALSE;
    ::SetWindowLong(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(next));
    return TRUE;
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND h = m_hWnd;
    // The climb goes on only while the window has the child style, so it stops at a popup and does
    // not go on to that popup's owner.
    while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD) && ::GetParent(h))
        h = ::GetParent(h);
    return FromHandle(h);
}

CWnd* CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop)
{
    HWND h = pParent ? pParent->m_hWnd : nullptr;
    // Without a usable parent the main window stands in. The climb below then leaves the child
    // windows behind, since a dialog is owned by a top-level window, and the result may still be
    // null.
    if (!h)
        if (CWnd* main = AfxGetMainWnd())
            h = main->m_hWnd;
    while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD) && ::GetParent(h))
        h = ::GetParent(h);
    if (pWndTop)
        *pWndTop = h;
    return FromHandle(h);
}

BOOL CWnd::EnableToolTips(BOOL bEnable)
{
    return vel::SetWindowToolTips(m_hWnd, bEnable != 0) ? TRUE : FALSE;
}

void CWnd::DragAcceptFiles(BOOL bAccept) { ::DragAcceptFiles(m_hWnd, bAccept); }

// Each device context obtained here has to be given back through ReleaseDC on the same window.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* pDC)
{
    if (!pDC)
        return 0;
    HDC h = pDC->m_hDC;
    return ::ReleaseDC(m_hWnd, h);
}

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    // The result is null while there is no application object or no main window, so callers have
    // to test it.
    return app ? app->m_pMainWnd : nullptr;
}
