/*
 * Turns a host drop of local files into a drop handle and answers queries on it. DropFiles stores
 * the paths and point in g_drops under a fresh number and posts WM_DROPFILES with that number as
 * wParam. The receiver reads the entry through DragQueryFile and DragQueryPoint, and it stays in
 * the map until DragFinish erases it.
 */
#include "platform/window/ShellDrop.h"

#include "platform/core/Cp932.h"
#include "platform/window/WindowInternal.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <cstring>
#include <map>
#include <memory>

namespace {

struct Drop {
    std::vector<std::string> paths;
    POINT pt;
};
std::map<uintptr_t, std::unique_ptr<Drop>> g_drops;
// Starts at 1 so that the first handle is not null; the count only goes up, so a finished handle
// does not come to name a later drop.
uintptr_t g_nextDrop = 1;

Drop* DropOf(HDROP h)
{
    auto it = g_drops.find(reinterpret_cast<uintptr_t>(h));
    return it == g_drops.end() ? nullptr : it->second.get();
}

} // namespace

namespace vel {
namespace win {

// The host's drop of file URLs on w: WM_DROPFILES is posted to it. Files
// whose names code page 932 cannot hold are left out, as the platform's
// ANSI calls could not name them either.
bool DropFiles(Window* w, const QMimeData* mime, QPoint pos)
{
    if (!(w->exStyle & WS_EX_ACCEPTFILES) || !mime || !mime->hasUrls())
        return false;
    auto drop = std::make_unique<Drop>();
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        std::string cp932;
        if (Cp932FromHostPath(url.toLocalFile().toUtf8().toStdString(), cp932))
            drop->paths.push_back(cp932);
    }
    // With no usable path nothing is stored or posted, yet the drop still counts as handled.
    if (drop->paths.empty())
        return true;
    drop->pt = {pos.x(), pos.y()};
    HDROP h = reinterpret_cast<HDROP>(g_nextDrop++);
    // Stored before the post, so the handle already resolves when the message is delivered.
    g_drops[reinterpret_cast<uintptr_t>(h)] = std::move(drop);
    PostMessage(w->hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(h), 0);
    return true;
}

} // namespace win

void DropFilesForTest(HWND hWnd, const std::vector<std::string>& cp932Paths, POINT pt)
{
    win::Window* w = win::Find(hWnd);
    if (!w || !w->widget)
        return;
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& p : cp932Paths) {
        std::string host;
        if (HostPathFromCp932(p.c_str(), host))
            urls.append(QUrl::fromLocalFile(QString::fromUtf8(host.c_str())));
    }
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(pt.x, pt.y), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->widget, &enter);
    // A refused enter event ends the drag here, and no drop event is sent.
    if (!enter.isAccepted())
        return;
    QDropEvent drop(QPointF(pt.x, pt.y), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->widget, &drop);
}

} // namespace vel

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch)
{
    Drop* d = DropOf(hDrop);
    if (!d)
        return 0;
    // Must come before the range check, which would reject this value as an index.
    if (iFile == 0xFFFFFFFFu)
        return static_cast<UINT>(d->paths.size());
    if (iFile >= d->paths.size())
        return 0;
    const std::string& path = d->paths[iFile];
    if (!lpszFile)
        return static_cast<UINT>(path.size());
    if (cch == 0)
        return 0;
    // One byte is kept for the terminating zero: a 10-byte path with cch 5 gives 4 bytes, a zero
    // and the result 4.
    size_t n = std::min(path.size(), static_cast<size_t>(cch - 1));
    std::memcpy(lpszFile, path.data(), n);
    lpszFile[n] = 0;
    return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt)
{
    Drop* d = DropOf(hDrop);
    if (!d || !lppt)
        return FALSE;
    *lppt = d->pt;
    return TRUE;
}

// An unknown or already finished handle erases nothing.
void DragFinish(HDROP hDrop) { g_drops.erase(reinterpret_cast<uintptr_t>(hDrop)); }

void DragAcceptFiles(HWND hWnd, BOOL fAccept)
{
    vel::win::Window* w = vel::win::Find(hWnd);
    if (!w)
        return;
    // The style bit is what DropFiles checks; the widget's own flag below lets the host deliver
    // drops at all, so both change together.
    w->exStyle = fAccept ? (w->exStyle | WS_EX_ACCEPTFILES) : (w->exStyle & ~static_cast<DWORD>(WS_EX_ACCEPTFILES));
    if (w->widget)
        w->widget->setAcceptDrops(fAccept != 0);
}
