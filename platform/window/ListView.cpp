// The list view control (icon and report views over one item model) and the
// image lists that give its pictures.
#include "platform/window/CommCtrl.h"
#include "platform/window/WindowInternal.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QItemSelectionModel>
#include <QListView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Keeps image lists and drives a Qt-backed list view and one drag picture from Win32-style calls.
// Image lists sit in numbered slots, and ListOf turns a handle back into a list for the list view,
// the pixel readers and the drag code. BuildView makes a tree or list widget over a
// QStandardItemModel, ListViewProc turns LVM_ messages into model and selection changes, and user
// actions go back through NotifyParent. Per-window image lists and press state live in g_states
// until the view is destroyed. A drag runs ImageList_BeginDrag, DragEnter, DragMove, then EndDrag,
// all sharing g_drag.
struct ImageList {
    // StoreImage's callers scale each picture to this size first, so the entries of images and
    // pixels share these dimensions.
    int cx = 16, cy = 16;
    UINT flags = 0;
    COLORREF bk = CLR_NONE;
    // Runs parallel to pixels: index i must mean the same picture in both, so additions,
    // replacements and removals touch the two together.
    std::vector<QPixmap> images;
    // The same pictures as top-down 0xAARRGGBB pixels, for drawing on
    // device contexts.
    std::vector<std::vector<DWORD>> pixels;
    // Turns false on destruction while the slot itself stays, which makes ListOf reject the old
    // handle.
    bool alive = true;
};

// Slots are added but not erased, so a handle is not given to a second list later. The unique_ptr
// keeps each ImageList at a fixed address while the vector grows, so a pointer from ListOf
// survives the creation of other lists.
std::vector<std::unique_ptr<ImageList>> g_lists;

// A handle is the slot number plus one, which leaves the null handle free to mean no list: handle
// 1 is g_lists[0], and handle 3 with only two slots gives null. Callers must test the result.
ImageList* ListOf(HIMAGELIST h)
{
    uintptr_t i = reinterpret_cast<uintptr_t>(h);
    if (i < 1 || i > g_lists.size() || !g_lists[i - 1]->alive)
        return nullptr;
    return g_lists[i - 1].get();
}

// Puts a picture at index (appended when out of range); returns its index.
int StoreImage(ImageList* l, int index, const QImage& picture)
{
    // Fixes the layout at 32 bits per pixel, which the row copy of width * 4 bytes below depends
    // on.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<DWORD> pixels(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width()), image.constScanLine(y),
                    static_cast<size_t>(image.width()) * 4);
    const QPixmap pixmap = QPixmap::fromImage(image);
    // Any index outside the current range appends, so callers must use the returned index rather
    // than the one they passed: index 7 in a list of 3 pictures is stored at 3 and returns 3.
    if (index < 0 || index >= static_cast<int>(l->images.size())) {
        l->images.push_back(pixmap);
        l->pixels.push_back(std::move(pixels));
        return static_cast<int>(l->images.size()) - 1;
    }
    l->images[static_cast<size_t>(index)] = pixmap;
    l->pixels[static_cast<size_t>(index)] = std::move(pixels);
    return index;
}

// Data roles on the column 0 item of each row. They start above Qt::UserRole to stay clear of the
// roles Qt uses itself, such as text and icon.
enum { ImageRole = Qt::UserRole + 1, ParamRole, StateRole };

// A picture at the list's size: unchanged when it has that size already.
QImage ScaledPicture(const QImage& image, int cx, int cy)
{
    if (image.width() == cx && image.height() == cy)
        return image;
    return image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    auto list = std::make_unique<ImageList>();
    // At least one pixel each way, because scaling a picture to an empty size would give a null
    // image.
    list->cx = std::max(1, cx);
    list->cy = std::max(1, cy);
    list->flags = flags;
    g_lists.push_back(std::move(list));
    // The size after push_back is the new slot's index plus one, the form ListOf expects: the
    // first list gets handle 1.
    return reinterpret_cast<HIMAGELIST>(static_cast<uintptr_t>(g_lists.size()));
}

BOOL ImageList_Destroy(HIMAGELIST himl)
{
    ImageList* l = ListOf(himl);
    if (!l)
        return FALSE;
    // The slot is kept and only marked, since erasing it would shift the handles of all later
    // lists. The pictures are released here, and destroying the same handle again returns FALSE.
    l->alive = false;
    l->images.clear();
    l->pixels.clear();
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl)
{
    ImageList* l = ListOf(himl);
    return l ? static_cast<int>(l->images.size()) : 0;
}

int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon)
{
    ImageList* l = ListOf(himl);
    QImage image = vel::win::IconImage(hicon);
    // Both failures leave the list as it was. A negative i is not a failure: StoreImage takes it
    // as a request to append.
    if (!l || image.isNull())
        return -1;
    return StoreImage(l, i, ScaledPicture(image, l->cx, l->cy));
}

