/*
 * Ties document, frame and view classes together through their runtime classes and runs the
 * opening sequence for a single document. OpenDocumentFile obtains the document, finds or makes
 * its frame, lets the document load or start empty, and then has the frame show it. A new document
 * is registered through the virtual AddDocument and leaves through RemoveDocument, which its own
 * destructor calls, so the template's pointer and the document's back pointer stay in step. The
 * base class reaches documents only through GetFirstDocPosition and GetNextDoc.
 */
#include "platform/framework/CDocTemplate.h"

#include "platform/framework/CDocument.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CView.h"
#include "platform/framework/CWaitCursor.h"
#include "platform/framework/CWinApp.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
    // A virtual call from a constructor runs this class's own version, even if a derived class
    // overrides LoadTemplate.
    LoadTemplate();
}

void CDocTemplate::LoadTemplate()
{
    // A string already loaded is kept, so repeated calls cost nothing; an empty one is looked up
    // again.
    if (m_strDocStrings.IsEmpty())
        m_strDocStrings.LoadString(m_nIDResource);
}

// Skips as many newlines as the index says and takes the text up to the next one. With
// "A\nB\n\n.txt", docName (1) starts at 2, ends at 3 and gives "B". A field past the end gives
// FALSE, but an empty field, such as index 2 here, gives TRUE with an empty string, so callers
// test both.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    rString.Empty();
    int start = 0;
    for (int i = 0; i < static_cast<int>(index); ++i) {
        int next = m_strDocStrings.Find('\n', start);
        if (next < 0)
            return FALSE;
        start = next + 1;
    }
    int end = m_strDocStrings.Find('\n', start);
    rString = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
    return TRUE;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    // An object of an unrelated class fails the cast and is deleted here, before any template
    // knows of it.
    CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    auto* doc = dynamic_cast<CDocument*>(object);
    if (!doc) {
        delete object;
        return nullptr;
    }
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    // Tells the frame which view class to create and for which document. It lives on the stack, so
    // nothing may keep its address after LoadFrame returns.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    // A frame whose window came and went has deleted itself.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    if (pFrame)
        pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    // A document that meanwhile belongs to another template keeps that link.
    if (pDoc->m_pDocTemplate == this)
        pDoc->m_pDocTemplate = nullptr;
}

// An open document with this path wins over the extension test. For ".txt", n is 4, so "NOTE.TXT"
// matches by its last four characters, whatever their case. Everything else is still reported as
// yesAttemptForeign, not refused.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch)
{
    rpDocMatch = nullptr;
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        CDocument* doc = GetNextDoc(pos);
        if (doc && !doc->GetPathName().IsEmpty() && doc->GetPathName() == lpszPathName) {
            rpDocMatch = doc;
            return yesAlreadyOpen;
        }
    }
    CString ext;
    if (GetDocString(ext, filterExt) && !ext.IsEmpty()) {
        CString path = lpszPathName;
        int n = ext.GetLength();
        if (path.GetLength() >= n && path.Right(n).CompareNoCase(ext) == 0)
            return yesAttemptNative;
    }
    return yesAttemptForeign;
}

// Stops at the first document that refuses, so later ones are not asked.
BOOL CDocTemplate::SaveAllModified()
{
    POSITION pos = GetFirstDocPosition();
    while (pos)
        if (CDocument* doc = GetNextDoc(pos); doc && !doc->SaveModified())
            return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    POSITION pos = GetFirstDocPosition();
    // GetNextDoc moves the position on before the document is closed, because closing may delete
    // it.
    while (pos)
        if (CDocument* doc = GetNextDoc(pos))
            doc->OnCloseDocument();
}

// ---------------------------------------------------------------- single

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

// Closing normally deletes the document, whose destructor clears m_pOnlyDoc through
// RemoveDocument. The second test is for one that survives because m_bAutoDelete is off: its back
// pointer must not outlive the template.
CSingleDocTemplate::~CSingleDocTemplate()
{
    if (m_pOnlyDoc)
        m_pOnlyDoc->OnCloseDocument();
    if (m_pOnlyDoc)
        m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    // The position is just a non-null mark, not an address. GetNextDoc clears it, so a walk yields
    // one document at most.
    return m_pOnlyDoc ? reinterpret_cast<POSITION>(static_cast<intptr_t>(1)) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const
{
    CDocument* doc = rPos ? m_pOnlyDoc : nullptr;
    rPos = nullptr;
    return doc;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString title;
    // The name comes from the document string, else from the resource string, else from the
    // literal.
    if (!GetDocString(title, docName) || title.IsEmpty())
        if (!title.LoadString(AFX_IDS_UNTITLED))
            title = "無題";
    pDocument->SetTitle(title);
}

// Null means that nothing was opened, not that no document exists: a reused one stays registered
// after a cancel or a failed load.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* doc = nullptr;
    CFrameWnd* frame = nullptr;
    bool created = false;
    if (m_pOnlyDoc) {
        doc = m_pOnlyDoc;
        // Asked before anything changes, so a cancel leaves the old document as it was.
        if (!doc->SaveModified())
            return nullptr;
        // The document's frame: the one of its view, the one being made
        // (a file opened from inside the frame's creation), else the main
        // window.
        POSITION pos = doc->GetFirstViewPosition();
        if (CView* view = pos ? doc->GetNextView(pos) : nullptr)
            frame = view->GetParentFrame();
        if (!frame)
            frame = vel::FrameInCreation();
        if (!frame)
            frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    } else {
        doc = CreateNewDocument();
        if (!doc)
            return nullptr;
        created = true;
    }
    if (!frame) {
        BOOL autoDelete = doc->m_bAutoDelete;
        doc->m_bAutoDelete = FALSE;  // not while the frame's failure destroys its view
        frame = CreateNewFrame(doc, nullptr);
        doc->m_bAutoDelete = autoDelete;
        if (!frame) {
            // Only a document made by this call is deleted, and only while it is still registered;
            // a reused one is kept.
            if (created && m_pOnlyDoc == doc)
                delete doc;
            return nullptr;
        }
    }
    if (!lpszPathName) {
        SetDefaultTitle(doc);
        if (!bMakeVisible)
            doc->m_bEmbedded = TRUE;
        if (!doc->OnNewDocument()) {
            // Destroying the new frame takes its view along, and with m_bAutoDelete on, the
            // document follows its last view.
            if (created)
                frame->DestroyWindow();
            return nullptr;
        }
    } else {
        CWaitCursor wait;
        BOOL wasModified = doc->IsModified();
        // The cleared flag serves as a probe during loading. If it is still clear after a failure,
        // the old contents count as untouched and the previous flag returns; if it was set, they
        // count as damaged and are replaced.
        doc->SetModifiedFlag(FALSE);
        if (!doc->OnOpenDocument(lpszPathName)) {
            if (created) {
                frame->DestroyWindow();
            } else if (!doc->IsModified()) {
                doc->SetModifiedFlag(wasModified);
            } else {
                // The old contents may be gone: a new empty document.
                SetDefaultTitle(doc);
                doc->OnNewDocument();
            }
            return nullptr;
        }
        doc->SetPathName(lpszPathName);
    }
    CWinApp* app = AfxGetApp();
    // A main window that is already set is not replaced.
    if (created && app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
