#include "platform/framework/CFrameWnd.h"

#include "platform/framework/CControlBar.h"
#include "platform/framework/CDocTemplate.h"
#include "platform/framework/CDocument.h"
#include "platform/framework/CMenu.h"
#include "platform/framework/CView.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/ShellDrop.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_NCDESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_INITMENUPOPUP()
    ON_WM_DROPFILES()
    ON_WM_SETCURSOR()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUIMessage)
    ON_MESSAGE(WM_MENUSELECT, OnMenuSelect)
END_MESSAGE_MAP()

namespace {
CFrameWnd* g_frameInCreation = nullptr;
}

CFrameWnd* vel::FrameInCreation() { return g_frameInCreation; }

const CRect CFrameWnd::rectDefault(static_cast<int>(0x80000000), static_cast<int>(0x80000000), 0, 0);

CFrameWnd::~CFrameWnd()
{
    for (CControlBar* bar : m_listControlBars)
        bar->m_pDockSite = nullptr;
}

LPCTSTR CFrameWnd::FrameClassName()
{
    return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
        cs.lpszClass = FrameClassName();
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    // The document's name comes first in the title of a top-level frame.
    if ((cs.style & FWS_ADDTOTITLE) && !(cs.style & WS_CHILD))
        cs.style |= FWS_PREFIXTITLE;
    return CWnd::PreCreateWindow(cs);
}

void CFrameWnd::PostNcDestroy()
{
    // The application no longer points at a frame that is gone.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
    delete this;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    if (lpszMenuName) {
        m_hMenuDefault = ::LoadMenu(nullptr, lpszMenuName);
        if (!m_hMenuDefault)
            return FALSE;
    }
    int x = 40, y = 40;
    int cx = std::min(800, ::GetSystemMetrics(SM_CXSCREEN) - 80), cy = std::min(600, ::GetSystemMetrics(SM_CYSCREEN) - 80);
    // rectDefault: the platform's default place and size.
    if (rect.left != rectDefault.left || rect.top != rectDefault.top) {
        x = rect.left;
        y = rect.top;
        cx = static_cast<int>(static_cast<long long>(rect.right) - rect.left);
        cy = static_cast<int>(static_cast<long long>(rect.bottom) - rect.top);
    }
    HMENU menu = m_hMenuDefault;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy,
                  pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr, pContext)) {
        // The window's failed creation has already deleted this object when
        // it got as far as a window.
        if (menu && ::IsMenu(menu))
            ::DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The menu bar is there before the frame's own creation runs, so that
    // its layout already knows the client area.
    if (message == WM_CREATE && m_hMenuDefault && !::GetMenu(m_hWnd))
        ::SetMenu(m_hWnd, m_hMenuDefault);
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    // The title is the first part of the resource's string.
    CString full;
    full.LoadString(nIDResource);
    int newline = full.Find('\n');
    CString title = newline >= 0 ? full.Left(newline) : full;
    HICON icon = ::LoadIcon(GetProgramResourceModule(), MAKEINTRESOURCE(nIDResource));
    LPCTSTR cls = icon ? AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr, icon) : nullptr;
    // An id without a menu makes a frame without a bar.
    LPCTSTR menu = ::FindResource(nullptr, MAKEINTRESOURCE(nIDResource), RT_MENU) ? MAKEINTRESOURCE(nIDResource) : nullptr;
    HWND created = nullptr;
    m_hAccelTable = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(nIDResource));
    CFrameWnd* outer = g_frameInCreation;
    g_frameInCreation = this;
    BOOL ok = Create(cls, title, dwDefaultStyle, rectDefault, pParentWnd, menu, 0, pContext);
    g_frameInCreation = outer;
    if (!ok)
        return FALSE;
    created = m_hWnd;
    if (icon)
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    // Without a context nobody else sends the views their first update.
    if (!pContext && ::IsWindow(created))
        InitialUpdateFrame(nullptr, FALSE);
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName)
{
    if (m_hAccelTable)
        return FALSE;
    m_hAccelTable = ::LoadAccelerators(nullptr, lpszResourceName);
    return m_hAccelTable != nullptr;
}