BOOL ImageList_Remove(HIMAGELIST himl, int i)
{
    ImageList* l = ListOf(himl);
    if (!l)
        return FALSE;
    // A negative index empties the list but keeps its handle, size and colour in use.
    if (i < 0) {
        l->images.clear();
        l->pixels.clear();
        return TRUE;
    }
    if (i >= static_cast<int>(l->images.size()))
        return FALSE;
    // Later pictures move down by one, so indexes held elsewhere, including the ImageRole of list
    // view items, then refer to the following picture.
    l->images.erase(l->images.begin() + i);
    l->pixels.erase(l->pixels.begin() + i);
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk)
{
    ImageList* l = ListOf(himl);
    if (!l)
        return CLR_NONE;
    // The colour is only recorded for those who draw the pictures; the stored pixels do not
    // change. CLR_NONE is also what a new list holds, so that result alone does not prove the
    // handle was bad.
    COLORREF old = l->bk;
    l->bk = clrBk;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl)
{
    ImageList* l = ListOf(himl);
    return l ? l->bk : CLR_NONE;
}

// Lends the pixel buffer without copying it: cx * cy values, row by row from the top. The pointer
// is good until that picture is replaced or removed or the list is destroyed. On false none of the
// outputs is written, and on success all of them must be non-null.
bool vel::win::ImageListPicture(HIMAGELIST himl, int index, const DWORD** argb, int* cx, int* cy, UINT* flags,
                                COLORREF* bk)
{
    ImageList* l = ListOf(himl);
    if (!l || index < 0 || index >= static_cast<int>(l->pixels.size()))
        return false;
    *argb = l->pixels[static_cast<size_t>(index)].data();
    *cx = l->cx;
    *cy = l->cy;
    *flags = l->flags;
    *bk = l->bk;
    return true;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy)
{
    ImageList* l = ListOf(himl);
    if (!l)
        return FALSE;
    // Either output may be null when the caller wants just one of the two measures.
    if (cx)
        *cx = l->cx;
    if (cy)
        *cy = l->cy;
    return TRUE;
}

int vel::ImageListSetPixels(HIMAGELIST himl, int index, const DWORD* argb, int width, int height)
{
    ImageList* l = ListOf(himl);
    if (!l || !argb || width <= 0 || height <= 0)
        return -1;
    // The image wraps the caller's memory instead of copying it, so argb must hold width * height
    // values with no gap between rows and stay in place during the call.
    QImage image(reinterpret_cast<const uchar*>(argb), width, height, QImage::Format_ARGB32);
    return StoreImage(l, index, ScaledPicture(image, l->cx, l->cy));
}

DWORD vel::ImageListPixel(HIMAGELIST himl, int index, int x, int y)
{
    ImageList* l = ListOf(himl);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size()))
        return 0;
    // Reads back the pixmap that the views show, not the pixels copy. The result 0 for a bad
    // handle, index or position looks the same as a fully transparent black pixel.
    QImage image = l->images[static_cast<size_t>(index)].toImage().convertToFormat(QImage::Format_ARGB32);
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0;
    return static_cast<DWORD>(image.pixel(x, y));
}

// Judges by the widget that exists rather than by the window's style bits, so it tells whether a
// style change reached the view. Small icon and list styles both use ListMode and both come back
// as LVS_LIST; -1 means there is no such view.
int vel::ListViewShownTypeForTest(HWND hWnd)
{
    QAbstractItemView* view = vel::win::ListViewOf(hWnd);
    if (qobject_cast<QTreeView*>(view))
        return LVS_REPORT;
    if (auto* list = qobject_cast<QListView*>(view))
        return list->viewMode() == QListView::IconMode ? LVS_ICON : LVS_LIST;
    return -1;
}

