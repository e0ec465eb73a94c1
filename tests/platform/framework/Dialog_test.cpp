/*
 * Tests the dialog class from template to result: creating the controls, moving data between
 * members and controls, and running the modal loop. CSampleDialog links its members to the
 * controls in DoDataExchange, which OnInitDialog uses to fill the fields and UpdateData(TRUE) or
 * the OK button uses to read and validate them. Modal tests post a message from OnInitDialog, so
 * that the simulated click or key press happens once the loop is running. Prompts for refused
 * input go to ScriptedMessageBoxes, where they are counted and compared.
 */
#include "platform/framework/CDialog.h"
#include "platform/framework/DataExchange.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/DialogTemplateTest.h"

#include <cstring>

namespace {

enum { IDC_NAME = 1001, IDC_SHOW = 1002, IDC_RADIO_A = 1003, IDC_RADIO_B = 1004, IDC_KIND = 1005,
       IDC_RATE = 1006, IDC_BAR = 1007, IDC_COUNT = 1008, IDC_DONE = 1010, IDD_SAMPLE = 9001 };

// A sample dialog with Japanese texts and one control of each common kind.
DialogTemplate SampleTemplate()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
    t.cx = 200, t.cy = 130;
    t.caption = "再生プロパティ";
    t.hasFont = true;
    t.pointSize = 9;
    t.faceName = "ＭＳ Ｐゴシック";
    // The order matters for the radio buttons: WS_GROUP on the first one opens their group and
    // WS_GROUP on the combo box closes it. That leaves exactly two members, numbered 0 and 1 by
    // DDX_Radio.
    t.controls = {
        Control(DLGCLASS_STATIC, "名前", static_cast<DWORD>(-1) & 0xFFFF, SS_LEFT, 7, 9, 30, 8),
        Control(DLGCLASS_EDIT, "", IDC_NAME, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 40, 7, 80, 12),
        Control(DLGCLASS_EDIT, "", IDC_COUNT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 130, 7, 60, 12),
        Control(DLGCLASS_BUTTON, "表示する", IDC_SHOW, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 25, 60, 10),
        Control(DLGCLASS_BUTTON, "自動", IDC_RADIO_A, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 40, 40, 10),
        Control(DLGCLASS_BUTTON, "手動", IDC_RADIO_B, BS_AUTORADIOBUTTON, 50, 40, 40, 10),
        Control(DLGCLASS_COMBOBOX, "", IDC_KIND, CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP, 7, 55, 80, 60),
        Control(TRACKBAR_CLASS, "", IDC_RATE, TBS_AUTOTICKS, 7, 75, 100, 15),
        Control(PROGRESS_CLASS, "", IDC_BAR, PBS_SMOOTH, 7, 95, 100, 10),
        Control(DLGCLASS_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 110, 50, 14),
        Control(DLGCLASS_BUTTON, "ｷｬﾝｾﾙ", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 145, 110, 50, 14),
        Control(DLGCLASS_BUTTON, "完了", IDC_DONE, BS_PUSHBUTTON | WS_TABSTOP, 30, 110, 50, 14),
    };
    return t;
}

// Strings for the combo box, which the template itself cannot hold. They are added in this order,
// so index 0 is "画像" and index 1 is "動画".
std::vector<DialogInitEntry> SampleInit()
{
    return {{IDC_KIND, WIN16_CB_ADDSTRING, "画像"}, {IDC_KIND, WIN16_CB_ADDSTRING, "動画"}};
}

CString Text(HWND h)
{
    // Holds up to 255 bytes and the NUL; a longer window text would be cut.
    char buffer[256] = {};
    GetWindowText(h, buffer, sizeof buffer);
    return buffer;
}

class CSampleDialog : public CDialog {
public:
    CSampleDialog(CWnd* parent = nullptr) : CDialog(IDD_SAMPLE, parent) {}
    CString m_name;
    // Lies within the 1 to 100 that DoDataExchange accepts, so a test that does not care about
    // this field can end the dialog with OK.
    int m_count = 5;
    int m_show = 0;
    int m_radio = 0;
    int m_kind = 0;
    int m_rate = 0;
    int m_doneClicks = 0;
    // Starts as TRUE, so finding FALSE proves that OnDone ran while the owner was disabled.
    BOOL m_ownerEnabledInside = TRUE;
    HWND m_owner = nullptr;

