/*
 * Drives modal dialogs from code while DoModal is still blocking its caller. A hook receives the
 * id and object of each dialog that comes up and types or clicks as a user would. WM_COMMAND makes
 * CCommandWnd open COuterDialog inside its handler, and a button there opens a second dialog, so
 * two modal loops nest. The dialogs live on the handlers' stacks, so the results are copied out
 * into CCommandWnd for the test to read. Both templates have to be registered before a dialog is
 * opened.
 */
#include "platform/framework/CDialog.h"
#include "platform/framework/DataExchange.h"
#include "support/DialogTemplateTest.h"

#include <string>
#include <vector>

namespace {

enum { IDD_OUTER = 9101, IDD_INNER = 9102, IDC_NAME = 1001, IDC_SHOW = 1002, IDC_MORE = 1003, ID_OPEN = 500 };

DialogTemplate OuterTemplate()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME;
    t.cx = 160, t.cy = 70;
    t.caption = "素材の名前";
    t.hasFont = true;
    t.pointSize = 9;
    t.faceName = "ＭＳ Ｐゴシック";
    t.controls = {
        Control(DLGCLASS_EDIT, "", IDC_NAME, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 100, 12),
        Control(DLGCLASS_BUTTON, "表示する", IDC_SHOW, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 24, 60, 10),
        Control(DLGCLASS_BUTTON, "詳細...", IDC_MORE, BS_PUSHBUTTON | WS_TABSTOP, 7, 50, 40, 14),
        Control(DLGCLASS_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 60, 50, 40, 14),
        Control(DLGCLASS_BUTTON, "ｷｬﾝｾﾙ", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 110, 50, 40, 14),
    };
    return t;
}

DialogTemplate InnerTemplate()
{
    DialogTemplate t = OuterTemplate();
    t.caption = "詳細";
    // Drops the first three controls, the edit, the check box and the details button, and leaves
    // OK and cancel. It relies on the order in OuterTemplate.
    t.controls.erase(t.controls.begin(), t.controls.begin() + 3);
    return t;
}

class COuterDialog : public CDialog {
public:
    explicit COuterDialog(CWnd* parent) : CDialog(IDD_OUTER, parent) {}
    CString m_name;
    int m_show = 0;
    INT_PTR m_innerResult = 0;
    // One function serves both directions: members to controls when the dialog opens, controls to
    // members when OK closes it.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_name);
        DDX_Check(pDX, IDC_SHOW, m_show);
    }
    void OnMore()
    {
        CDialog inner(IDD_INNER, this);
        m_innerResult = inner.DoModal();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COuterDialog, CDialog)
    ON_BN_CLICKED(IDC_MORE, OnMore)
END_MESSAGE_MAP()

// A window whose command opens the dialog inside its own handler.
class CCommandWnd : public CWnd {
public:
    INT_PTR m_result = 0;
    CString m_name;
    int m_show = 0;
    INT_PTR m_innerResult = 0;
    void OnOpen()
    {
        COuterDialog dialog(this);
        m_result = dialog.DoModal();
        // Has to be copied here, because dialog is destroyed when the handler returns.
        m_name = dialog.m_name;
        m_show = dialog.m_show;
        m_innerResult = dialog.m_innerResult;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandWnd, CWnd)
    ON_COMMAND(ID_OPEN, OnOpen)
END_MESSAGE_MAP()

class ModalHookTest : public DialogTemplateTest {
protected:
    ModalHookTest() : DialogTemplateTest(IDD_OUTER, OuterTemplate) {}
    void SetUp() override
    {
        DialogTemplateTest::SetUp();
        // A skip in the base class returns only from its own SetUp, so it must be tested again
        // here.
        if (IsSkipped())
            return;
        m_inner = InnerTemplate();
        // The address of a member is passed, so the template lasts for the whole test, until
        // TearDown withdraws it.
        CDialog::SetTemplateForTest(IDD_INNER, &m_inner);
    }
    void TearDown() override
    {
        // The hook's lambda refers to a local variable of the test body, which is gone by now, so
        // it must not stay set for a later dialog.
        vel::SetModalDialogHook(nullptr);
        CDialog::SetTemplateForTest(IDD_INNER, nullptr);
        DialogTemplateTest::TearDown();
    }
    DialogTemplate m_inner;
};

TEST_F(ModalHookTest, DrivesDialogsThatACommandOpensInsideItsHandler)
{
    CCommandWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "VelTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    std::vector<UINT> seen;
    vel::SetModalDialogHook([&](UINT id, CDialog* dialog) {
        seen.push_back(id);
        ASSERT_TRUE(::IsWindowVisible(dialog->m_hWnd)) << "the dialog is up when the hook runs";
        if (id == IDD_INNER) {
            vel::ClickControl(::GetDlgItem(dialog->m_hWnd, IDCANCEL));
            // Leaves early because the inner dialog has none of the controls used below.
            return;
        }
        vel::TypeText(::GetDlgItem(dialog->m_hWnd, IDC_NAME), "背景画像");
        vel::ClickControl(::GetDlgItem(dialog->m_hWnd, IDC_SHOW));
        // A dialog that this one opens runs the hook too, from inside its
        // own loop nested in this one.
        vel::ClickControl(::GetDlgItem(dialog->m_hWnd, IDC_MORE));
        // Comes last because OK closes the dialog and stores the typed text and the check mark.
        vel::ClickControl(::GetDlgItem(dialog->m_hWnd, IDOK));
    });
    // SendMessage returns only after OnOpen has, and so after both dialogs have ended; the results
    // can be read at once.
    wnd.SendMessage(WM_COMMAND, ID_OPEN, 0);
    EXPECT_EQ(seen, (std::vector<UINT>{IDD_OUTER, IDD_INNER}));
    EXPECT_EQ(wnd.m_result, IDOK);
    EXPECT_EQ(wnd.m_innerResult, IDCANCEL);
    EXPECT_STREQ(wnd.m_name, "背景画像");
    EXPECT_EQ(wnd.m_show, 1);
    EXPECT_TRUE(wnd.IsWindowEnabled()) << "the owner is given back";

    // A hook that leaves the dialog alone: the dialog goes on until its user
    // ends it.
    seen.clear();
    vel::SetModalDialogHook([&](UINT id, CDialog* dialog) {
        seen.push_back(id);
        // Posted and not sent, so the hook returns with the dialog still open and the dialog's own
        // loop then meets the cancel.
        dialog->PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    wnd.SendMessage(WM_COMMAND, ID_OPEN, 0);
    EXPECT_EQ(seen, (std::vector<UINT>{IDD_OUTER}));
    EXPECT_EQ(wnd.m_result, IDCANCEL);
    wnd.DestroyWindow();
}

} // namespace