namespace vel {
namespace win {

namespace {

// What a list view window needs beyond its widget and model. It is keyed by window handle, not by
// view, so it can outlast the exchange of views in ListViewStyleChanged.
struct ListState {
    HIMAGELIST normal = nullptr;
    HIMAGELIST small = nullptr;
    // Viewport coordinates of the last button press; the drag distance is measured from here.
    QPoint pressPos;
    // Row under the press, or -1 when the press hit no item or the button is up. A drag starts
    // only from a real row.
    int pressRow = -1;
    // Limits one press to a single LVN_BEGINDRAG; the next press clears it.
    bool dragSent = false;
};
std::vector<std::pair<HWND, ListState>> g_states;

// Creates the entry on first use. The reference points into a vector, so it must not be kept
// across a call that may add or erase an entry, such as StateOf for another window or the
// destruction of a view.
ListState& StateOf(HWND h)
{
    for (auto& s : g_states)
        if (s.first == h)
            return s.second;
    g_states.push_back({h, ListState()});
    return g_states.back().second;
}

void ApplyIcon(Window* w, QStandardItem* item)
{
    ListState& st = StateOf(w->hwnd);
    bool report = (w->style & LVS_TYPEMASK) == LVS_REPORT || (w->style & LVS_TYPEMASK) == LVS_SMALLICON;
    ImageList* l = ListOf(report ? st.small : st.normal);
    int image = item->data(ImageRole).toInt();
    // An item without a picture holds -1, and an index may also lie past the end of the list. Both
    // clear the icon, so none is left over from an earlier image list.
    if (l && image >= 0 && image < static_cast<int>(l->images.size()))
        item->setIcon(QIcon(l->images[static_cast<size_t>(image)]));
    else
        item->setIcon(QIcon());
}

// Builds the NMLISTVIEW for one row and hands it to the parent. The item's parameter is read from
// the model at this moment, so the row must still exist when this is called; for a row out of
// range lParam stays 0.
void SendItemNotify(HWND h, UINT code, int item, QPoint pt = QPoint(), UINT newState = 0, UINT oldState = 0)
{
    Window* w = Find(h);
    if (!w)
        return;
    NMLISTVIEW nm = {};
    nm.hdr.code = code;
    nm.iItem = item;
    nm.iSubItem = 0;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = (code == LVN_ITEMCHANGED) ? LVIF_STATE : 0;
    nm.ptAction = {pt.x(), pt.y()};
    if (w->model && item >= 0 && item < w->model->rowCount())
        nm.lParam = static_cast<LPARAM>(w->model->item(item)->data(ParamRole).toLongLong());
    NotifyParent(w, &nm.hdr);
}

// Works the state out from the view's selection model on each call, so there is no second copy to
// keep in step. Selected and focused are independent: a current row need not be selected.
UINT ItemState(Window* w, int row)
{
    QAbstractItemView* view = ListViewOf(w->hwnd);
    if (!view || row < 0 || row >= w->model->rowCount())
        return 0;
    UINT s = 0;
    QModelIndex index = w->model->index(row, 0);
    if (view->selectionModel()->isSelected(index))
        s |= LVIS_SELECTED;
    if (view->selectionModel()->currentIndex().row() == row)
        s |= LVIS_FOCUSED;
    return s;
}

// Mouse on the view's viewport: clicks and the start of a drag.
class ViewportFilter : public QObject {
public:
    // The view is passed as the parent, so the filter goes away together with the view it watches.
    ViewportFilter(HWND h, QObject* parent) : QObject(parent), m_hwnd(h) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Looked up by handle for each event, because the window or its widget may already be gone
        // while events still arrive.
        Window* w = Find(m_hwnd);
        QAbstractItemView* view = ListViewOf(m_hwnd);
        if (!w || !view)
            return false;
        ListState& st = StateOf(m_hwnd);
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            st.pressPos = e->position().toPoint();
            // indexAt gives an invalid index over empty space, and its row() is -1, which keeps a
            // press there from starting a drag.
            st.pressRow = view->indexAt(st.pressPos).row();
            st.dragSent = false;
            if (e->button() == Qt::RightButton) {
                // Selection first, as the platform's list does.
                QTimer::singleShot(0, [h = m_hwnd, row = st.pressRow]() {
                    NMHDR hdr = {};
                    hdr.code = NM_RCLICK;
                    (void)row;
                    // The timer fires after the press has been handled, and the window may have
                    // been destroyed by then; hence the handle in the capture and this new lookup.
                    if (Window* lw = Find(h))
                        NotifyParent(lw, &hdr);
                });
            }
        } else if (event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(event);
            // The distance is the sum of both axes: with a threshold of 10, a move of 6 right and
            // 5 down counts 11 and starts the drag, while 5 and 4 counts 9 and does not.
            if ((e->buttons() & Qt::LeftButton) && st.pressRow >= 0 && !st.dragSent &&
                (e->position().toPoint() - st.pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                // Set before the notification, because the parent's handler may run code that
                // brings further mouse moves here or changes g_states, after which st may no
                // longer be valid.
                st.dragSent = true;
                SendItemNotify(m_hwnd, LVN_BEGINDRAG, st.pressRow, st.pressPos);
                return true;
            }
            // Moves after the drag has begun are kept from the view, which would otherwise go on
            // changing the selection under the pointer.
            if (st.dragSent)
                return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            st.pressRow = -1;
        }
        // Presses and releases go on to the view, which needs them for its own selection and click
        // signals.
        return false;
    }

private:
    HWND m_hwnd;
};

} // namespace

// Gives null for an unknown window, for a window without a widget and for a widget that is not an
// item view, so callers need only one test.
QAbstractItemView* ListViewOf(HWND hWnd)
{
    Window* w = Find(hWnd);
    return w ? qobject_cast<QAbstractItemView*>(w->widget.data()) : nullptr;
}

namespace {

// Set on header sections, whereas ParamRole, which has the same number, is set on items; the two
// do not meet. It keeps column widths in the model, where they outlive a tree view.
enum { ColumnWidthRole = Qt::UserRole + 2 };

// A view of the list's type over its model: a tree with a header for the
// report view, a list for the others.
QAbstractItemView* BuildView(Window* w, QWidget* parent, QStandardItemModel* model)
{
    // The handlers below capture the handle and look the window up again, since a Window pointer
    // could be stale by the time a signal arrives.
    HWND h = w->hwnd;
    QAbstractItemView* view;
    if ((w->style & LVS_TYPEMASK) == LVS_REPORT) {
        auto* tree = new QTreeView(parent);
        tree->setRootIsDecorated(false);
        tree->setItemsExpandable(false);
        tree->setUniformRowHeights(true);
        tree->setModel(model);
        tree->header()->setVisible(!(w->style & LVS_NOCOLUMNHEADER));
        tree->header()->setStretchLastSection(false);
        for (int c = 0; c < model->columnCount(); ++c) {
            // Sections without a stored width keep the header's default. Stored ones come from
            // LVM_INSERTCOLUMNA, LVM_SETCOLUMNWIDTH or the report view that was replaced.
            QVariant width = model->headerData(c, Qt::Horizontal, ColumnWidthRole);
            if (width.isValid())
                tree->setColumnWidth(c, width.toInt());
        }
        view = tree;
    } else {
        auto* list = new QListView(parent);
        list->setViewMode((w->style & LVS_TYPEMASK) == LVS_ICON ? QListView::IconMode : QListView::ListMode);
        list->setMovement(QListView::Static);
        list->setResizeMode(QListView::Adjust);
        list->setWordWrap(true);
        list->setModel(model);
        view = list;
    }
    // The view owns the model from here on and deletes it with itself. Whoever replaces the view
    // must take the model away first, as ListViewStyleChanged does.
    model->setParent(view);
    w->model = model;
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode((w->style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                      : QAbstractItemView::ExtendedSelection);
    view->setDragEnabled(false);
    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would watch the old one.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged,
                     [h](const QItemSelection& selected, const QItemSelection& deselected) {
                         Window* lw = Find(h);
                         // Non-zero while the code itself inserts, removes or moves rows, so that
                         // the parent hears of no selection change from those steps.
                         if (!lw || lw->suppress)
                             return;
                         // Deselected rows are reported before selected ones. The column test
                         // gives one notification per row: selecting a row in a three-column
                         // report yields three indexes but one LVN_ITEMCHANGED.
                         for (const QModelIndex& i : deselected.indexes())
                             if (i.column() == 0)
                                 SendItemNotify(h, LVN_ITEMCHANGED, i.row(), QPoint(), 0, LVIS_SELECTED);
                         for (const QModelIndex& i : selected.indexes())
                             if (i.column() == 0)
                                 SendItemNotify(h, LVN_ITEMCHANGED, i.row(), QPoint(), LVIS_SELECTED, 0);
                     });
    QObject::connect(view, &QAbstractItemView::clicked, [h](const QModelIndex&) {
        NMHDR hdr = {};
        hdr.code = NM_CLICK;
        if (Window* lw = Find(h))
            NotifyParent(lw, &hdr);
    });
    QObject::connect(view, &QAbstractItemView::doubleClicked, [h](const QModelIndex&) {
        NMHDR hdr = {};
        hdr.code = NM_DBLCLK;
        if (Window* lw = Find(h))
            NotifyParent(lw, &hdr);
    });
    view->viewport()->installEventFilter(new ViewportFilter(h, view));
    QObject::connect(view, &QObject::destroyed, [h]() {
        // Drops the window's state with its view, so a later window that gets the same handle
        // value does not inherit old image lists.
        g_states.erase(std::remove_if(g_states.begin(), g_states.end(), [h](auto& s) { return s.first == h; }),
                       g_states.end());
    });
    return view;
}

// The icons of the image list the view type shows, at its size.
void ApplyIcons(Window* w, QAbstractItemView* view)
{
    ListState& st = StateOf(w->hwnd);
    const DWORD type = w->style & LVS_TYPEMASK;
    // Small pictures are shown at their own list's size. Without a valid list the view keeps the
    // icon size it had.
    if (ImageList* l = ListOf(type == LVS_ICON ? st.normal : st.small))
        view->setIconSize(QSize(l->cx, l->cy));
    for (int r = 0; r < w->model->rowCount(); ++r)
        ApplyIcon(w, w->model->item(r));
}

} // namespace

QWidget* CreateListView(Window* w, QWidget* parent)
{
    // One column from the start, so items can be inserted before any column is; LVM_INSERTCOLUMNA
    // later takes this column over.
    return BuildView(w, parent, new QStandardItemModel(0, 1));
}

// Expects w->style to hold the new style already, with the former one in oldStyle. A change within
// the same widget class is applied in place; only a switch to or from the report view needs
// another widget.
void ListViewStyleChanged(Window* w, DWORD oldStyle)
{
    QAbstractItemView* view = ListViewOf(w->hwnd);
    QStandardItemModel* model = w->model;
    if (!view || !model)
        return;
    const DWORD style = w->style;
    const bool wasReport = (oldStyle & LVS_TYPEMASK) == LVS_REPORT;
    const bool report = (style & LVS_TYPEMASK) == LVS_REPORT;
    view->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                   : QAbstractItemView::ExtendedSelection);
    if (wasReport == report) {
        if (auto* list = qobject_cast<QListView*>(view))
            list->setViewMode((style & LVS_TYPEMASK) == LVS_ICON ? QListView::IconMode : QListView::ListMode);
        if (auto* tree = qobject_cast<QTreeView*>(view))
            tree->header()->setVisible(!(style & LVS_NOCOLUMNHEADER));
        if (((oldStyle ^ style) & LVS_TYPEMASK) != 0)
            ApplyIcons(w, view);
        return;
    }