    // Runs in both directions. Each DDV check stands directly behind the DDX line of its control,
    // because a refusal puts the focus on the control exchanged last. The name is checked before
    // the count, so a bad name is reported first.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_name);
        DDV_MaxChars(pDX, m_name, 8);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDV_MinMaxInt(pDX, m_count, 1, 100);
        DDX_Check(pDX, IDC_SHOW, m_show);
        DDX_Radio(pDX, IDC_RADIO_A, m_radio);
        DDX_CBIndex(pDX, IDC_KIND, m_kind);
        DDX_Slider(pDX, IDC_RATE, m_rate);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The range comes after the base call, which has by then transferred m_rate once. MAKELONG
        // packs the lower bound 0 into the low word and the upper bound 50 into the high word.
        SendDlgItemMessage(IDC_RATE, TBM_SETRANGE, TRUE, MAKELONG(0, 50));
        return TRUE;
    }
    void OnDone()
    {
        ++m_doneClicks;
        // Read before EndDialog, while the dialog is still modal and its owner should be disabled.
        // Without an owner the value stays TRUE.
        m_ownerEnabledInside = m_owner ? ::IsWindowEnabled(m_owner) : TRUE;
        EndDialog(IDC_DONE);
    }
    // Lets a test press the button with a posted message, so that the click takes the same way
    // through the control and the message map as a user's.
    LRESULT OnPress(WPARAM, LPARAM)
    {
        vel::ClickControl(::GetDlgItem(m_hWnd, IDC_DONE));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSampleDialog, CDialog)
    ON_BN_CLICKED(IDC_DONE, OnDone)
    ON_MESSAGE(WM_APP + 1, OnPress)
END_MESSAGE_MAP()

class DialogTest : public DialogTemplateTest {
protected:
    DialogTest() : DialogTemplateTest(IDD_SAMPLE, SampleTemplate, SampleInit) {}
};

TEST_F(DialogTest, TemplateGivesControlsWithIdsCaptionsAndInitialData)
{
    CSampleDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    EXPECT_EQ(Text(dlg.m_hWnd), CString("再生プロパティ"));
    struct { int id; const char* cls; const char* text; } expected[] = {
        {IDC_SHOW, "Button", "表示する"}, {IDC_RADIO_A, "Button", "自動"}, {IDOK, "Button", "OK"},
        {IDCANCEL, "Button", "ｷｬﾝｾﾙ"}, {IDC_NAME, "Edit", ""}, {IDC_KIND, "ComboBox", ""},
        {IDC_RATE, TRACKBAR_CLASS, ""}, {IDC_BAR, PROGRESS_CLASS, ""},
    };
    for (const auto& e : expected) {
        HWND item = ::GetDlgItem(dlg.m_hWnd, e.id);
        ASSERT_TRUE(item) << e.id;
        char cls[64] = {};
        GetClassName(item, cls, sizeof cls);
        EXPECT_STREQ(cls, e.cls) << e.id;
        // Controls listed with an empty text are checked for class and id only.
        if (e.text[0]) {
            EXPECT_EQ(Text(item), CString(e.text)) << e.id;
        }
        EXPECT_EQ(GetDlgCtrlID(item), e.id);
    }
    HWND kind = ::GetDlgItem(dlg.m_hWnd, IDC_KIND);
    ASSERT_EQ(SendMessage(kind, CB_GETCOUNT, 0, 0), 2);
    char item[32] = {};
    SendMessage(kind, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, "動画");
    // Dialog units follow the font: the OK button is 50 units wide.
    RECT ok;
    GetClientRect(::GetDlgItem(dlg.m_hWnd, IDOK), &ok);
    // A rectangle from the origin, so its right edge is the width once the units are mapped to
    // pixels. The client width of the button must equal it, and it must exceed 50, or no scaling
    // took place.
    RECT unit = {0, 0, 50, 14};
    dlg.MapDialogRect(&unit);
    EXPECT_EQ(ok.right, unit.right);
    EXPECT_GT(unit.right, 50);

    dlg.ShowWindow(SW_SHOW);
    vel::ProcessPendingEvents();
    EXPECT_TRUE(vel::SaveWindowImage(dlg.m_hWnd, "/tmp/velmoria_sample_dialog.png"));
    dlg.DestroyWindow();
    // Destroying the dialog destroys its child windows too, so the old combo box handle is no
    // longer a window.
    EXPECT_FALSE(IsWindow(kind));
}