CMenu* CFrameWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }

BOOL CFrameWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    auto* context = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    if (!OnCreateClient(lpcs, context))
        return -1;
    RecalcLayout();
    // The status bar, made after this, starts with the idle prompt.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext && pContext->m_pNewViewClass)
        if (!CreateView(pContext, AFX_IDW_PANE_FIRST))
            return FALSE;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    CObject* object = pContext->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID, pContext)) {
        // A view whose window never came is not deleted by it.
        if (!view->m_hWnd)
            delete view;
        return nullptr;
    }
    return view;
}

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), pBar) == m_listControlBars.end())
        m_listControlBars.push_back(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), pBar), m_listControlBars.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const
{
    for (CControlBar* bar : m_listControlBars)
        if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == nID)
            return bar;
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    if (pBar && pBar->m_hWnd)
        pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (!m_hWnd || m_inRecalcLayout)
        return;
    m_inRecalcLayout = true;
    CRect client;
    GetClientRect(&client);
    // Top bars from the top down, bottom bars from the bottom up, the view
    // in what is left.
    for (CControlBar* bar : m_listControlBars) {
        if (!bar->m_hWnd || !bar->IsWindowVisible())
            continue;
        CSize size = bar->CalcFixedLayout(TRUE, TRUE);
        if (bar->GetBarStyle() & CBRS_ALIGN_BOTTOM) {
            bar->MoveWindow(client.left, client.bottom - size.cy, client.Width(), size.cy);
            client.bottom -= size.cy;
        } else {
            bar->MoveWindow(client.left, client.top, client.Width(), size.cy);
            client.top += size.cy;
        }
    }
    if (client.bottom < client.top)
        client.bottom = client.top;
    if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
        ::MoveWindow(pane, client.left, client.top, client.Width(), client.Height(), TRUE);
    m_inRecalcLayout = false;
}

void CFrameWnd::OnSize(UINT nType, int, int)
{
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd*)
{
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pViewActive;
    if (pViewNew == old)
        return;
    m_pViewActive = pViewNew;
    if (bNotify && old)
        old->OnActivateView(FALSE, pViewNew, old);
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1)
        nCmdShow = IsWindowVisible() ? SW_SHOWNA : SW_SHOW;
    ShowWindow(nCmdShow);
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    // The first view becomes the active one.
    if (!m_pViewActive)
        if (auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))))
            SetActiveView(view, FALSE);
    // Every view of the frame has its first update.
    std::vector<HWND> children;
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    for (HWND c : children)
        if (::IsWindow(c))
            ::SendMessage(c, WM_INITIALUPDATE, 0, 0);
    if (!::IsWindow(m_hWnd))
        return;
    if (bMakeVisible)
        ActivateFrame();
    (void)pDoc;
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* doc = GetActiveDocument();
    CString text = m_strTitle;
    if (bAddToTitle && doc) {
        const CString& name = doc->GetTitle();
        if (GetStyle() & FWS_PREFIXTITLE)
            text = m_strTitle.IsEmpty() ? name : name + " - " + m_strTitle;
        else
            text = m_strTitle.IsEmpty() ? name : m_strTitle + " - " + name;
    }
    CString current;
    GetWindowText(current);
    if (current != text)
        SetWindowText(text);
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    rMessage.Empty();
    // Every recent file has the prompt of the first.
    if (nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_FILE16)
        nID = ID_FILE_MRU_FILE1;
    CString full;
    if (!full.LoadString(nID))
        return;
    int newline = full.Find('\n');
    rMessage = newline >= 0 ? full.Left(newline) : full;
}