    // Between the report view and the others the view is made anew over the
    // same model: items, columns, selection and image lists stay.
    HWND h = w->hwnd;
    // A copy rather than a reference, because entries in g_states can move while the views are
    // exchanged.
    const ListState state = StateOf(h);
    std::vector<int> selected;
    for (const QModelIndex& i : view->selectionModel()->selectedRows())
        selected.push_back(i.row());
    const int current = view->selectionModel()->currentIndex().row();
    // Read from the live header because the user may have dragged a column edge. BuildView reads
    // them again when a report view returns; for a list view there is nothing to read and the
    // widths stored earlier stay.
    if (auto* tree = qobject_cast<QTreeView*>(view))
        for (int c = 0; c < model->columnCount(); ++c)
            model->setHeaderData(c, Qt::Horizontal, tree->columnWidth(c), ColumnWidthRole);
    const bool focused = view->hasFocus();

    // The old view lets go of the model and of the window; it goes once the
    // events under way are done with it.
    QObject::disconnect(view, &QObject::destroyed, nullptr, nullptr);
    // A counter and not a flag, so suppressed stretches can nest; each increment needs its
    // decrement on every path.
    ++w->suppress;
    // Taken from the old view before deleteLater, or the model would be deleted with it while the
    // new view is using it.
    model->setParent(nullptr);
    view->setModel(nullptr);
    --w->suppress;
    QAbstractItemView* fresh = BuildView(w, view->parentWidget(), model);
    if (view->isWindow())
        fresh->setWindowFlags(view->windowFlags());
    fresh->setGeometry(view->geometry());
    fresh->setFont(view->font());
    fresh->setPalette(view->palette());
    fresh->setAutoFillBackground(view->autoFillBackground());
    fresh->setAcceptDrops(view->acceptDrops());
    // Puts the new view at the old one's place among its siblings, so overlapping controls keep
    // their order.
    fresh->stackUnder(view);
    view->hide();
    view->deleteLater();
    w->widget = fresh;
    // The old view's handlers were disconnected above, as its delayed deletion would otherwise
    // clear the state and widget pointer now belonging to the new view. The new view needs its
    // own.
    QObject::connect(fresh, &QObject::destroyed, [h]() {
        if (Window* gone = Find(h))
            gone->widget = nullptr;
    });
    InstallEventBridge(w, fresh);
    StateOf(h) = state;
    // Comes after the state is put back, since the image lists are looked up through StateOf.
    ApplyIcons(w, fresh);
    // The selection is the same as before as far as the parent knows, so restoring it must not
    // send LVN_ITEMCHANGED.
    ++w->suppress;
    for (int row : selected)
        fresh->selectionModel()->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves just the focus row; the default way of setting the current index would also
    // change the selection restored above.
    if (current >= 0)
        fresh->selectionModel()->setCurrentIndex(model->index(current, 0), QItemSelectionModel::NoUpdate);
    --w->suppress;
    fresh->setEnabled(!(style & WS_DISABLED));
    fresh->setVisible((style & WS_VISIBLE) != 0);
    if (focused)
        fresh->setFocus(Qt::OtherFocusReason);
}

