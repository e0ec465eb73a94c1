// The message-box sink that shows a real box to the user.
#include "platform/window/WindowInternal.h"

#include "platform/core/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vel {

namespace {

// Index of the button to press, in the order the box adds them; -1 leaves the box to the user.
int g_autoPress = -1;
std::string g_lastText, g_lastCaption;

int ShowQtBox(const MessageBoxCall& call)
{
    // Without a Qt application no box can be shown, so the default answer is given.
    if (!win::HaveApplication())
        return DefaultMessageBoxAnswer(call.type);
    QWidget* parent = nullptr;
    // The box belongs to the top-level window around the caller's. An unknown or null handle gives
    // a box without a parent.
    if (win::Window* w = win::Find(call.hWnd))
        parent = w->widget ? w->widget->window() : nullptr;
    QMessageBox box(parent);
    box.setWindowTitle(win::ToQ(call.caption.Bytes()));
    box.setText(win::ToQ(call.text.Bytes()));
    switch (call.type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // Ties a button to the answer it stands for. The lists choices and buttons run in the same
    // order, so one index serves both.
    struct Choice {
        int answer;
        const char16_t* label;
        QMessageBox::ButtonRole role;
    };
    static const Choice ok = {IDOK, u"OK", QMessageBox::AcceptRole};
    static const Choice cancel = {IDCANCEL, u"キャンセル", QMessageBox::RejectRole};
    static const Choice yes = {IDYES, u"はい(&Y)", QMessageBox::YesRole};
    static const Choice no = {IDNO, u"いいえ(&N)", QMessageBox::NoRole};
    static const Choice abort = {IDABORT, u"中止(&A)", QMessageBox::RejectRole};
    static const Choice retry = {IDRETRY, u"再試行(&R)", QMessageBox::AcceptRole};
    static const Choice ignore = {IDIGNORE, u"無視(&I)", QMessageBox::AcceptRole};
    std::vector<Choice> choices;
    switch (call.type & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {ok, cancel}; break;
    case MB_ABORTRETRYIGNORE: choices = {abort, retry, ignore}; break;
    case MB_YESNOCANCEL: choices = {yes, no, cancel}; break;
    case MB_YESNO: choices = {yes, no}; break;
    case MB_RETRYCANCEL: choices = {retry, cancel}; break;
    default: choices = {ok}; break;
    }
    std::vector<QPushButton*> buttons;
    for (const Choice& c : choices)
        buttons.push_back(box.addButton(QString::fromUtf16(c.label), c.role));
    // The second button as default is 0x100 in the type, which gives 1. A number past the last
    // button, such as 2 for OK and Cancel, is ignored.
    size_t def = (call.type & MB_DEFMASK) >> 8;
    if (def < buttons.size())
        box.setDefaultButton(buttons[def]);
    // Recorded before any way of answering, so tests can read it whichever one is used.
    g_lastText = win::FromQ(box.text());
    g_lastCaption = win::FromQ(box.windowTitle());
    if (g_autoPress >= 0 && static_cast<size_t>(g_autoPress) < buttons.size()) {
        QPushButton* press = buttons[static_cast<size_t>(g_autoPress)];
        // Runs once the box's own event loop has started. With the button as context, the click is
        // dropped if the box goes away first.
        QTimer::singleShot(0, press, [press]() { press->click(); });
    }
    // The process tests' answer of modal dialogs (VEL_TEST_MODAL_ANSWER)
    // answers boxes too, without showing them: that button when the box has
    // it, else the default one. What the box would have said goes to
    // standard error (UTF-8), one box a line, for the test to read.
    if (const char* answer = std::getenv("VEL_TEST_MODAL_ANSWER")) {
        std::string line = "[box " + box.windowTitle().toStdString() + "] " + box.text().toStdString();
        // Line breaks in the text would split one box over several lines.
        for (char& c : line)
            if (c == '\n')
                c = ' ';
        std::fprintf(stderr, "%s\n", line.c_str());
        // A value that is not a number becomes 0, which no button has, so the default button
        // answers. For Yes and No with the second as default, that is No.
        const int id = std::atoi(answer);
        for (const Choice& c : choices)
            if (c.answer == id)
                return id;
        return choices[def < choices.size() ? def : 0].answer;
    }
    box.exec();
    // The host reports the button itself, and its place in the list gives the answer.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return choices[i].answer;
    // Closed without a button: Cancel where there is one, else the default.
    for (const Choice& c : choices)
        if (c.answer == IDCANCEL)
            return IDCANCEL;
    return DefaultMessageBoxAnswer(call.type);
}

} // namespace

void InstallInteractiveMessageBoxes() { SetMessageBoxSink(ShowQtBox); }

// Holds for every later box; an index beyond a box's buttons presses nothing there.
void AutoPressRealMessageBoxes(int buttonIndex) { g_autoPress = buttonIndex; }

void LastRealMessageBox(std::string& text, std::string& caption)
{
    text = g_lastText;
    caption = g_lastCaption;
}

} // namespace vel
