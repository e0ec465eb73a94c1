/*
 * Builds dialog windows from templates and runs them modally or modelessly. Both routes load a
 * template, from the test table or the program's resources, and pass it to CreateIndirect, which
 * creates the window and its controls, fills lists, and sends WM_INITDIALOG before showing
 * anything. DoModal then pumps messages until m_nModalResult is no longer negative, and destroys
 * the window itself. EndDialog only records the result, so it can be called from inside a handler,
 * even during OnInitDialog.
 */
#include "platform/framework/CDialog.h"

#include <cstdlib>

#include "platform/framework/CWinApp.h"

#include <algorithm>
#include <map>
#include <strings.h>

namespace {

// Holds borrowed pointers: the template and the init list must outlive their registration. init
// may be null, the dialog may not.
struct TestTemplate {
    const DialogTemplate* dialog;
    const std::vector<DialogInitEntry>* init;
};
std::map<UINT, TestTemplate> g_testTemplates;
vel::ModalDialogHook g_modalHook;

// Rounds to nearest, halves away from zero: 7 * 6 / 4 is 10.5 and gives 11, and -7 gives -11. The
// product is formed in long long so it cannot overflow int, and a zero div yields 0.
int MulDivRound(int value, int mul, int div) { return div ? static_cast<int>((static_cast<long long>(value) * mul + (value >= 0 ? div / 2 : -div / 2)) / div) : 0; }

} // namespace

vel::ModalDialogHook vel::SetModalDialogHook(ModalDialogHook hook)
{
    ModalDialogHook old = std::move(g_modalHook);
    g_modalHook = std::move(hook);
    return old;
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
    m_nIDHelp = nIDTemplate;
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDTemplate = static_cast<UINT>(reinterpret_cast<uintptr_t>(lpszTemplateName));
}

void CDialog::SetTemplateForTest(UINT nID, const DialogTemplate* dialog, const std::vector<DialogInitEntry>* init)
{
    if (dialog)
        g_testTemplates[nID] = {dialog, init};
    else
        g_testTemplates.erase(nID);
}

bool CDialog::LoadTemplate(DialogTemplate& dialog, std::vector<DialogInitEntry>& init) const
{
    // A registered test template wins over the resources. Id 0 is excluded because it marks a
    // dialog known only by its name.
    auto found = g_testTemplates.find(m_nIDTemplate);
    if (m_nIDTemplate && found != g_testTemplates.end()) {
        dialog = *found->second.dialog;
        if (found->second.init)
            init = *found->second.init;
        return true;
    }
    LPCTSTR name = m_lpszTemplateName ? m_lpszTemplateName : MAKEINTRESOURCE(m_nIDTemplate);
    if (!LoadDialogTemplate(GetProgramResourceModule(), name, dialog))
        return false;
    LoadDialogInit(GetProgramResourceModule(), name, init);
    return true;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    m_lpszTemplateName = nullptr;
    return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDTemplate = static_cast<UINT>(reinterpret_cast<uintptr_t>(lpszTemplateName));
    else
        m_lpszTemplateName = lpszTemplateName;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    DialogTemplate dialog;
    std::vector<DialogInitEntry> init;
    if (!LoadTemplate(dialog, init))
        return FALSE;
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    return CreateIndirect(dialog, owner, &init);
}