TEST_F(DialogTest, DataExchangeRoundTripsAndRefusesWithPrompts)
{
    ScriptedMessageBoxes boxes;
    CSampleDialog dlg;
    dlg.m_name = "素材";
    dlg.m_count = 42;
    dlg.m_show = 1;
    dlg.m_radio = 1;
    dlg.m_kind = 1;
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));  // OnInitDialog puts the members into the controls
    // Set after Create, so UpdateData(FALSE) is what brings 30 to the slider, whose range is 0 to
    // 50 by now.
    dlg.m_rate = 30;
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(Text(::GetDlgItem(dlg.m_hWnd, IDC_NAME)), CString("素材"));
    EXPECT_EQ(Text(::GetDlgItem(dlg.m_hWnd, IDC_COUNT)), CString("42"));
    EXPECT_EQ(IsDlgButtonChecked(dlg.m_hWnd, IDC_SHOW), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg.m_hWnd, IDC_RADIO_B), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg.m_hWnd, IDC_RADIO_A), 0u);

    // The user changes the fields; the radio group follows WS_GROUP.
    vel::TypeText(::GetDlgItem(dlg.m_hWnd, IDC_COUNT), " 7 ");
    vel::ClickControl(::GetDlgItem(dlg.m_hWnd, IDC_RADIO_A));
    vel::ClickControl(::GetDlgItem(dlg.m_hWnd, IDC_SHOW));
    SendDlgItemMessage(dlg.m_hWnd, IDC_KIND, CB_SETCURSEL, 0, 0);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_count, 7);
    EXPECT_EQ(dlg.m_radio, 0);
    EXPECT_EQ(dlg.m_show, 0);
    EXPECT_EQ(dlg.m_kind, 0);
    // Nobody moved the slider, so 30 comes back unchanged from the control.
    EXPECT_EQ(dlg.m_rate, 30);
    EXPECT_TRUE(boxes.Shown().empty());

    // 0 is a number but out of range, so it gets the range prompt. "12x", an empty field and
    // 99999999999, which is larger than an int can hold, do not count as integers and get the
    // other one. Name length is measured in bytes, two for each of these characters.
    struct { const char* name; const char* count; const char* prompt; int focus; } refused[] = {
        {"a", "0", "1 から 100 までの整数を入力してください。", IDC_COUNT},
        {"a", "12x", "整数を入力してください。", IDC_COUNT},
        {"a", "", "整数を入力してください。", IDC_COUNT},
        {"a", "99999999999", "整数を入力してください。", IDC_COUNT},
        {"素材素材素材", "5", "8 文字以下で入力してください。", IDC_NAME},  // 12 bytes
    };
    for (const auto& r : refused) {
        size_t before = boxes.Shown().size();
        SetDlgItemText(dlg.m_hWnd, IDC_NAME, r.name);
        SetDlgItemText(dlg.m_hWnd, IDC_COUNT, r.count);
        // 55 would pass the range check, so a refusal has to come from the text in the field and
        // not from a value left in the member.
        dlg.m_count = 55;
        EXPECT_FALSE(dlg.UpdateData(TRUE)) << r.count;
        // Exactly one more prompt for each case: a refused field must not be followed by further
        // complaints.
        ASSERT_EQ(boxes.Shown().size(), before + 1) << r.count;
        EXPECT_EQ(boxes.Shown().back().text, CString(r.prompt)) << r.count;
        EXPECT_EQ(GetFocus(), ::GetDlgItem(dlg.m_hWnd, r.focus)) << r.count;
    }
    dlg.DestroyWindow();
}

