/*
 * Implements a small single-document program whose classes record what the framework does to them.
 * InitInstance registers a template, from which the framework later creates the document, frame
 * and view by their runtime classes. The frame's OnCreate can open a file at one of two points, so
 * that tests can observe an open nested inside window creation. Tests reach the live objects
 * through s_live and the application's main window pointer.
 */
#include "support/DocFrameApp.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/Gdi.h"

#include <fstream>
#include <iterator>

CDocFrameDoc* CDocFrameDoc::s_live = nullptr;
// These statics outlive any one frame and must be set before the frame is created, because
// OnCreate reads them. The nested result and path change only when a nested open runs.
CString CDocFrameFrame::s_openDuringCreate;
CString CDocFrameFrame::s_pathAfterNestedOpen;
BOOL CDocFrameFrame::s_nestedResult = FALSE;
BOOL CDocFrameFrame::s_openBeforeClient = FALSE;
BOOL CDocFrameFrame::s_autoMenuEnable = TRUE;

// ---------------------------------------------------------------- document

IMPLEMENT_DYNCREATE(CDocFrameDoc, CDocument)

BEGIN_MESSAGE_MAP(CDocFrameDoc, CDocument)
    ON_COMMAND(ID_DOC_PLAY, OnPlay)
    ON_UPDATE_COMMAND_UI(ID_DOC_PLAY, OnUpdatePlay)
END_MESSAGE_MAP()

CDocFrameDoc::CDocFrameDoc() { s_live = this; }
CDocFrameDoc::~CDocFrameDoc()
{
    // A later document may already have replaced the pointer, and destroying the older one must
    // not clear it.
    if (s_live == this)
        s_live = nullptr;
}

BOOL CDocFrameDoc::OnNewDocument()
{
    ++m_newCalls;
    // Taken before the base class runs, so it holds the path the document still had when the call
    // arrived.
    m_pathAtNew = GetPathName();
    m_text.clear();
    return CDocument::OnNewDocument();
}

BOOL CDocFrameDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    ++m_openCalls;
    std::ifstream in(lpszPathName, std::ios::binary);
    if (!in)
        return FALSE;
    // The file is read whole and in binary, so line ends stay as stored. A file that can't be
    // opened returns earlier and leaves the old text in place.
    m_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocFrameDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    std::ofstream out(lpszPathName, std::ios::binary | std::ios::trunc);
    if (!out)
        return FALSE;
    out << m_text;
    SetModifiedFlag(FALSE);
    return out.good() ? TRUE : FALSE;
}

BOOL CDocFrameDoc::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    // For WM_COMMAND the low word of wParam is the command id; a save reached from any other
    // message records 0.
    m_commandAtSave = AfxGetCurrentMessage()->message == WM_COMMAND ? LOWORD(AfxGetCurrentMessage()->wParam) : 0;
    return CDocument::DoSave(lpszPathName, bReplace);
}

// ---------------------------------------------------------------- view

IMPLEMENT_DYNCREATE(CDocFrameView, CScrollView)

BEGIN_MESSAGE_MAP(CDocFrameView, CScrollView)
    ON_COMMAND(ID_DOC_GRID, OnGrid)
    ON_UPDATE_COMMAND_UI(ID_DOC_GRID, OnUpdateGrid)
END_MESSAGE_MAP()

void CDocFrameView::OnInitialUpdate()
{
    // One scroll unit is one pixel. A page step is a tenth of the total size, and a line step is a
    // tenth of a page.
    SetScrollSizes(MM_TEXT, CSize(2000, 1500), CSize(200, 150), CSize(20, 15));
    CScrollView::OnInitialUpdate();
}

void CDocFrameView::OnDraw(CDC* pDC)
{
    ++m_draws;
    // A grid of squares over the whole size with the document's title, in
    // the view's coordinates (the context's origin follows the scrolling).
    CRect client;
    GetClientRect(&client);
    CPoint pos = GetScrollPosition();
    HDC dc = pDC->GetSafeHdc();
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    // Only the visible part is cleared. Scrolled to (300, 200) with a 600 x 400 client area, the
    // rectangle runs from (300, 200) to (900, 600).
    RECT all = {pos.x, pos.y, pos.x + client.Width(), pos.y + client.Height()};
    FillRect(dc, &all, white);
    DeleteObject(white);
    HBRUSH blue = CreateSolidBrush(RGB(60, 90, 200));
    for (int y = 0; y < 1500; y += 100)
        for (int x = (y / 100) % 2 * 100; x < 2000; x += 200) {
            RECT r = {x, y, x + 100, y + 100};
            FillRect(dc, &r, blue);
        }
    DeleteObject(blue);
    CString line = GetDocument() ? GetDocument()->GetTitle() : CString();
    pDC->SetBkMode(TRANSPARENT);
    // In the row from y = 100 the first blue square starts at x = 100, so the title begins on
    // white. The transparent mode keeps the squares visible behind any part that runs further.
    pDC->TextOut(10, 110, line);
}

// ---------------------------------------------------------------- frame

IMPLEMENT_DYNCREATE(CDocFrameFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CDocFrameFrame, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

int CDocFrameFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    auto openNested = [this]() {
        s_nestedResult = AfxGetApp()->OpenDocumentFile(s_openDuringCreate) != nullptr;
        if (CDocFrameDoc::s_live)
            s_pathAfterNestedOpen = CDocFrameDoc::s_live->GetPathName();
    };
    // Set before either nested open, so that code running inside it already finds this frame as
    // the main window.
    AfxGetApp()->m_pMainWnd = this;
    if (!s_openDuringCreate.IsEmpty() && s_openBeforeClient)
        openNested();
    // Returning -1 from the creation handler makes the window's creation fail, as do the bar
    // failures below.
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    if (!s_openDuringCreate.IsEmpty() && !s_openBeforeClient)
        openNested();
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC) ||
        !m_wndToolBar.LoadToolBar(IDR_DOCFRAME))
        return -1;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 5))
        return -1;
    // Both the bar and the frame have to allow docking before the bar is docked.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    m_bAutoMenuEnable = s_autoMenuEnable;
    return 0;
}

// ---------------------------------------------------------------- application

BEGIN_MESSAGE_MAP(CDocFrameApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_DOC_APPONLY, OnAppOnly)
END_MESSAGE_MAP()

CDocFrameApp::CDocFrameApp() : CWinApp("DocFrameTest") {}

BOOL CDocFrameApp::InitInstance()
{
    SetRegistryKey("Velmoria Test");
    LoadStdProfileSettings(4);
    // Registers the classes only; no document or window exists until a later command asks for one.
    AddDocTemplate(new CSingleDocTemplate(IDR_DOCFRAME, RUNTIME_CLASS(CDocFrameDoc), RUNTIME_CLASS(CDocFrameFrame),
                                          RUNTIME_CLASS(CDocFrameView)));
    return TRUE;
}

CDocFrameView* CDocFrameApp::View() const
{
    CDocFrameFrame* frame = Frame();
    // Gives null when there is no frame, no active view, or an active view of another class.
    return frame ? dynamic_cast<CDocFrameView*>(frame->GetActiveView()) : nullptr;
}