// Answers one message and reports through handled whether it was meant for the list view. It
// starts as true, so each case simply returns its result; unknown messages, and any message
// without a view or model, set it to false for the caller to deal with.
LRESULT ListViewProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled)
{
    *handled = true;
    QAbstractItemView* view = ListViewOf(w->hwnd);
    QStandardItemModel* model = w->model;
    if (!view || !model) {
        *handled = false;
        return 0;
    }
    HWND h = w->hwnd;
    auto validRow = [&](int row) { return row >= 0 && row < model->rowCount(); };
    switch (msg) {
    case LVM_SETIMAGELIST: {
        ListState& st = StateOf(h);
        HIMAGELIST old = wParam == LVSIL_NORMAL ? st.normal : st.small;
        (wParam == LVSIL_NORMAL ? st.normal : st.small) = reinterpret_cast<HIMAGELIST>(lParam);
        if (ImageList* l = ListOf(reinterpret_cast<HIMAGELIST>(lParam)))
            view->setIconSize(QSize(l->cx, l->cy));
        // Items keep only a picture index, so each one must look its icon up again in the new
        // list. The previous handle is returned and its list is not destroyed.
        for (int r = 0; r < model->rowCount(); ++r)
            ApplyIcon(w, model->item(r));
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST: {
        ListState& st = StateOf(h);
        return reinterpret_cast<LRESULT>(wParam == LVSIL_NORMAL ? st.normal : st.small);
    }
    case LVM_GETITEMCOUNT: return model->rowCount();
    case LVM_INSERTITEMA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if (!item)
            return -1;
        // Positions past the end append: iItem 99 in a list of 3 rows inserts at 3, and 3 is
        // returned.
        int row = std::clamp(item->iItem, 0, model->rowCount());
        QList<QStandardItem*> cells;
        for (int c = 0; c < std::max(1, model->columnCount()); ++c)
            cells.append(new QStandardItem());
        QStandardItem* first = cells.front();
        // Means no picture. Without it the missing value would read as 0 and show the first
        // picture of the list.
        first->setData(-1, ImageRole);
        first->setData(static_cast<qlonglong>(0), ParamRole);
        if ((item->mask & LVIF_TEXT) && item->pszText)
            first->setText(ToQ(item->pszText));
        if (item->mask & LVIF_IMAGE)
            first->setData(item->iImage, ImageRole);
        if (item->mask & LVIF_PARAM)
            first->setData(static_cast<qlonglong>(item->lParam), ParamRole);
        for (QStandardItem* cell : cells)
            cell->setEditable(false);
        ++w->suppress;
        model->insertRow(row, cells);
        --w->suppress;
        ApplyIcon(w, first);
        // Done after suppress is lowered and the row exists, so the parent is told of this
        // selection like any other.
        if ((item->mask & LVIF_STATE) && (item->stateMask & LVIS_SELECTED) && (item->state & LVIS_SELECTED))
            view->selectionModel()->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return row;
    }
    case LVM_SETITEMA:
    case LVM_GETITEMA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if (!item || !validRow(item->iItem))
            return FALSE;
        QStandardItem* cell = model->item(item->iItem, std::max(0, item->iSubItem));
        QStandardItem* first = model->item(item->iItem, 0);
        if (msg == LVM_GETITEMA) {
            if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
                // The cell can be missing when its column was inserted after the row; it then
                // reads as empty text.
                std::string text = cell ? FromQ(cell->text()) : std::string();
                // cchTextMax counts the closing zero: a buffer of 5 receives "Fold" from "Folder"
                // and then the zero. The test above for a positive size keeps the subtraction from
                // going below zero.
                size_t n = std::min(text.size(), static_cast<size_t>(item->cchTextMax - 1));
                std::memcpy(item->pszText, text.data(), n);
                item->pszText[n] = 0;
            }
            if (item->mask & LVIF_IMAGE)
                item->iImage = first->data(ImageRole).toInt();
            if (item->mask & LVIF_PARAM)
                item->lParam = static_cast<LPARAM>(first->data(ParamRole).toLongLong());
            // Only the bits asked for in stateMask are reported.
            if (item->mask & LVIF_STATE)
                item->state = ItemState(w, item->iItem) & item->stateMask;
            return TRUE;
        }
        if ((item->mask & LVIF_TEXT) && cell)
            cell->setText(ToQ(item->pszText ? item->pszText : ""));
        if (item->mask & LVIF_IMAGE) {
            first->setData(item->iImage, ImageRole);
            ApplyIcon(w, first);
        }
        if (item->mask & LVIF_PARAM)
            first->setData(static_cast<qlonglong>(item->lParam), ParamRole);
        if (item->mask & LVIF_STATE) {
            LVITEMA s = *item;
            // Leaves the work to the LVM_SETITEMSTATE case, so selection rules stay in one place.
            // The row was checked above, so it cannot be the -1 that stands for all rows there.
            SendMessage(h, LVM_SETITEMSTATE, static_cast<WPARAM>(item->iItem), reinterpret_cast<LPARAM>(&s));
        }
        return TRUE;
    }
    case LVM_DELETEITEM:
        if (!validRow(static_cast<int>(wParam)))
            return FALSE;
        // Sent while the row still exists, because SendItemNotify reads the item's parameter from
        // it and the parent may need that to free its own data.
        SendItemNotify(h, LVN_DELETEITEM, static_cast<int>(wParam));
        ++w->suppress;
        model->removeRow(static_cast<int>(wParam));
        --w->suppress;
        return TRUE;
    case LVM_DELETEALLITEMS:
        ++w->suppress;
        model->removeRows(0, model->rowCount());
        --w->suppress;
        return TRUE;
    case LVM_GETNEXTITEM: {
        // The search begins after the given row, so -1 starts at row 0. With rows 1 and 4 selected
        // and LVNI_SELECTED, start -1 gives 1, start 1 gives 4 and start 4 gives -1, which ends
        // the usual loop.
        int start = static_cast<int>(wParam);
        UINT flags = LOWORD(lParam);
        for (int r = start + 1; r < model->rowCount(); ++r) {
            UINT s = ItemState(w, r);
            // Each requested flag must hold for the row; with neither flag the next row is
            // returned whatever its state.
            if (((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) || ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)))
                continue;
            return r;
        }
        return -1;
    }
    case LVM_GETSELECTEDCOUNT: return static_cast<LRESULT>(view->selectionModel()->selectedRows().size());
    case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if (!item)
            return FALSE;
        int row = static_cast<int>(wParam);
        // Changes only what stateMask names. It runs without suppress, so real selection changes
        // reach the parent as LVN_ITEMCHANGED.
        auto apply = [&](int r) {
            QModelIndex index = model->index(r, 0);
            if (item->stateMask & LVIS_SELECTED)
                view->selectionModel()->select(index, ((item->state & LVIS_SELECTED) ? QItemSelectionModel::Select
                                                                                     : QItemSelectionModel::Deselect) |
                                                          QItemSelectionModel::Rows);
            if ((item->stateMask & LVIS_FOCUSED) && (item->state & LVIS_FOCUSED))
                view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        };
        // Row -1 applies the change to every row, the usual way to select or clear them all.
        if (row == -1) {
            for (int r = 0; r < model->rowCount(); ++r)
                apply(r);
        } else if (validRow(row)) {
            apply(row);
        } else {
            return FALSE;
        }
        return TRUE;
    }
    case LVM_GETITEMSTATE: return static_cast<LRESULT>(ItemState(w, static_cast<int>(wParam)) & static_cast<UINT>(lParam));
    case LVM_GETITEMTEXTA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if (!item || !validRow(static_cast<int>(wParam)) || !item->pszText || item->cchTextMax <= 0)
            return 0;
        QStandardItem* cell = model->item(static_cast<int>(wParam), std::max(0, item->iSubItem));
        std::string text = cell ? FromQ(cell->text()) : std::string();
        size_t n = std::min(text.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::memcpy(item->pszText, text.data(), n);
        item->pszText[n] = 0;
        // The number of bytes copied, without the closing zero; shortened text gives the shortened
        // length.
        return static_cast<LRESULT>(n);
    }
    case LVM_SETITEMTEXTA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        int row = static_cast<int>(wParam);
        if (!item || !validRow(row) || item->iSubItem < 0 || item->iSubItem >= std::max(1, model->columnCount()))
            return FALSE;
        QStandardItem* cell = model->item(row, item->iSubItem);
        // Columns added after the row have no cell in it yet, so one is made on first use,
        // read-only like the cells made on insertion.
        if (!cell) {
            cell = new QStandardItem();
            cell->setEditable(false);
            model->setItem(row, item->iSubItem, cell);
        }
        cell->setText(ToQ(item->pszText ? item->pszText : ""));
        return TRUE;
    }
    case LVM_INSERTCOLUMNA: {
        auto* col = reinterpret_cast<LVCOLUMNA*>(lParam);
        if (!col)
            return -1;
        int index = static_cast<int>(wParam);
        // The model starts with one column for the items; the first inserted
        // column takes it over.
        bool first = !model->headerData(0, Qt::Horizontal, Qt::UserRole).toBool();
        // Qt::UserRole on a header marks a column the caller has inserted. For a first column the
        // index is ignored: a first insert at 5 lands at 0, and a second at 5 is clamped to 1.
        if (first) {
            index = 0;
        } else {
            index = std::clamp(index, 0, model->columnCount());
            model->insertColumn(index);
        }
        model->setHeaderData(index, Qt::Horizontal, true, Qt::UserRole);
        if ((col->mask & LVCF_TEXT) && col->pszText)
            model->setHeaderData(index, Qt::Horizontal, ToQ(col->pszText));
        if (col->mask & LVCF_FMT) {
            // The low two bits of fmt hold the alignment, so they are masked out before comparing;
            // other format bits may be set beside them.
            Qt::Alignment a = (col->fmt & 3) == LVCFMT_RIGHT ? Qt::AlignRight : (col->fmt & 3) == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
            model->setHeaderData(index, Qt::Horizontal, static_cast<int>(a | Qt::AlignVCenter), Qt::TextAlignmentRole);
        }
        if (col->mask & LVCF_WIDTH) {
            // Stored even when no tree exists, so a column inserted in icon view has its width
            // when the window turns to the report view.
            model->setHeaderData(index, Qt::Horizontal, col->cx, ColumnWidthRole);
            if (auto* tree = qobject_cast<QTreeView*>(view))
                tree->setColumnWidth(index, col->cx);
        }
        return index;
    }
    case LVM_DELETECOLUMN: {
        const int column = static_cast<int>(wParam);
        // The plain starting column carries no mark and is refused, as the caller has not inserted
        // it.
        if (column < 0 || column >= model->columnCount() ||
            !model->headerData(column, Qt::Horizontal, Qt::UserRole).toBool())
            return FALSE;
        // With more than one column the removal takes the cells of that column with it. The last
        // column must stay, because it holds the items themselves.
        if (model->columnCount() > 1) {
            model->removeColumn(column);
            return TRUE;
        }
        // The last column goes: the items keep the plain column they started
        // with, which the next inserted column takes over again.
        for (int role : {int(Qt::UserRole), int(Qt::DisplayRole), int(Qt::TextAlignmentRole), int(ColumnWidthRole)})
            model->setHeaderData(0, Qt::Horizontal, QVariant(), role);
        return TRUE;
    }
    case LVM_SETCOLUMNWIDTH:
        if (auto* tree = qobject_cast<QTreeView*>(view)) {
            // The width is a signed 16-bit value in the low word: 0xFFFF becomes -1 and 0xFFFE
            // becomes -2. Without the cast to SHORT they would be widths of 65535 and 65534
            // instead of requests to fit the contents.
            int cx = static_cast<int>(static_cast<SHORT>(LOWORD(lParam)));
            if (cx < 0)
                tree->resizeColumnToContents(static_cast<int>(wParam));
            else
                tree->setColumnWidth(static_cast<int>(wParam), cx);
            // Reads the width back from the tree, since fitting to contents yields a number known
            // only afterwards.
            model->setHeaderData(static_cast<int>(wParam), Qt::Horizontal, tree->columnWidth(static_cast<int>(wParam)),
                                 ColumnWidthRole);
        }
        return TRUE;
    case LVM_ENSUREVISIBLE:
        if (validRow(static_cast<int>(wParam)))
            view->scrollTo(model->index(static_cast<int>(wParam), 0));
        return TRUE;
    case LVM_GETITEMRECT: {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc || !validRow(static_cast<int>(wParam)))
            return FALSE;
        // visualRect counts from the viewport, while the caller expects coordinates of the whole
        // control, so the viewport's position is added: below a header 24 high, the first row
        // starts at 24, not 0. QRect's right and bottom are the last pixels inside, hence the + 1
        // for a RECT: left 0 and width 50 give right() 49 and an edge of 50.
        QRect r = view->visualRect(model->index(static_cast<int>(wParam), 0));
        QPoint offset = view->viewport()->pos();
        *rc = {r.left() + offset.x(), r.top() + offset.y(), r.right() + 1 + offset.x(), r.bottom() + 1 + offset.y()};
        return TRUE;
    }
    case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        // The reverse of the shift in LVM_GETITEMRECT: control coordinates become viewport
        // coordinates before asking the view. Empty space gives item -1 and LVHT_NOWHERE.
        QPoint p(info->pt.x - view->viewport()->pos().x(), info->pt.y - view->viewport()->pos().y());
        QModelIndex index = view->indexAt(p);
        info->iItem = index.isValid() ? index.row() : -1;
        info->iSubItem = index.isValid() ? index.column() : 0;
        info->flags = index.isValid() ? LVHT_ONITEM : LVHT_NOWHERE;
        return info->iItem;
    }
    case LVM_REDRAWITEMS:
    case LVM_ARRANGE:
        view->viewport()->update();
        return TRUE;
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        if (auto* tree = qobject_cast<QTreeView*>(view))
            tree->setSelectionBehavior((lParam & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                                       : QAbstractItemView::SelectItems);
        return 0;
    case LVM_SETBKCOLOR: return TRUE;
    }
    *handled = false;
    return 0;
}

} // namespace win
} // namespace vel

