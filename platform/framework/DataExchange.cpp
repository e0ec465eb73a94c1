/*
 * Moves values between a dialog's controls and the caller's variables: m_bSaveAndValidate TRUE
 * reads the controls, FALSE fills them. The transfers look up their control through PrepareCtrl or
 * PrepareEditCtrl, which record it in the CDataExchange. The range and length checks rely on that
 * record, so a check has to follow the transfer of its own field directly. A refused value goes
 * through Prompt to Fail, which throws: fields handled earlier are already stored by then, and
 * later ones are not reached.
 */
#include "platform/framework/DataExchange.h"

#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CWnd.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vel_prompt {
const char* const ParseInt = "整数を入力してください。";
const char* const ParseUInt = "正の整数を入力してください。";
const char* const ParseReal = "数値を入力してください。";
// RangeFail fills both markers through Format: limits 1 and 100 put "1" in place of %1 and "100"
// in place of %2.
const char* const ParseIntRange = "%1 から %2 までの整数を入力してください。";
const char* const ParseRealRange = "%1 から %2 までの数字を入力してください。";
const char* const ParseStringSize = "%1 文字以下で入力してください。";
const char* const ParseByte = "0 から 255 までの整数を入力してください。";
const char* const ParseRadio = "ボタンを選択してください。";

// Only %1 and %2 are markers; another percent sign is copied as it stands, and a null argument
// inserts nothing. Scanning byte by byte is sound for code page 932, since '%' (0x25) lies below
// the range of its trail bytes.
CString Format(const char* pattern, const char* a1, const char* a2)
{
    CString out;
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
            const char* arg = p[1] == '1' ? a1 : a2;
            out += arg ? arg : "";
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}
} // namespace vel_prompt

namespace {

// Does not return, because Fail throws. The box comes first, so the focus moves to the field after
// the user has closed it.
void Prompt(CDataExchange* pDX, const CString& text)
{
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

CString ControlText(HWND h)
{
    CString s;
    // The length excludes the terminator, hence n + 1 for the copy. ReleaseBuffer then sets the
    // string's length from the terminator, as the reported length may be larger than the text
    // really copied.
    int n = ::GetWindowTextLength(h);
    ::GetWindowText(h, s.GetBufferSetLength(n), n + 1);
    s.ReleaseBuffer();
    return s;
}

// Whole text as a signed or unsigned number, blanks around it allowed.
bool ParseSigned(const char* text, long long& out)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (!*text)
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // refuse a good number.
    errno = 0;
    out = std::strtoll(text, &end, 10);
    if (errno || end == text)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    // Anything left after the blanks refuses the text: "12 " gives 12, "12a" fails.
    return *end == 0;
}

bool ParseUnsigned(const char* text, unsigned long long& out)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    // strtoull accepts a minus sign and wraps the result ("-1" would become the largest value), so
    // the sign is refused beforehand.
    if (!*text || *text == '-')
        return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text, &end, 10);
    if (errno || end == text)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    return *end == 0;
}

bool ParseDouble(const char* text, double& out)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (!*text)
        return false;
    char* end = nullptr;
    out = std::strtod(text, &end);
    if (end == text)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    return *end == 0;
}

// Parses in long long and compares with the limits of T before narrowing: 40000 for a short is
// refused instead of turning into -25536. Prompt throws, so a refused text leaves value unchanged.
template <typename T>
void TextSigned(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        if (!ParseSigned(ControlText(h), v) || v < lo || v > hi)
            Prompt(pDX, vel_prompt::ParseInt);
        value = static_cast<T>(v);
    } else {
        CString s;
        s.Format("%lld", static_cast<long long>(value));
        ::SetWindowText(h, s);
    }
}

// The unsigned counterpart of TextSigned. The caller passes the upper limit and the prompt, so
// that a BYTE field can name its own range; 256 is refused there rather than stored as 0.
template <typename T>
void TextUnsigned(CDataExchange* pDX, int nIDC, T& value, unsigned long long hi, const char* prompt)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        unsigned long long v = 0;
        if (!ParseUnsigned(ControlText(h), v) || v > hi)
            Prompt(pDX, prompt);
        value = static_cast<T>(v);
    } else {
        CString s;
        s.Format("%llu", static_cast<unsigned long long>(value));
        ::SetWindowText(h, s);
    }
}

// fmt must suit T exactly, because the limits go through the variadic snprintf: "%ld" for long,
// "%u" for UINT.
template <typename T>
void RangeFail(CDataExchange* pDX, T minVal, T maxVal, const char* fmt, const char* pattern)
{
    char a[64], b[64];
    std::snprintf(a, sizeof a, fmt, minVal);
    std::snprintf(b, sizeof b, fmt, maxVal);
    Prompt(pDX, vel_prompt::Format(pattern, a, b));
}

} // namespace

