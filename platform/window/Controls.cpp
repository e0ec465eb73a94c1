// The widgets behind the window classes and the controls' own procedures:
// buttons, edits, statics, combo and list boxes, sliders and progress bars.
// A control reports what the user did to its parent as WM_COMMAND
// notifications (WM_HSCROLL/WM_VSCROLL for sliders).
#include "platform/window/WindowInternal.h"

#include "platform/gdi/SurfaceDC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace vel {
namespace win {

QWidget* CreateListView(Window* w, QWidget* parent);
// The result counts only when the procedure sets handled; otherwise ControlProc passes the message
// on to DefWindowProc.
LRESULT ListViewProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);

namespace {

// A plain window or dialog: shows its back image after WM_PAINT.
class PlainWidget : public QWidget {
public:
    // Keeps the handle, not the Window pointer: message handlers may destroy the window, so each
    // use looks it up again with Find.
    PlainWidget(HWND h, QWidget* parent) : QWidget(parent), m_hwnd(h) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        Window* w = Find(m_hwnd);
        if (!w)
            return;
        // An image painted by UpdateWindow a moment ago is only shown.
        if (w->backCurrent && w->back.size() == ClientSize(w).expandedTo(QSize(1, 1))) {
            // The flag is good for one paint event. The next one sends WM_PAINT again, as does a
            // back image whose size no longer matches the client area (taken as at least 1 x 1).
            w->backCurrent = false;
        } else {
            w->backCurrent = false;
            w->hostDefault = WM_PAINT;
            SendMessage(m_hwnd, WM_PAINT, 0, 0);
        }
        // Looked up again because the WM_PAINT handler may have destroyed the window.
        if ((w = Find(m_hwnd)) && !w->back.isNull()) {
            // The client area of a window with a menu bar is below the bar.
            QPainter p(this);
            p.drawImage(w->client ? w->client->pos() : QPoint(0, 0), w->back);
        }
    }

private:
    HWND m_hwnd;
};

// An owner-drawn button: its parent draws it on WM_DRAWITEM.
class OwnerDrawButton : public QPushButton {
public:
    OwnerDrawButton(HWND h, QWidget* parent) : QPushButton(parent), m_hwnd(h) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        Window* w = Find(m_hwnd);
        if (!w)
            return;
        DWORD* bits = nullptr;
        int bw = 0, bh = 0, pitch = 0;
        GetWindowBackImage(m_hwnd, &bits, &bw, &bh, &pitch);
        // The device context draws straight into the back image's pixels. Without an image it is
        // null, and the parent still gets WM_DRAWITEM.
        HDC dc = bits ? vel::CreateSurfaceDC(bits, bw, bh, pitch, 32, 0, 0, 0) : nullptr;
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(w->id);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
        dis.hwndItem = m_hwnd;
        dis.hDC = dc;
        dis.rcItem = {0, 0, width(), height()};
        // SendMessage returns only when the parent has finished drawing, so the structure can live
        // on the stack and the device context can be deleted right after.
        SendMessage(w->parent, WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&dis));
        if (dc)
            DeleteDC(dc);
        // The parent's handler may have destroyed the button, so it is looked up again before its
        // image is copied to the screen.
        if ((w = Find(m_hwnd)) && !w->back.isNull()) {
            QPainter p(this);
            p.drawImage(0, 0, w->back);
        }
    }

private:
    HWND m_hwnd;
};

