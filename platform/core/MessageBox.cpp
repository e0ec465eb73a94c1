/*
 * Sends message boxes to one replaceable callback. MessageBoxA and both AfxMessageBox forms pack
 * their arguments into a MessageBoxCall for ShowBox, which calls the sink or, without one, prints
 * the text and returns the default button's answer. A single mutex guards both the sink and the
 * caption.
 */
#include "platform/core/MessageBox.h"

#include "platform/core/Cp932.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

std::mutex g_boxMutex;
vel::MessageBoxSink g_sink;
CString g_caption;

int ShowBox(const vel::MessageBoxCall& call)
{
    // The sink is copied under the lock and called after it is released. The mutex is not
    // recursive, so a sink that shows another box or installs a new sink would otherwise deadlock.
    vel::MessageBoxSink sink;
    {
        std::lock_guard<std::mutex> lock(g_boxMutex);
        sink = g_sink;
    }
    if (sink)
        return sink(call);
    // No window layer: the text goes to standard error in the host's UTF-8
    // (as bytes when it is not code page 932).
    std::string line = std::string("[") + call.caption.GetString() + "] " + call.text.GetString(), utf8;
    if (!vel::Cp932ToUtf8(line, utf8))
        utf8 = line;
    std::fprintf(stderr, "%s\n", utf8.c_str());
    return vel::DefaultMessageBoxAnswer(call.type);
}

} // namespace

namespace vel {

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink)
{
    std::lock_guard<std::mutex> lock(g_boxMutex);
    MessageBoxSink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

void SetMessageBoxCaption(LPCTSTR lpszCaption)
{
    std::lock_guard<std::mutex> lock(g_boxMutex);
    g_caption = lpszCaption;
}

CString GetMessageBoxCaption()
{
    std::lock_guard<std::mutex> lock(g_boxMutex);
    return g_caption;
}

int DefaultMessageBoxAnswer(UINT uType)
{
    // Rows follow the button value of the type, and short rows repeat their last answer so that
    // each of the three default positions yields one. MB_YESNO | MB_DEFBUTTON2 is 0x104: row 4,
    // column 1, IDNO.
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},              // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},      // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},    // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},         // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},             // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL},   // MB_RETRYCANCEL
    };
    UINT kind = uType & MB_TYPEMASK;
    // Button values beyond the table are answered as MB_OK.
    if (kind > 5)
        kind = 0;
    UINT def = (uType & MB_DEFMASK) >> 8;
    if (def > 2)
        def = 0;
    return buttons[kind][def];
}

} // namespace vel

int MessageBoxA(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType)
{
    vel::MessageBoxCall call{hWnd, CString(lpText), CString(lpCaption ? lpCaption : "エラー"), uType};
    return ShowBox(call);
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    vel::MessageBoxCall call{nullptr, CString(lpszText), vel::GetMessageBoxCaption(), nType};
    return ShowBox(call);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT)
{
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text, nType);
}
