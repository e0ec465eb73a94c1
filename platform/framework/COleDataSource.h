// Data offered to a drag or put on the clipboard: blocks of global memory by
// format. DoDragDrop runs the layer's own drag loop: the drag starts once
// the pointer leaves the start rectangle with the button held, the target
// is the registered drop target under the pointer, the button's release
// drops, and Escape or a release outside every target cancels.
#pragma once

#include "platform/framework/Ole.h"
#include "platform/window/Clipboard.h"

#include <map>
#include <vector>

class COleDataSource {
public:
    COleDataSource() = default;
    virtual ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // The source takes the block (it frees it); a block of the same format
    // that was there goes.
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, void* lpFormatEtc = nullptr);
    void Empty();

    // The effect the drop target chose (DROPEFFECT_NONE when the drag did
    // not start, was cancelled or ended outside every target). The start
    // rectangle is in screen coordinates; null: SM_CXDRAG by SM_CYDRAG
    // around the press.
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT lpRectStartDrag = nullptr, void* pDropSource = nullptr);

    // Puts copies of the blocks on the clipboard. The clipboard then owns
    // this source (made with new): it is deleted when another source is put
    // on the clipboard or by FlushClipboard (the data stays on the
    // clipboard).
    void SetClipboard();
    static void FlushClipboard();
    static COleDataSource* GetClipboardOwner();

    bool HasFormat(CLIPFORMAT cfFormat) const { return m_cache.count(cfFormat) != 0; }
    // A new block with a copy of the data; null when the format is not there.
    HGLOBAL CopyData(CLIPFORMAT cfFormat) const;

private:
    std::map<CLIPFORMAT, HGLOBAL> m_cache;
};

namespace vel {
// One step of the user's input in a scripted drag (tests).
struct DragStep {
    enum Kind { Move, Drop, Escape, Wait };
    Kind kind = Move;
    HWND hWnd = nullptr;   // the window whose client position is meant
    int x = 0, y = 0;
    UINT modifiers = 0;    // MK_SHIFT, MK_CONTROL, 0x20 for Alt
    int ms = 0;
    // The pointer moves to a client position of hWnd (the button held).
    static DragStep MoveTo(HWND hWnd, int x, int y, UINT modifiers = 0);
    // The button comes up there.
    static DragStep DropAt(HWND hWnd, int x, int y, UINT modifiers = 0);
    // Escape is pressed (hWnd: the window that has the keyboard).
    static DragStep PressEscape(HWND hWnd);
    // Nothing happens for a while (the pointer rests).
    static DragStep WaitFor(int ms);
};
// Tests: the next drag loop plays these steps as the user's input, one at a
// time while it runs; the press that starts the drag is the test's own. A
// drag still running when the steps are done is cancelled.
void ScriptDragForTest(std::vector<DragStep> steps);
} // namespace vel