// Remembers the control for Fail and DDV_MaxChars. The edit flag is cleared here so that one left
// by an earlier field does not carry over.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    // Must come after PrepareCtrl, which resets the flag.
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail()
{
    // The focus moves only when saving and when a control was found; the exception is thrown in
    // either case.
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        // The range 0 to -1 selects the whole text, so typing replaces the refused entry.
        if (m_bEditLastControl)
            ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = ControlText(h);
    else
        ::SetWindowText(h, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { TextSigned(pDX, nIDC, value, INT_MIN, INT_MAX); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { TextSigned(pDX, nIDC, value, LONG_MIN, LONG_MAX); }
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) { TextSigned(pDX, nIDC, value, SHRT_MIN, SHRT_MAX); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { TextUnsigned(pDX, nIDC, value, UINT_MAX, vel_prompt::ParseUInt); }
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) { TextUnsigned(pDX, nIDC, value, 255, vel_prompt::ParseByte); }

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        if (!ParseDouble(ControlText(h), v))
            Prompt(pDX, vel_prompt::ParseReal);
        value = v;
    } else {
        CString s;
        // DBL_DIG (15) digits show 0.1 as "0.1" and not as 0.10000000000000001. A value that needs
        // more digits comes back rounded at the next save.
        s.Format("%.*g", DBL_DIG, value);
        ::SetWindowText(h, s);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    // Widened up front because the load branch prints d; when saving, ParseDouble overwrites it.
    double d = value;
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // The limits are tested while the number is still a double, since converting one beyond
        // the range of float is undefined: 1e39 is refused.
        if (!ParseDouble(ControlText(h), d) || d > FLT_MAX || d < -FLT_MAX)
            Prompt(pDX, vel_prompt::ParseReal);
        value = static_cast<float>(d);
    } else {
        CString s;
        s.Format("%.*g", FLT_DIG, d);
        ::SetWindowText(h, s);
    }
}

// The states are 0 (clear), 1 (checked) and 2 (indeterminate); a member outside them is shown as
// clear.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value < 0 || value > 2 ? 0 : value), 0);
}

// nIDC must be the first button of the group. value is the zero-based position among its radio
// buttons, or -1 when none is checked; loading -1 clears them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = -1;
    // The group: this button and the following ones up to the next WS_GROUP.
    int index = 0;
    for (HWND b = h; b; b = ::GetWindow(b, GW_HWNDNEXT)) {
        // The first button usually carries WS_GROUP itself, so it is exempt from the test that
        // ends the group.
        if (b != h && (::GetWindowLong(b, GWL_STYLE) & WS_GROUP))
            break;
        char cls[16] = {};
        ::GetClassName(b, cls, sizeof cls);
        DWORD type = static_cast<DWORD>(::GetWindowLong(b, GWL_STYLE)) & BS_TYPEMASK;
        // Other controls inside the group are passed over without advancing index: with radio,
        // label, radio, the second radio button is 1.
        if (std::string(cls) != WC_BUTTON || (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON))
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessage(b, BM_GETCHECK, 0, 0))
                value = index;
        } else {
            ::SendMessage(b, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

// No selection is -1 in both directions: CB_GETCURSEL returns it, and setting it clears the
// selection.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
    else
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = ControlText(h);
        int sel = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
        // When the control reports no text although an item is selected, the text is taken from
        // the list.
        if (value.IsEmpty() && sel >= 0) {
            int n = static_cast<int>(::SendMessage(h, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0));
            ::SendMessage(h, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(value.GetBufferSetLength(n)));
            value.ReleaseBuffer();
        }
    } else if (::SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value))) == CB_ERR) {
        ::SetWindowText(h, value);
    }
}

// As with the combo box, -1 stands for no selection.
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
    else
        ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The trackbar keeps positions within its range, so the range has to be set before the value is
// loaded.
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(h, TBM_GETPOS, 0, 0));
    else
        ::SendMessage(h, TBM_SETPOS, TRUE, value);
}

// Attaches the object once: later exchanges, in either direction, find m_hWnd set and return
// without recording the control.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h || !rControl.SubclassWindow(h))
        AfxThrowNotSupportedException();
}

// Acts only when saving. The transfer has stored the value by then, so a refusal here leaves the
// out-of-range number in the member.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        RangeFail(pDX, minVal, maxVal, "%d", vel_prompt::ParseIntRange);
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        RangeFail(pDX, minVal, maxVal, "%ld", vel_prompt::ParseIntRange);
}

void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal)
{
    DDV_MinMaxInt(pDX, value, minVal, maxVal);
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        RangeFail(pDX, minVal, maxVal, "%u", vel_prompt::ParseIntRange);
}


void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
    DDV_MinMaxUInt(pDX, value, minVal, maxVal);
}

void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        RangeFail(pDX, minVal, maxVal, "%g", vel_prompt::ParseRealRange);
}

// Value and limits are widened alike, so a value equal to a limit still passes.
void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal)
{
    DDV_MinMaxDouble(pDX, value, minVal, maxVal);
}

// When loading, limits what can be typed into the control prepared last; when saving, checks the
// length itself, because EM_LIMITTEXT does not shorten text set by the program.
void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars)
{
    if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
        char n[32];
        std::snprintf(n, sizeof n, "%d", nChars);
        Prompt(pDX, vel_prompt::Format(vel_prompt::ParseStringSize, n));
    } else if (!pDX->m_bSaveAndValidate && pDX->m_hWndLastControl) {
        ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
    }
}