// ------------------------------------------------------------ drag image

namespace {

// The one drag picture in progress. A null window means no drag, and the other drag calls then
// return FALSE.
struct DragImage {
    QPoint hotSpot;
    HWND lock = nullptr;
    // Pointer position relative to the lock window, or to the screen when no lock window with a
    // widget is found.
    QPoint pos;
    bool shown = false;
    QWidget* window = nullptr;
};
DragImage g_drag;

void PlaceDragImage()
{
    // Combines lock window, pointer and hot spot into a screen position: a window at (100, 200),
    // pointer (30, 40) and hot spot (8, 8) put the picture at (122, 232). Moving before showing
    // keeps it from appearing at its old place.
    if (!g_drag.window)
        return;
    QPoint origin(0, 0);
    if (vel::win::Window* w = vel::win::Find(g_drag.lock); w && w->widget)
        origin = w->widget->mapToGlobal(QPoint(0, 0));
    g_drag.window->move(origin + g_drag.pos - g_drag.hotSpot);
    g_drag.window->setVisible(g_drag.shown);
}

} // namespace

BOOL ImageList_BeginDrag(HIMAGELIST himl, int i, int dx, int dy)
{
    ImageList* l = ListOf(himl);
    if (!l || i < 0 || i >= static_cast<int>(l->images.size()) || !vel::win::HaveApplication())
        return FALSE;
    // Removes the picture of an unfinished drag, whose window would otherwise be lost. It comes
    // after the checks, so a failed call leaves a running drag alone.
    ImageList_EndDrag();
    const QPixmap& pixmap = l->images[static_cast<size_t>(i)];
    g_drag.hotSpot = QPoint(dx, dy);
    auto* label = new QLabel();
    // A frameless top-level window that lets mouse input through, so the widget under the pointer,
    // not the picture, gets the moves and the release.
    label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setPixmap(pixmap);
    label->setWindowOpacity(0.6);
    label->resize(pixmap.size());
    // The picture stays hidden until ImageList_DragEnter gives it a position and shows it.
    g_drag.window = label;
    return TRUE;
}

BOOL ImageList_DragEnter(HWND hwndLock, int x, int y)
{
    if (!g_drag.window)
        return FALSE;
    g_drag.lock = hwndLock;
    g_drag.pos = QPoint(x, y);
    g_drag.shown = true;
    PlaceDragImage();
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y)
{
    // The position is updated even while the picture is hidden, so showing it again puts it at the
    // current pointer.
    if (!g_drag.window)
        return FALSE;
    g_drag.pos = QPoint(x, y);
    PlaceDragImage();
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL fShow)
{
    if (!g_drag.window)
        return FALSE;
    g_drag.shown = fShow != 0;
    PlaceDragImage();
    return TRUE;
}

BOOL ImageList_DragLeave(HWND)
{
    // Hides the picture only; the drag goes on until ImageList_EndDrag, and ImageList_DragEnter
    // can show it again over another window.
    return ImageList_DragShowNolock(FALSE);
}

void ImageList_EndDrag()
{
    // Deleting a null window does nothing, so this may be called with no drag under way. The reset
    // clears the pointer to the deleted window.
    delete g_drag.window;
    g_drag = DragImage();
}