CWnd* CFrameWnd::GetMessageBar()
{
    return GetControlBar(AFX_IDW_STATUS_BAR);
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, nID, 0); }

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    UINT last = m_nIDLastMessage;
    CWnd* bar = GetMessageBar();
    if (bar && bar->m_hWnd) {
        CString text;
        if (lParam) {
            text = reinterpret_cast<LPCTSTR>(lParam);
        } else if (wParam) {
            UINT id = static_cast<UINT>(wParam);
            if (id == AFX_IDS_IDLEMESSAGE)
                text.LoadString(id);
            else
                GetMessageString(id, text);
        }
        bar->SetWindowText(text);
    }
    m_nIDLastMessage = static_cast<UINT>(wParam);
    return static_cast<LRESULT>(last);
}

LRESULT CFrameWnd::OnMenuSelect(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    UINT flags = HIWORD(wParam);
    if (flags == 0xFFFF && lParam == 0) {
        SetMessageText(AFX_IDS_IDLEMESSAGE);  // the menus closed
    } else if (!(flags & (MF_POPUP | MF_SEPARATOR)) && id != 0) {
        SetMessageText(id);
    }
    return 0;
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
    // The title follows the document's name.
    if (GetActiveDocument())
        OnUpdateFrameTitle(TRUE);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUIMessage(WPARAM wParam, LPARAM)
{
    OnIdleUpdateCmdUI();
    std::vector<CControlBar*> bars = m_listControlBars;
    for (CControlBar* bar : bars)
        if (bar->m_hWnd && bar->IsWindowVisible())
            bar->OnUpdateCmdUI(this, static_cast<BOOL>(wParam));
    return 0;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The active view first (it asks its document), then the frame, then
    // the application.
    if (CView* view = m_pViewActive; view && view->m_hWnd)
        if (view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWinApp* app = AfxGetApp())
        if (app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return FALSE;
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu || !pPopupMenu)
        return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0)
            continue;  // a separator
        if (state.m_nID == static_cast<UINT>(-1)) {
            // A pop-up: its first item stands for it.
            CMenu* sub = pPopupMenu->GetSubMenu(static_cast<int>(state.m_nIndex));
            if (!sub)
                continue;
            state.m_nID = sub->GetMenuItemID(0);
            if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
                continue;
            state.m_pSubMenu = sub;
            state.DoUpdate(this, FALSE);
            state.m_pSubMenu = nullptr;
            continue;
        }
        // The system commands are never disabled for want of a handler.
        state.m_pSubMenu = nullptr;
        state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        // A handler may have added or removed items.
        UINT count = pPopupMenu->GetMenuItemCount();
        if (count < state.m_nIndexMax) {
            state.m_nIndex -= (state.m_nIndexMax - count);
            while (state.m_nIndex < count && pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = count;
    }
}

void CFrameWnd::OnDropFiles(HDROP hDropInfo)
{
    ::SetActiveWindow(m_hWnd);
    UINT count = ::DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    CWinApp* app = AfxGetApp();
    for (UINT i = 0; i < count && app; ++i) {
        UINT n = ::DragQueryFile(hDropInfo, i, nullptr, 0);
        CString path;
        ::DragQueryFile(hDropInfo, i, path.GetBufferSetLength(static_cast<int>(n)), n + 1);
        path.ReleaseBuffer(static_cast<int>(n));
        app->OpenDocumentFile(path);
    }
    ::DragFinish(hDropInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable)
        if (::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg))
            return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CFrameWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_nWaitCursorCount > 0 && IsWindowEnabled()) {
        app->DoWaitCursor(0);
        return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        if (!doc && !app->SaveAllModified())
            return;
        // Closing the documents destroys their frames, this one too.
        HWND self = m_hWnd;
        app->CloseAllDocuments(FALSE);
        if (!::IsWindow(self))
            return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    for (CControlBar* bar : m_listControlBars)
        bar->m_pDockSite = nullptr;
    m_listControlBars.clear();
    m_pViewActive = nullptr;
    Default();
}

void CFrameWnd::OnNcDestroy()
{
    // The program's main window gone: the program ends normally.
    if (AfxGetMainWnd() == this)
        ::PostQuitMessage(0);
    CWnd::OnNcDestroy();
}