TEST_F(DialogTest, ModalDialogEndsWithTheButtonIdAndFreesItsOwner)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "VelTestFrame", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    // The press arrives through the queue once the modal loop runs.
    class Modal : public CSampleDialog {
    public:
        using CSampleDialog::CSampleDialog;
        // Posting instead of clicking here lets the dialog finish its set-up first; the message
        // waits in the queue until the modal loop fetches it and OnPress clicks the button.
        BOOL OnInitDialog() override
        {
            CSampleDialog::OnInitDialog();
            PostMessage(WM_APP + 1);
            return TRUE;
        }
    } modal(&owner);
    // OnDone needs the handle to look at the owner from inside the loop.
    modal.m_owner = owner.m_hWnd;
    EXPECT_EQ(modal.DoModal(), IDC_DONE);
    EXPECT_EQ(modal.m_doneClicks, 1);
    EXPECT_FALSE(modal.m_ownerEnabledInside);
    // The owner must take input again after the dialog has ended, and the dialog object must have
    // let go of its window.
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(modal.m_hWnd, nullptr);

    // Enter is the default button (OK): the dialog validates and ends.
    class EnterModal : public CSampleDialog {
    public:
        using CSampleDialog::CSampleDialog;
        BOOL OnInitDialog() override
        {
            CSampleDialog::OnInitDialog();
            PostMessage(WM_COMMAND, IDOK, 0);
            return TRUE;
        }
    } enter(&owner);
    // The defaults, an empty name and a count of 5, satisfy both checks, so OK is not refused.
    EXPECT_EQ(enter.DoModal(), IDOK);
    owner.DestroyWindow();
}

// A dialog that, once its loop runs, has the user press keys in its name field.
class CKeyedDialog : public CSampleDialog {
public:
    explicit CKeyedDialog(std::vector<int> keys) : m_keys(std::move(keys)) {}
    std::vector<int> m_keys;
    BOOL OnInitDialog() override
    {
        CSampleDialog::OnInitDialog();
        // A number of its own, since WM_APP + 1 is already handled by the message map of the base
        // class.
        PostMessage(WM_APP + 2);
        return TRUE;
    }
    LRESULT OnKeys(WPARAM, LPARAM)
    {
        // An earlier key may have ended the dialog, so the window is checked again before each
        // press.
        for (int vk : m_keys)
            if (m_hWnd)
                vel::PressKeyForTest(::GetDlgItem(m_hWnd, IDC_NAME), vk);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKeyedDialog, CSampleDialog)
    ON_MESSAGE(WM_APP + 2, OnKeys)
END_MESSAGE_MAP()

TEST_F(DialogTest, EnterAndEscapeEndTheModalDialogThroughItsButtons)
{
    ScriptedMessageBoxes boxes;
    CKeyedDialog escape({VK_ESCAPE});
    EXPECT_EQ(escape.DoModal(), IDCANCEL);
    CKeyedDialog enter({'X', VK_RETURN});
    EXPECT_EQ(enter.DoModal(), IDOK);  // the default button validates and ends
    // The key is pressed without Shift, so it arrives as a small letter, and Enter copies it to
    // the member through the validation.
    EXPECT_EQ(enter.m_name, CString("x"));
    // An invalid field keeps the dialog open at Enter; Escape still leaves.
    CKeyedDialog refused({VK_RETURN, VK_ESCAPE});
    // 500 goes into the field without a complaint, since the range is enforced when data is read
    // back. Enter then reads 500, shows the prompt and keeps the dialog open; Escape leaves
    // without validating, so there is just one prompt in all.
    refused.m_count = 500;
    EXPECT_EQ(refused.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, CString("1 から 100 までの整数を入力してください。"));
}

TEST_F(DialogTest, QuitPostedBeforeTheModalLoopEndsItAtOnce)
{
    CSampleDialog dlg;
    // The quit is already waiting when DoModal starts, so the loop ends with -1 and not with a
    // button id. The dialog must not swallow the request: the exit code 4 is still there
    // afterwards for the program's main loop.
    PostQuitMessage(4);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_TRUE(vel::IsQuitPosted());
    EXPECT_EQ(vel::GetQuitCode(), 4);
    MSG msg;
    // GetMessage returns zero for WM_QUIT, which is how an outer loop learns that it has to end.
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

} // namespace