// Read from the style each time, since BM_SETSTYLE can change the type of a living button.
UINT ButtonType(const Window* w) { return w->style & BS_TYPEMASK; }
bool IsCheckType(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadioType(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
// With these types the control changes its own state on a click; with the others the owner does it
// through BM_SETCHECK.
bool IsAutoType(UINT t) { return t == BS_AUTOCHECKBOX || t == BS_AUTO3STATE || t == BS_AUTORADIOBUTTON; }

// The state is kept in the window as well as in the widget: OnButtonClicked restores from it and
// CheckRadioInGroup tests it, so check changes made by code should come through here.
void SetButtonCheck(Window* w, int state)
{
    w->checkState = state;
    auto* b = qobject_cast<QAbstractButton*>(w->widget.data());
    if (!b)
        return;
    // While suppress is above zero, OnButtonClicked ignores the widget. It is a counter, so nested
    // uses undo only their own step.
    ++w->suppress;
    // Only a check box can show the third state. For other buttons any value but 0 is checked, so
    // BST_INDETERMINATE shows as checked there.
    if (auto* c = qobject_cast<QCheckBox*>(b))
        c->setCheckState(state == BST_INDETERMINATE ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
    else
        b->setChecked(state != 0);
    --w->suppress;
}

int ReadButtonCheck(Window* w)
{
    if (auto* c = qobject_cast<QCheckBox*>(w->widget.data()))
        return c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : c->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    // A plain push button is not checkable and therefore reads as unchecked.
    if (auto* b = qobject_cast<QAbstractButton*>(w->widget.data()))
        return b->isCheckable() && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

// Runs after Qt has already toggled the widget, so the work here is to undo, correct or record
// that toggle before the parent hears of the click.
void OnButtonClicked(HWND h)
{
    Window* w = Find(h);
    if (!w || w->suppress)
        return;
    UINT type = ButtonType(w);
    if (IsCheckType(type) || IsRadioType(type)) {
        if (!IsAutoType(type)) {
            // The owner decides: a plain check box or radio button keeps its state.
            SetButtonCheck(w, w->checkState);
        } else if (type == BS_AUTORADIOBUTTON) {
            // The radio buttons are not exclusive in Qt, so a click on one that is already checked
            // has just unchecked it; this checks it again.
            SetButtonCheck(w, BST_CHECKED);
            CheckRadioInGroup(w);
        } else {
            // Qt has already stepped the box to its next state, which only needs to be recorded.
            w->checkState = ReadButtonCheck(w);
        }
    }
    // Sent last, so a parent that asks for BM_GETCHECK in its handler sees the new state. The
    // window may be gone afterwards, and w is not used again.
    NotifyCommand(w, BN_CLICKED);
}

std::string PlainText(QWidget* widget)
{
    if (auto* e = qobject_cast<QLineEdit*>(widget))
        return FromQ(e->text());
    if (auto* e = qobject_cast<QPlainTextEdit*>(widget)) {
        QString text = e->toPlainText();
        // Qt separates lines by a single line feed, while the callers expect the platform's pair:
        // "a", line feed, "b" comes back as four characters. CreateClassWidget and WM_SETTEXT
        // convert the other way.
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return FromQ(text);
    }
    if (auto* c = qobject_cast<QComboBox*>(widget))
        return FromQ(c->currentText());
    return std::string();
}

void OnEditChanged(HWND h)
{
    Window* w = Find(h);
    if (!w)
        return;
    // EN_UPDATE goes before EN_CHANGE, and its handler may destroy the control, hence the second
    // Find. suppress is not looked at, so text changed by a message is reported like typing.
    NotifyCommand(w, EN_UPDATE);
    if ((w = Find(h)))
        NotifyCommand(w, EN_CHANGE);
}

// Starts after the item start and wraps round to end with start itself: with four items and start
// 1 the order is 2, 3, 0, 1. A negative start searches from the first item. An empty list never
// enters the loop, so there is no division by zero.
int ComboFindExact(QComboBox* c, int start, const std::string& text)
{
    int n = c->count();
    for (int k = 0; k < n; ++k) {
        int i = (start + 1 + k) % n;
        if (start < 0)
            i = k;
        if (strcasecmp(FromQ(c->itemText(i)).c_str(), text.c_str()) == 0)
            return i;
    }
    return CB_ERR;
}

// Same order as ComboFindExact, but the item only has to begin with text, without regard to case.
// An empty text matches the first item tried.
int ComboFindPrefix(QComboBox* c, int start, const std::string& text)
{
    int n = c->count();
    for (int k = 0; k < n; ++k) {
        int i = start < 0 ? k : (start + 1 + k) % n;
        std::string item = FromQ(c->itemText(i));
        if (strncasecmp(item.c_str(), text.c_str(), text.size()) == 0)
            return i;
    }
    return CB_ERR;
}

// The message carries no buffer size, so the caller must provide the text's length plus one for
// the terminator; CB_GETLBTEXTLEN and LB_GETTEXTLEN give that length. The result leaves the
// terminator out. List boxes use this too, as CB_ERR and LB_ERR are both -1.
LRESULT CopyOut(const std::string& text, LPARAM buffer)
{
    if (!buffer)
        return CB_ERR;
    std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size());
}

void SetSliderRange(Window* w, int low, int high)
{
    if (auto* s = qobject_cast<QSlider*>(w->widget.data())) {
        ++w->suppress;
        // A new range can move the slider's value, and suppress keeps that from reaching the
        // parent as scrolling. A high below low is raised to it: 10 and 5 give the range 10 to 10.
        s->setRange(low, std::max(low, high));
        --w->suppress;
    }
}

void UpdateProgress(Window* w)
{
    if (auto* p = qobject_cast<QProgressBar*>(w->widget.data())) {
        p->setRange(w->rangeMin, std::max(w->rangeMin, w->rangeMax));
        // std::clamp needs its lower bound not above its upper one, so a reversed range is treated
        // as the single value rangeMin.
        p->setValue(std::clamp(w->pos, w->rangeMin, std::max(w->rangeMin, w->rangeMax)));
    }
}

void SetStaticText(Window* w)
{
    if (auto* label = qobject_cast<QLabel*>(w->widget.data())) {
        // An icon static keeps its text in the window but does not show it, which would replace
        // the icon's pixmap in the label.
        if ((w->style & SS_TYPEMASK) == SS_ICON)
            return;
        // With SS_NOPREFIX an ampersand is ordinary text, so MnemonicText is left out.
        label->setText((w->style & SS_NOPREFIX) ? ToQ(w->text) : MnemonicText(w->text));
    }
}

} // namespace

// Unchecks the other automatic radio buttons of w's group, going by the order of the parent's
// children. With children A (WS_GROUP), B, C, D (WS_GROUP) and w = C, the walk back stops at A,
// then A and B are cleared and D ends the run. The parent is not notified of the buttons that lose
// their check.
void CheckRadioInGroup(Window* w)
{
    Window* parent = Find(w->parent);
    if (!parent)
        return;
    auto& kids = parent->children;
    auto self = std::find(kids.begin(), kids.end(), w->hwnd);
    if (self == kids.end())
        return;
    // The group runs from the last control with WS_GROUP at or before this
    // one to the control before the next WS_GROUP.
    auto first = self;
    // If no control before w has WS_GROUP, the group starts at the parent's first child. If w has
    // the style itself, the loop ends at once.
    while (first != kids.begin()) {
        Window* c = Find(*first);
        if (c && (c->style & WS_GROUP))
            break;
        --first;
    }
    for (auto it = first; it != kids.end(); ++it) {
        Window* c = Find(*it);
        if (!c)
            continue;
        // The first control's own WS_GROUP opens the group and must not end it.
        if (it != first && (c->style & WS_GROUP))
            break;
        // Other controls inside the group, and radio buttons that are not automatic, are passed
        // over without ending it.
        if (c != w && c->kind == Kind::Button && ButtonType(c) == BS_AUTORADIOBUTTON && c->checkState)
            SetButtonCheck(c, BST_UNCHECKED);
    }
}

// Paints the back image at once and leaves showing it to the next paint event, which finds
// backCurrent set and does not send WM_PAINT a second time.
void PaintNow(Window* w)
{
    HWND h = w->hwnd;
    w->backCurrent = false;
    SendMessage(h, WM_PAINT, 0, 0);
    // The handle was saved because w may no longer exist once the handler has run.
    if ((w = Find(h)) && w->widget) {
        w->backCurrent = true;
        w->widget->update();
    }
}

// Does nothing for a window without WS_CHILD or without a parent. The parent's handler runs before
// this returns and may destroy the control, so callers must look the window up again before using
// it.
void NotifyCommand(Window* w, WORD code)
{
    if (!w || !(w->style & WS_CHILD) || !w->parent)
        return;
    // The low word is the control's id and the high word the notification code, with the control's
    // handle in lParam.
    SendMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(MAKELONG(w->id, code)), reinterpret_cast<LPARAM>(w->hwnd));
}

// The caller fills in the code and any fields after the header; the sender's handle and id are set
// here. The parent's answer is returned so that the caller can act on it. Unlike NotifyCommand,
// this does not ask for WS_CHILD.
LRESULT NotifyParent(Window* w, NMHDR* header)
{
    if (!w || !w->parent)
        return 0;
    header->hwndFrom = w->hwnd;
    header->idFrom = static_cast<UINT_PTR>(w->id);
    return SendMessage(w->parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(header));
}

// Builds the widget from the window's style and text. The signal handlers capture the handle and
// not w, because they can run when the window is gone. They are connected after the first text and
// range are set, so creating a control does not notify its parent.
QWidget* CreateClassWidget(Window* w, QWidget* parent)
{
    HWND h = w->hwnd;
    DWORD style = w->style;
    switch (w->kind) {
    case Kind::Generic:
    case Kind::Dialog: {
        auto* widget = new PlainWidget(h, parent);
        // Without tracking, Qt reports mouse moves only while a button is held down.
        widget->setMouseTracking(true);
        widget->setFocusPolicy(Qt::StrongFocus);
        // A dialog gets its background from the palette; a generic window is not filled by Qt.
        if (w->kind == Kind::Dialog)
            widget->setAutoFillBackground(true);
        return widget;
    }
    case Kind::Button: {
        UINT type = style & BS_TYPEMASK;
        QAbstractButton* button = nullptr;
        if (type == BS_GROUPBOX) {
            auto* box = new QGroupBox(MnemonicText(w->text), parent);
            // The frame encloses other controls that are its siblings, not its children. It lets
            // the mouse through and goes below them, so that it neither takes their clicks nor
            // covers them.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            box->lower();
            // Returned before the connection below: a group box is no QAbstractButton and reports
            // no clicks.
            return box;
        }
        if (type == BS_OWNERDRAW) {
            button = new OwnerDrawButton(h, parent);
        } else if ((IsCheckType(type) || IsRadioType(type)) && (style & BS_PUSHLIKE)) {
            // A check box or radio button that looks like a push button. It stays down while
            // checked and has only the two states.
            button = new QPushButton(ToQ(w->text), parent);
            button->setCheckable(true);
        } else if (IsCheckType(type)) {
            auto* c = new QCheckBox(ToQ(w->text), parent);
            // Only the three-state types let a click reach the partly checked state.
            c->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
            button = c;
        } else if (IsRadioType(type)) {
            auto* r = new QRadioButton(ToQ(w->text), parent);
            // Qt would make all radio buttons of one parent exclusive. Here the groups follow
            // WS_GROUP, and CheckRadioInGroup does the unchecking.
            r->setAutoExclusive(false);
            button = r;
        } else {
            auto* p = new QPushButton(ToQ(w->text), parent);
            // The default button is decided by BS_DEFPUSHBUTTON alone, not by Qt's automatic
            // choice.
            p->setAutoDefault(false);
            p->setDefault(type == BS_DEFPUSHBUTTON);
            button = p;
        }
        // The text remains in w->text and is only kept off the button's face.
        if (style & (BS_ICON | BS_BITMAP))
            button->setText(QString());
        // clicked comes from the user or from click(), not from setChecked, so BM_CLICK takes the
        // same path as the mouse while BM_SETCHECK stays silent.
        QObject::connect(button, &QAbstractButton::clicked, [h]() { OnButtonClicked(h); });
        return button;
    }
    case Kind::Edit: {
        QWidget* widget;
        if (style & ES_MULTILINE) {
            auto* e = new QPlainTextEdit(parent);
            // Line ends become single line feeds in the widget; PlainText turns them back.
            e->setPlainText(ToQ(w->text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
            e->setReadOnly(style & ES_READONLY);
            // Either horizontal scrolling style means that long lines run on; without both, text
            // wraps at the widget's width.
            e->setLineWrapMode((style & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
            e->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            e->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            QObject::connect(e, &QPlainTextEdit::textChanged, [h]() { OnEditChanged(h); });
            widget = e;
        } else {
            auto* e = new QLineEdit(ToQ(w->text), parent);
            e->setReadOnly(style & ES_READONLY);
            if (style & ES_PASSWORD)
                e->setEchoMode(QLineEdit::Password);
            // The pattern also accepts no digits at all, so the field can be cleared. The
            // validator has the edit as its parent and is deleted with it.
            if (style & ES_NUMBER)
                e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
            // ES_CENTER wins when ES_RIGHT is set too.
            Qt::Alignment align = (style & ES_CENTER) ? Qt::AlignHCenter : (style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
            e->setAlignment(align | Qt::AlignVCenter);
            e->setFrame((style & WS_BORDER) || (w->exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)));
            e->setTextMargins(0, 0, 0, 0);
            QObject::connect(e, &QLineEdit::textChanged, [h]() { OnEditChanged(h); });
            widget = e;
        }
        return widget;
    }
    case Kind::Static: {
        DWORD type = style & SS_TYPEMASK;
        if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT || type == SS_BLACKFRAME ||
            type == SS_GRAYFRAME || type == SS_WHITEFRAME || type == SS_ETCHEDFRAME || type == SS_ETCHEDHORZ ||
            type == SS_ETCHEDVERT) {
            // The drawn shapes share one QFrame: rectangles are filled, the others are outlines or
            // lines.
            auto* f = new QFrame(parent);
            QColor colour = (type == SS_BLACKRECT || type == SS_BLACKFRAME) ? QColor(0, 0, 0)
                            : (type == SS_WHITERECT || type == SS_WHITEFRAME) ? QColor(255, 255, 255)
                                                                               : QColor(128, 128, 128);
            if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT) {
                // A filled rectangle is its own background: the colour goes into the Window role,
                // which Qt paints only with auto fill on.
                f->setAutoFillBackground(true);
                QPalette pal = f->palette();
                pal.setColor(QPalette::Window, colour);
                f->setPalette(pal);
            } else {
                f->setFrameShape(type == SS_ETCHEDHORZ ? QFrame::HLine : type == SS_ETCHEDVERT ? QFrame::VLine : QFrame::Box);
                // The etched types have the highest numbers of those that get here, so one
                // comparison picks all three for the sunken look.
                f->setFrameShadow(type >= SS_ETCHEDHORZ ? QFrame::Sunken : QFrame::Plain);
                QPalette pal = f->palette();
                pal.setColor(QPalette::WindowText, colour);
                f->setPalette(pal);
            }
            // A shape is decoration and must not take clicks meant for what lies beneath it.
            f->setAttribute(Qt::WA_TransparentForMouseEvents);
            return f;
        }
        auto* label = new QLabel(parent);
        Qt::Alignment align = (type == SS_CENTER) ? Qt::AlignHCenter : (type == SS_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
        align |= (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
        if (type == SS_ICON)
            align = Qt::AlignLeft | Qt::AlignTop;
        label->setAlignment(align);
        // Only these three types wrap; the others keep their text on its own lines.
        label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
        // Otherwise QLabel guesses the format, and text that looks like markup would be shown as
        // rich text.
        label->setTextFormat(Qt::PlainText);
        if (style & SS_SUNKEN)
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // With both SS_SUNKEN and an edge style set, this later call decides the frame.
        if (w->exStyle & (WS_EX_STATICEDGE | WS_EX_CLIENTEDGE))
            label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        // A static lets the mouse through to the window behind it unless SS_NOTIFY asks for its
        // own clicks.
        if (!(style & SS_NOTIFY))
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Set here already because SetStaticText finds the label through w->widget.
        w->widget = label;
        SetStaticText(w);
        return label;
    }
    case Kind::ComboBox: {
        auto* c = new QComboBox(parent);
        // The low two bits hold the combo box's type. The drop-down list type has no edit field,
        // so it stays not editable.
        DWORD type = style & 3;
        c->setEditable(type == CBS_DROPDOWN || type == CBS_SIMPLE);
        // Qt would otherwise add text typed into the field to the list when Enter is pressed.
        c->setInsertPolicy(QComboBox::NoInsert);
        // activated is sent only for the user's choice, also when the same item is chosen again;
        // an index set by code does not cause it.
        QObject::connect(c, QOverload<int>::of(&QComboBox::activated), [h](int) {
            if (Window* cw = Find(h); cw && !cw->suppress)
                NotifyCommand(cw, CBN_SELCHANGE);
        });
        // There is a line edit only in an editable combo box. textEdited leaves out text set by
        // code, so WM_SETTEXT on a combo box sends no edit notifications.
        if (c->lineEdit())
            QObject::connect(c->lineEdit(), &QLineEdit::textEdited, [h](const QString&) {
                if (Window* cw = Find(h)) {
                    NotifyCommand(cw, CBN_EDITUPDATE);
                    if ((cw = Find(h)))
                        NotifyCommand(cw, CBN_EDITCHANGE);
                }
            });
        return c;
    }
    case Kind::ListBox: {
        auto* l = new QListWidget(parent);
        // Both multiple selection styles get Qt's extended selection, where Ctrl and Shift add to
        // the selection.
        l->setSelectionMode((style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) ? QAbstractItemView::ExtendedSelection
                                                                          : QAbstractItemView::SingleSelection);
        // This signal also fires when code changes the selection, which is why the messages in
        // ControlProc raise suppress around their changes. Without LBS_NOTIFY the parent hears
        // nothing.
        QObject::connect(l, &QListWidget::itemSelectionChanged, [h]() {
            Window* lw = Find(h);
            if (lw && !lw->suppress && (lw->style & LBS_NOTIFY))
                NotifyCommand(lw, LBN_SELCHANGE);
        });
        QObject::connect(l, &QListWidget::itemDoubleClicked, [h](QListWidgetItem*) {
            Window* lw = Find(h);
            if (lw && (lw->style & LBS_NOTIFY))
                NotifyCommand(lw, LBN_DBLCLK);
        });
        return l;
    }
    case Kind::ListView: return CreateListView(w, parent);
    case Kind::Trackbar: {
        auto* s = new QSlider((style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        // Qt puts the minimum of a vertical slider at the bottom, while the platform has it at the
        // top.
        if (style & TBS_VERT)
            s->setInvertedAppearance(true);
        s->setTickPosition((style & TBS_NOTICKS) ? QSlider::NoTicks
                           : (style & TBS_BOTH)  ? QSlider::TicksBothSides
                           : (style & TBS_TOP)   ? QSlider::TicksAbove
                                                 : QSlider::TicksBelow);
        // The values a track bar has until its owner sets others.
        s->setRange(0, 100);
        s->setPageStep(20);
        s->setSingleStep(1);
        // Qt sends this before the value changes, so the kind of movement is only noted in
        // pendingScroll; the valueChanged handler below sends it with the new position. For
        // example, a page step from 0 notes TB_PAGEDOWN, the value becomes 20, and the parent gets
        // TB_PAGEDOWN with 20 and then TB_ENDTRACK.
        QObject::connect(s, &QAbstractSlider::actionTriggered, [h](int action) {
            Window* sw = Find(h);
            if (!sw || sw->suppress)
                return;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: sw->pendingScroll = TB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: sw->pendingScroll = TB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: sw->pendingScroll = TB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: sw->pendingScroll = TB_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: sw->pendingScroll = TB_TOP; break;
            case QAbstractSlider::SliderToMaximum: sw->pendingScroll = TB_BOTTOM; break;
            case QAbstractSlider::SliderMove: sw->pendingScroll = TB_THUMBTRACK; break;
            default: break;
            }
        });
        // Looks the window up on each call, so a second notification is dropped if the first one's
        // handler destroyed the slider. The position is read at the time of sending and has only
        // 16 bits in the message.
        auto scroll = [h](int code) {
            Window* sw = Find(h);
            if (!sw || !sw->parent)
                return;
            auto* slider = qobject_cast<QSlider*>(sw->widget.data());
            int pos = slider ? slider->value() : 0;
            UINT msg = (sw->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
            SendMessage(sw->parent, msg, static_cast<WPARAM>(MAKELONG(code, pos)), reinterpret_cast<LPARAM>(h));
        };
        // A change with no action noted came from code and is not reported.
        QObject::connect(s, &QAbstractSlider::valueChanged, [h, scroll](int) {
            Window* sw = Find(h);
            if (!sw || sw->suppress || sw->pendingScroll < 0)
                return;
            int code = sw->pendingScroll;
            // Cleared before the send, so that a change made by the parent's handler is not taken
            // for this action.
            sw->pendingScroll = -1;
            scroll(code);
            auto* slider = qobject_cast<QSlider*>(sw->widget.data());
            // A single step is over at once and gets its TB_ENDTRACK here. A drag goes on until
            // the slider is released.
            if (code != TB_THUMBTRACK && slider && !slider->isSliderDown())
                scroll(TB_ENDTRACK);
        });
        // The end of a drag: the final position first, then the end of tracking, in the platform's
        // order.
        QObject::connect(s, &QAbstractSlider::sliderReleased, [h, scroll]() {
            Window* sw = Find(h);
            if (!sw || sw->suppress)
                return;
            scroll(TB_THUMBPOSITION);
            scroll(TB_ENDTRACK);
        });
        return s;
    }
    case Kind::Progress: {
        auto* p = new QProgressBar(parent);
        // The platform's progress bar shows no percentage.
        p->setTextVisible(false);
        p->setOrientation((style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        p->setRange(0, 100);
        p->setValue(0);
        return p;
    }
    case Kind::Tooltip: {
        // Tooltips get only a hidden widget here.
        auto* t = new QWidget(parent);
        t->hide();
        return t;
    }
    }
    // A kind that has no case still gets a widget, so the caller never receives null.
    return new QWidget(parent);
}

// The procedure of the built-in controls. Text messages are handled first for all kinds, the rest
// by kind. A case that leaves its switch with break hands the message to DefWindowProc at the end,
// so a message that is fully handled must return.
LRESULT ControlProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hWnd);
    if (!w || !w->widget)
        return DefWindowProc(hWnd, msg, wParam, lParam);
    QWidget* widget = w->widget;

    if (msg == WM_SETTEXT) {
        std::string text = lParam ? reinterpret_cast<LPCTSTR>(lParam) : "";
        w->text = text;
        if (auto* e = qobject_cast<QLineEdit*>(widget)) {
            // The limit holds for typing only, as on the platform.
            int limit = e->maxLength();
            e->setMaxLength(32767);
            if (e->text() != ToQ(text))
                e->setText(ToQ(text));
            e->setMaxLength(limit);
        } else if (auto* pe = qobject_cast<QPlainTextEdit*>(widget)) {
            pe->setPlainText(ToQ(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        } else if (auto* c = qobject_cast<QComboBox*>(widget)) {
            // A drop-down list has no field to put text into, so its selection stays as it is.
            if (c->isEditable())
                c->setEditText(ToQ(text));
        } else if (auto* g = qobject_cast<QGroupBox*>(widget)) {
            g->setTitle(MnemonicText(text));
        } else if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
            // Matches CreateClassWidget: a button with a picture keeps its text hidden.
            if (!(w->style & (BS_ICON | BS_BITMAP)))
                b->setText(ToQ(text));
        } else if (w->kind == Kind::Static) {
            SetStaticText(w);
        }
        return TRUE;
    }
    if (msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH) {
        // The user may have typed or chosen since the text was last stored, so it is taken from
        // the widget before DefWindowProc handles the message.
        if (w->kind == Kind::Edit || w->kind == Kind::ComboBox)
            w->text = PlainText(widget);
        return DefWindowProc(hWnd, msg, wParam, lParam);
    }

    switch (w->kind) {
    case Kind::Button: {
        switch (msg) {
        case BM_GETCHECK: return ReadButtonCheck(w);
        case BM_SETCHECK: SetButtonCheck(w, static_cast<int>(wParam)); return 0;
        case BM_GETSTATE: {
            auto* b = qobject_cast<QAbstractButton*>(widget);
            // Combines the check state with pressed and focus flags, all read from the widget.
            return ReadButtonCheck(w) | ((b && b->isDown()) ? BST_PUSHED : 0) | (widget->hasFocus() ? BST_FOCUS : 0);
        }
        case BM_SETSTATE:
            // Only the look changes; setDown sends no click.
            if (auto* b = qobject_cast<QAbstractButton*>(widget))
                b->setDown(wParam != 0);
            return 0;
        case BM_SETSTYLE:
            // Only the low 16 bits, the button's own styles, are replaced: 0x50010000 with wParam
            // 1 becomes 0x50010001. The WS_ styles above them, WS_GROUP among them, stay.
            w->style = (w->style & 0xFFFF0000u) | static_cast<DWORD>(wParam & 0xFFFF);
            if (auto* p = qobject_cast<QPushButton*>(widget))
                p->setDefault((wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            return 0;
        case BM_CLICK:
            if (auto* b = qobject_cast<QAbstractButton*>(widget))
                if (b->isEnabled())
                    b->click();
            return 0;
        case BM_GETIMAGE: return reinterpret_cast<LRESULT>(w->icon);
        case BM_SETIMAGE: {
            // The previous icon goes back to the caller and is not destroyed here. A null image
            // clears the button's icon.
            HICON old = w->icon;
            w->icon = reinterpret_cast<HICON>(lParam);
            if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
                QImage image = IconImage(w->icon);
                b->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
                if (!image.isNull())
                    b->setIconSize(image.size());
            }
            return reinterpret_cast<LRESULT>(old);
        }
        }
        break;
    }
    case Kind::Edit: {
        // Exactly one of the two is set, depending on whether ES_MULTILINE was given at creation.
        auto* e = qobject_cast<QLineEdit*>(widget);
        auto* pe = qobject_cast<QPlainTextEdit*>(widget);
        switch (msg) {
        case EM_LIMITTEXT:
            w->limitText = static_cast<int>(wParam);
            // Zero asks for the largest limit, for which the line edit gets 32767, Qt's own
            // default.
            if (e)
                e->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
            return 0;
        case EM_GETLIMITTEXT: return w->limitText ? w->limitText : 30000;
        case EM_SETREADONLY:
            if (e)
                e->setReadOnly(wParam != 0);
            if (pe)
                pe->setReadOnly(wParam != 0);
            // The style follows the widget, so code that reads ES_READONLY from it sees the
            // current state.
            w->style = wParam ? (w->style | ES_READONLY) : (w->style & ~ES_READONLY);
            return TRUE;
        case EM_SETSEL:
            if (e) {
                int len = e->text().size();
                int start = static_cast<int>(wParam), end = static_cast<int>(lParam);
                // A negative start means no selection, whatever the end is.
                if (start < 0) {
                    e->deselect();
                    return 0;
                }
                if (end < 0 || end > len)
                    end = len;
                // Qt wants a start and a length. In a text of five, 1 and -1 become end 5 and a
                // length of 4; 10 and 12 are both cut to 5, which only places the cursor at the
                // end.
                e->setSelection(std::min(start, len), end - std::min(start, len));
            } else if (pe && static_cast<int>(wParam) == 0 && static_cast<int>(lParam) == -1) {
                pe->selectAll();
            }
            return 0;
        case EM_GETSEL:
            if (e) {
                // Without a selection Qt gives -1; the cursor's position then serves as both start
                // and end.
                int start = e->selectionStart() < 0 ? e->cursorPosition() : e->selectionStart();
                int end = start + static_cast<int>(e->selectedText().size());
                // Either pointer may be null. The result packs both positions into 16 bits each,
                // while the pointers receive them in full.
                if (wParam)
                    *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
                if (lParam)
                    *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
                return MAKELONG(start, end);
            }
            return 0;
        case EM_REPLACESEL:
            // insert replaces the selected text, or adds at the cursor when nothing is selected.
            if (e)
                e->insert(ToQ(reinterpret_cast<LPCTSTR>(lParam)));
            if (pe)
                pe->insertPlainText(ToQ(reinterpret_cast<LPCTSTR>(lParam)));
            return 0;
        case EM_GETLINECOUNT: return pe ? pe->document()->blockCount() : 1;
        }
        break;
    }
    case Kind::ComboBox: {
        auto* c = qobject_cast<QComboBox*>(widget);
        switch (msg) {
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            QString text = ToQ(reinterpret_cast<LPCTSTR>(lParam));
            int index = msg == CB_INSERTSTRING ? static_cast<int>(wParam) : c->count();
            // An index outside the list, -1 included, appends.
            if (index < 0 || index > c->count())
                index = c->count();
            // Only CB_ADDSTRING sorts; CB_INSERTSTRING keeps the position it was given. The new
            // item goes after its equals: "bee" added to "Ant", "Bee", "Cat" gets index 2.
            if (msg == CB_ADDSTRING && (w->style & CBS_SORT)) {
                index = 0;
                std::string bytes = reinterpret_cast<LPCTSTR>(lParam);
                while (index < c->count() && strcasecmp(FromQ(c->itemText(index)).c_str(), bytes.c_str()) <= 0)
                    ++index;
            }
            ++w->suppress;
            // Item data starts as 0, so CB_GETITEMDATA has a value before any is set.
            c->insertItem(index, text, QVariant(static_cast<qlonglong>(0)));
            // Qt selects the first item put into an empty list that is not editable. The platform
            // selects nothing, so CB_GETCURSEL has to stay at -1.
            if (c->count() == 1 && !c->isEditable())
                c->setCurrentIndex(-1);
            --w->suppress;
            return index;
        }
        case CB_DELETESTRING:
            if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= c->count())
                return CB_ERR;
            ++w->suppress;
            c->removeItem(static_cast<int>(wParam));
            --w->suppress;
            return c->count();
        case CB_RESETCONTENT:
            ++w->suppress;
            c->clear();
            --w->suppress;
            return 0;
        case CB_GETCOUNT: return c->count();
        case CB_GETCURSEL: return c->currentIndex();
        case CB_SETCURSEL: {
            int index = static_cast<int>(wParam);
            ++w->suppress;
            // An index outside the list clears the selection and returns CB_ERR, so -1 is the way
            // to select nothing.
            c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
            --w->suppress;
            return (index >= 0 && index < c->count()) ? index : CB_ERR;
        }
        case CB_GETLBTEXT:
            if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= c->count())
                return CB_ERR;
            return CopyOut(FromQ(c->itemText(static_cast<int>(wParam))), lParam);
        case CB_GETLBTEXTLEN:
            if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= c->count())
                return CB_ERR;
            // Counts the converted bytes, just what CB_GETLBTEXT will copy, without the
            // terminator.
            return static_cast<LRESULT>(FromQ(c->itemText(static_cast<int>(wParam))).size());
        case CB_FINDSTRINGEXACT: return ComboFindExact(c, static_cast<int>(wParam), reinterpret_cast<LPCTSTR>(lParam));
        case CB_FINDSTRING: return ComboFindPrefix(c, static_cast<int>(wParam), reinterpret_cast<LPCTSTR>(lParam));
        case CB_SELECTSTRING: {
            int i = ComboFindPrefix(c, static_cast<int>(wParam), reinterpret_cast<LPCTSTR>(lParam));
            // When nothing matches, the old selection stays.
            if (i != CB_ERR) {
                ++w->suppress;
                c->setCurrentIndex(i);
                --w->suppress;
            }
            return i;
        }
        case CB_GETITEMDATA:
            if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= c->count())
                return CB_ERR;
            return static_cast<LRESULT>(c->itemData(static_cast<int>(wParam)).toLongLong());
        case CB_SETITEMDATA:
            if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= c->count())
                return CB_ERR;
            // Kept as a 64-bit number, wide enough for the pointers that owners often store here.
            c->setItemData(static_cast<int>(wParam), QVariant(static_cast<qlonglong>(lParam)));
            return 0;
        case CB_SHOWDROPDOWN:
            if (wParam)
                c->showPopup();
            else
                c->hidePopup();
            return TRUE;
        case CB_LIMITTEXT:
            if (c->lineEdit())
                c->lineEdit()->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
            return TRUE;
        }
        break;
    }
    case Kind::ListBox: {
        auto* l = qobject_cast<QListWidget*>(widget);
        switch (msg) {
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            int index = msg == LB_INSERTSTRING ? static_cast<int>(wParam) : l->count();
            if (index < 0 || index > l->count())
                index = l->count();
            // Sorted like the combo box, with equal items in the order they were added.
            if (msg == LB_ADDSTRING && (w->style & LBS_SORT)) {
                index = 0;
                std::string bytes = reinterpret_cast<LPCTSTR>(lParam);
                while (index < l->count() && strcasecmp(FromQ(l->item(index)->text()).c_str(), bytes.c_str()) <= 0)
                    ++index;
            }
            auto* item = new QListWidgetItem(ToQ(reinterpret_cast<LPCTSTR>(lParam)));
            item->setData(Qt::UserRole, QVariant(static_cast<qlonglong>(0)));
            // The list takes ownership of the item.
            l->insertItem(index, item);
            return index;
        }
        case LB_DELETESTRING:
            if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= l->count())
                return LB_ERR;
            ++w->suppress;
            // takeItem gives the item back to the caller, who must delete it. Removing a selected
            // row changes the selection, hence suppress.
            delete l->takeItem(static_cast<int>(wParam));
            --w->suppress;
            return l->count();
        case LB_RESETCONTENT:
            ++w->suppress;
            l->clear();
            --w->suppress;
            return 0;
        case LB_GETCOUNT: return l->count();
        // Qt keeps a current row even after the selection is cleared, as LB_SETCURSEL with -1
        // does, so the row counts only while it is selected.
        case LB_GETCURSEL: return l->currentItem() && l->currentItem()->isSelected() ? l->currentRow() : LB_ERR;
        case LB_SETCURSEL:
            // A selection made by a message is not reported to the parent, only the user's own.
            ++w->suppress;
            if (static_cast<int>(wParam) >= 0 && static_cast<int>(wParam) < l->count())
                l->setCurrentRow(static_cast<int>(wParam));
            else
                l->clearSelection();
            --w->suppress;
            return (static_cast<int>(wParam) >= 0 && static_cast<int>(wParam) < l->count()) ? static_cast<LRESULT>(wParam) : LB_ERR;
        case LB_GETTEXT:
            if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= l->count())
                return LB_ERR;
            return CopyOut(FromQ(l->item(static_cast<int>(wParam))->text()), lParam);
        case LB_GETTEXTLEN:
            if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= l->count())
                return LB_ERR;
            return static_cast<LRESULT>(FromQ(l->item(static_cast<int>(wParam))->text()).size());
        case LB_GETITEMDATA:
            if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= l->count())
                return LB_ERR;
            return static_cast<LRESULT>(l->item(static_cast<int>(wParam))->data(Qt::UserRole).toLongLong());
        case LB_SETITEMDATA:
            if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= l->count())
                return LB_ERR;
            // Stored under the same role as the 0 that LB_ADDSTRING puts there.
            l->item(static_cast<int>(wParam))->setData(Qt::UserRole, QVariant(static_cast<qlonglong>(lParam)));
            return 0;
        }
        break;
    }
    case Kind::Trackbar: {
        auto* s = qobject_cast<QSlider*>(widget);
        switch (msg) {
        case TBM_GETPOS: return s->value();
        case TBM_GETRANGEMIN: return s->minimum();
        case TBM_GETRANGEMAX: return s->maximum();
        case TBM_SETPOS:
            // Keeps the valueChanged handler quiet, so setting the position does not look like
            // scrolling.
            ++w->suppress;
            s->setValue(static_cast<int>(lParam));
            --w->suppress;
            return 0;
        // Both ends come in one value as 16-bit numbers: 0x00640000 is 0 to 100.
        case TBM_SETRANGE: SetSliderRange(w, LOWORD(lParam), HIWORD(lParam)); return 0;
        // Keeps the other end unless the new minimum passes it: with 0 to 100, a minimum of 150
        // gives 150 to 150.
        case TBM_SETRANGEMIN: SetSliderRange(w, static_cast<int>(lParam), s->maximum()); return 0;
        case TBM_SETRANGEMAX: SetSliderRange(w, s->minimum(), static_cast<int>(lParam)); return 0;
        case TBM_SETTICFREQ: s->setTickInterval(static_cast<int>(wParam)); return 0;
        case TBM_SETPAGESIZE: {
            int old = s->pageStep();
            s->setPageStep(static_cast<int>(lParam));
            return old;
        }
        case TBM_GETPAGESIZE: return s->pageStep();
        case TBM_SETLINESIZE: {
            int old = s->singleStep();
            s->setSingleStep(static_cast<int>(lParam));
            return old;
        }
        case TBM_GETLINESIZE: return s->singleStep();
        case TBM_SETTIC:
        case TBM_CLEARTICS: return TRUE;
        }
        break;
    }
    case Kind::Progress: {
        switch (msg) {
        case PBM_SETRANGE: {
            LRESULT old = MAKELONG(w->rangeMin, w->rangeMax);
            w->rangeMin = LOWORD(lParam);
            w->rangeMax = HIWORD(lParam);
            // The position is pulled into the new range: 80 becomes 50 when the range turns into 0
            // to 50.
            w->pos = std::clamp(w->pos, w->rangeMin, std::max(w->rangeMin, w->rangeMax));
            UpdateProgress(w);
            return old;
        }
        case PBM_SETRANGE32: {
            LRESULT old = MAKELONG(w->rangeMin, w->rangeMax);
            w->rangeMin = static_cast<int>(wParam);
            w->rangeMax = static_cast<int>(lParam);
            w->pos = std::clamp(w->pos, w->rangeMin, std::max(w->rangeMin, w->rangeMax));
            UpdateProgress(w);
            return old;
        }
        // A nonzero wParam asks for the lower limit, zero for the upper.
        case PBM_GETRANGE: return wParam ? w->rangeMin : w->rangeMax;
        case PBM_SETPOS: {
            int old = w->pos;
            // The position is kept in the window already clamped, so PBM_GETPOS agrees with what
            // the bar shows.
            w->pos = std::clamp(static_cast<int>(wParam), w->rangeMin, std::max(w->rangeMin, w->rangeMax));
            UpdateProgress(w);
            return old;
        }
        case PBM_DELTAPOS: {
            int old = w->pos;
            w->pos = std::clamp(w->pos + static_cast<int>(wParam), w->rangeMin, std::max(w->rangeMin, w->rangeMax));
            UpdateProgress(w);
            return old;
        }
        case PBM_SETSTEP: {
            int old = w->step;
            w->step = static_cast<int>(wParam);
            return old;
        }
        case PBM_STEPIT: {
            int old = w->pos;
            w->pos += w->step;
            // Stepping past the end starts again at the beginning.
            if (w->pos > w->rangeMax)
                w->pos = w->rangeMin + (w->pos - w->rangeMax);
            w->pos = std::clamp(w->pos, w->rangeMin, std::max(w->rangeMin, w->rangeMax));
            UpdateProgress(w);
            return old;
        }
        case PBM_GETPOS: return w->pos;
        }
        break;
    }
    case Kind::Static: {
        auto* label = qobject_cast<QLabel*>(widget);
        if ((msg == STM_SETICON || (msg == STM_SETIMAGE && wParam == IMAGE_ICON)) && label) {
            // STM_SETICON carries the icon in wParam, STM_SETIMAGE in lParam, where wParam holds
            // the image's type.
            HICON icon = reinterpret_cast<HICON>(msg == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
            HICON old = w->icon;
            w->icon = icon;
            QImage image = IconImage(icon);
            label->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
            // An icon static takes the size of its icon (templates give it
            // none), unless it centres the icon in a size of its own.
            if ((w->style & SS_TYPEMASK) == SS_ICON && !(w->style & SS_CENTERIMAGE) && !image.isNull())
                label->resize(image.size());
            // The old icon is handed back and not destroyed here.
            return reinterpret_cast<LRESULT>(old);
        }
        if (msg == STM_GETICON || msg == STM_GETIMAGE)
            return reinterpret_cast<LRESULT>(w->icon);
        break;
    }
    case Kind::ListView: {
        bool handled = false;
        LRESULT r = ListViewProc(w, msg, wParam, lParam, &handled);
        if (handled)
            return r;
        break;
    }
    default: break;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

} // namespace win
} // namespace vel