BOOL CDialog::CreateIndirect(const DialogTemplate& dialog, CWnd* pParentWnd, const std::vector<DialogInitEntry>* init)
{
    if (m_hWnd)
        return FALSE;
    m_nModalResult = -1;
    m_hFont = vel::CreateDialogFont(dialog.hasFont ? dialog.faceName.c_str() : "", dialog.hasFont ? dialog.pointSize : 9,
                                    dialog.weight, dialog.italic != 0);
    vel::GetDialogBaseUnits(m_hFont, &m_cxChar, &m_cyChar);
    auto px = [&](int x) { return MulDivRound(x, m_cxChar, 4); };
    auto py = [&](int y) { return MulDivRound(y, m_cyChar, 8); };

    // Visibility is held back until the controls, lists and OnInitDialog are done; the template's
    // own WS_VISIBLE is honoured at the end.
    DWORD style = dialog.style & ~WS_VISIBLE;
    HWND parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    if ((style & WS_CHILD) && !parent)
        return FALSE;
    int x = px(dialog.x), y = py(dialog.y);
    // A popup's template position is relative to its owner's client area, so it is shifted to
    // screen coordinates. Child dialogs are already parent-relative, and DS_ABSALIGN means the
    // position is a screen one.
    if (!(style & WS_CHILD) && parent && !(dialog.style & DS_ABSALIGN)) {
        POINT origin = {0, 0};
        ::ClientToScreen(parent, &origin);
        x += origin.x;
        y += origin.y;
    }
    // Armed for this one creation and cleared right after, even on failure, so the controls
    // created below do not get tied to this object.
    vel::HookNextWindowCreation(&CWnd::WndProc, this);
    HWND h = ::CreateWindowEx(dialog.exStyle, WC_DIALOG, dialog.caption.c_str(), style, x, y, px(dialog.cx), py(dialog.cy),
                              parent, nullptr, nullptr, nullptr);
    vel::HookNextWindowCreation(nullptr, nullptr);
    if (!h)
        return FALSE;
    m_hWnd = h;
    ::SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);

    for (const DialogControlTemplate& c : dialog.controls) {
        std::string cls = c.windowClass.isId ? c.ClassName() : c.windowClass.name;
        // A numeric text names a resource, not words to display, so the control starts blank; icon
        // statics load that id further down.
        std::string text = c.text.isId ? std::string() : c.text.name;
        int height = py(c.cy);
        // A combo box's template height includes its dropped list. With m_cyChar 16, a cy of 60
        // maps to 120 pixels and is cut to py(12) + 4 = 28.
        if (strcasecmp(cls.c_str(), WC_COMBOBOX) == 0)
            height = std::min(height, py(12) + 4);  // the closed box; the list drops below
        HWND item = ::CreateWindowEx(c.exStyle, cls.c_str(), text.c_str(), c.style | WS_CHILD, px(c.x), py(c.y), px(c.cx),
                                     height, h, reinterpret_cast<HMENU>(static_cast<uintptr_t>(c.id & 0xFFFF)), nullptr,
                                     nullptr);
        if (!item)
            continue;
        ::SendMessage(item, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
        bool iconStatic = strcasecmp(cls.c_str(), WC_STATIC) == 0 && (c.style & SS_TYPEMASK) == SS_ICON;
        if (iconStatic && (c.text.isId || !c.text.name.empty())) {
            LPCTSTR name = c.text.isId ? MAKEINTRESOURCE(c.text.id) : c.text.name.c_str();
            if (HICON icon = ::LoadIcon(GetProgramResourceModule(), name))
                ::SendMessage(item, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        }
    }
    if (init) {
        for (const DialogInitEntry& e : *init) {
            HWND item = ::GetDlgItem(h, e.controlId);
            if (!item)
                continue;
            UINT msg = (e.message == WIN16_LB_ADDSTRING) ? LB_ADDSTRING : CB_ADDSTRING;
            ::SendMessage(item, msg, 0, reinterpret_cast<LPARAM>(e.data.c_str()));
        }
    }
    if (!::IsWindow(h))
        return FALSE;
    HWND first = nullptr;
    // Picks the first enabled tab stop among the children, the default focus offered to
    // WM_INITDIALOG.
    for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if ((::GetWindowLong(c, GWL_STYLE) & WS_TABSTOP) && ::IsWindowEnabled(c)) {
            first = c;
            break;
        }
    // Sent after the controls exist and the lists are filled, since OnInitDialog moves member data
    // into them. A nonzero answer lets the focus go to first; a handler that set the focus itself
    // returns FALSE. The handler may also destroy the window, hence the check that follows.
    LRESULT setFocus = ::SendMessage(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
    if (!::IsWindow(h)) {
        m_hWnd = nullptr;
        return FALSE;
    }
    if (setFocus && first)
        ::SetFocus(first);
    if (dialog.style & DS_CENTER)
        CenterWindow();
    if (dialog.style & WS_VISIBLE)
        ::ShowWindow(h, SW_SHOW);
    return TRUE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Goes straight to the virtual OnInitDialog and returns its result, bypassing the message map.
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // When the data exchange fails, the dialog stays open for the user to correct the entry.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Does not destroy the window. In a modal run the posted WM_NULL makes a blocked GetMessage return
// so that the loop sees the result; a modeless dialog is just hidden and its owner must still
// destroy it.
void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (m_bInModal) {
        ::PostMessage(m_hWnd, WM_NULL, 0, 0);  // wakes the modal loop
    } else if (m_hWnd) {
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (!pWndCtrl || !pWndCtrl->m_hWnd)
        return;
    ::SetFocus(pWndCtrl->m_hWnd);
    char cls[16] = {};
    ::GetClassName(pWndCtrl->m_hWnd, cls, sizeof cls);
    // Selects the whole text of an edit control, so typing replaces it.
    if (strcasecmp(cls, WC_EDIT) == 0)
        ::SendMessage(pWndCtrl->m_hWnd, EM_SETSEL, 0, -1);
}

// Converts dialog units to pixels in place, with the base units that CreateIndirect took from the
// dialog's font. With m_cxChar 8, a left of 10 becomes 20.
void CDialog::MapDialogRect(LPRECT r) const
{
    r->left = MulDivRound(r->left, m_cxChar, 4);
    r->right = MulDivRound(r->right, m_cxChar, 4);
    r->top = MulDivRound(r->top, m_cyChar, 8);
    r->bottom = MulDivRound(r->bottom, m_cyChar, 8);
}

INT_PTR CDialog::DoModal()
{
    DialogTemplate dialog;
    std::vector<DialogInitEntry> init;
    if (!LoadTemplate(dialog, init))
        return -1;
    HWND ownerTop = nullptr;
    CWnd* owner = GetSafeOwner(m_pParentWnd, &ownerTop);
    bool ownerDisabled = false;
    // Disables the owner only if it was enabled, and remembers that. A nested dialog thus leaves
    // an owner disabled when an outer modal loop had already disabled it.
    if (ownerTop && ::IsWindowEnabled(ownerTop)) {
        ::EnableWindow(ownerTop, FALSE);
        ownerDisabled = true;
    }
    // Set before creation because OnInitDialog may already call EndDialog. Its result then
    // survives, since CreateIndirect resets m_nModalResult before it sends WM_INITDIALOG, and the
    // loop is skipped.
    m_bInModal = true;
    m_nModalResult = -1;
    dialog.style |= WS_VISIBLE;
    BOOL created = CreateIndirect(dialog, owner, &init);
    if (created && m_hWnd && m_nModalResult < 0) {
        ::ShowWindow(m_hWnd, SW_SHOW);
        // Test hook for tests that run a whole program as a process: with
        // VEL_TEST_MODAL_ANSWER=<id> in its environment, every modal dialog
        // has that button pressed as soon as it is shown.
        if (const char* answer = std::getenv("VEL_TEST_MODAL_ANSWER"))
            ::PostMessage(m_hWnd, WM_COMMAND, static_cast<WPARAM>(MAKELONG(std::atoi(answer), BN_CLICKED)), 0);
        // A test's hook runs from inside the loop, once.
        bool hookPending = static_cast<bool>(g_modalHook);
        // Gives GetMessage something to return, so the hook runs even when no other message
        // arrives.
        if (hookPending)
            ::PostMessage(m_hWnd, WM_NULL, 0, 0);
        // The dialog's own loop; a quit ends it and stays set for the
        // loops around it.
        while (m_nModalResult < 0 && m_hWnd && ::IsWindow(m_hWnd)) {
            MSG msg;
            if (!::GetMessage(&msg, nullptr, 0, 0))
                break;
            if (!vel::RunPreTranslate(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
            // Checked again because the message just dispatched may have ended or destroyed the
            // dialog.
            if (hookPending && m_nModalResult < 0 && ::IsWindow(m_hWnd)) {
                hookPending = false;
                // A copy: the hook may install another one for the dialogs
                // it opens.
                vel::ModalDialogHook hook = g_modalHook;
                if (hook)
                    hook(m_nIDTemplate, this);
            }
        }
    }
    m_bInModal = false;
    // The owner is enabled before the dialog is destroyed; otherwise Windows could not hand
    // activation back to it and would pick another window.
    if (ownerDisabled)
        ::EnableWindow(ownerTop, TRUE);
    if (m_hWnd)
        DestroyWindow();
    // A quit leaves m_nModalResult at -1, so the caller sees the same value as for a failed
    // creation.
    return created ? m_nModalResult : -1;
}
