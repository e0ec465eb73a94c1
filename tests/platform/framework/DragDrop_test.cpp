#include "platform/core/Exceptions.h"
#include "platform/framework/COleDataSource.h"
#include "platform/framework/COleDropTarget.h"
#include "platform/framework/CListCtrl.h"
#include "platform/framework/CWnd.h"
#include "platform/framework/DragDropView.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/WindowTest.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string>* g_log = nullptr;

void Log(const std::string& line)
{
    if (g_log)
        g_log->push_back(line);
}

std::string At(CPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

std::string Keys(DWORD keys)
{
    std::string s;
    if (keys & MK_LBUTTON) s += "L";
    if (keys & MK_SHIFT) s += "S";
    if (keys & MK_CONTROL) s += "C";
    if (keys & MK_ALT) s += "A";
    return s;
}

UINT BlockFormat() { return RegisterClipboardFormat("Velmoria Drag Test Block"); }

// A window whose press starts a drag of one 16-byte block.
class CSourceWnd : public CWnd {
public:
    DWORD m_allowed = DROPEFFECT_COPY;
    UINT m_format = BlockFormat();
    DROPEFFECT m_result = 12345;
    void OnLButtonDown(UINT, CPoint)
    {
        COleDataSource source;
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
        std::strcpy(static_cast<char*>(GlobalLock(h)), "dragged block");
        GlobalUnlock(h);
        source.CacheGlobalData(static_cast<CLIPFORMAT>(m_format), h);
        m_result = source.DoDragDrop(m_allowed);
        Log("result " + std::to_string(m_result));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSourceWnd, CWnd)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// A drop target of its own that takes the block and asks for a copy (a
// move with Shift held).
class CBlockTarget : public COleDropTarget {
public:
    DROPEFFECT Want(COleDataObject* data, DWORD keys)
    {
        if (!data->IsDataAvailable(static_cast<CLIPFORMAT>(BlockFormat())))
            return DROPEFFECT_NONE;
        return (keys & MK_SHIFT) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    }
    std::string m_lastAt;
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD keys, CPoint p) override
    {
        m_lastAt = At(p) + " " + Keys(keys);
        Log("enter " + m_lastAt);
        return Want(data, keys);
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD keys, CPoint p) override
    {
        // A resting pointer is asked about again and again: the log keeps
        // the changes.
        if (At(p) + " " + Keys(keys) != m_lastAt) {
            m_lastAt = At(p) + " " + Keys(keys);
            Log("over " + m_lastAt);
        }
        return Want(data, keys);
    }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint p) override
    {
        char block[16] = {};
        HGLOBAL h = data->GetGlobalData(static_cast<CLIPFORMAT>(BlockFormat()));
        bool read = vel::ReadGlobalBlock(h, block, sizeof block);
        GlobalFree(h);
        Log("drop " + At(p) + " " + std::to_string(effect) + " " + (read ? block : "unreadable"));
        return read;
    }
    void OnDragLeave(CWnd*) override { Log("leave"); }
};

class DragDropTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        g_log = &m_log;
        ASSERT_TRUE(m_source.CreateEx(0, "VelTest", "source", WS_POPUP | WS_VISIBLE, 20, 20, 100, 100, nullptr, nullptr));
        ASSERT_TRUE(m_target.CreateEx(0, "VelTest", "target", WS_POPUP | WS_VISIBLE, 200, 20, 200, 150, nullptr, nullptr));
        ASSERT_TRUE(m_plain.CreateEx(0, "VelTest", "plain", WS_POPUP | WS_VISIBLE, 20, 300, 100, 100, nullptr, nullptr));
        ASSERT_TRUE(m_drop.Register(&m_target));
        for (int i = 0; i < 5; ++i)
            vel::ProcessPendingEvents();
    }
    void TearDown() override
    {
        g_log = nullptr;
        m_drop.Revoke();
        m_source.DestroyWindow();
        m_target.DestroyWindow();
        m_plain.DestroyWindow();
        WindowTest::TearDown();
    }
    // The user presses on the source; the steps play once the drag loop runs.
    void Drag(std::vector<vel::DragStep> steps, UINT modifiers = 0)
    {
        vel::ScriptDragForTest(std::move(steps));
        vel::MouseDownForTest(m_source.m_hWnd, VK_LBUTTON, 10, 10, modifiers);
        vel::MouseUpForTest(m_source.m_hWnd, VK_LBUTTON, 10, 10);   // lets the button go if the loop did not
    }
    std::vector<std::string> m_log;
    CSourceWnd m_source;
    CWnd m_target, m_plain;
    CBlockTarget m_drop;
};

using S = vel::DragStep;

TEST_F(DragDropTest, ADropDeliversEnterOverAndDropWithTheTargetsEffect)
{
    HWND t = m_target.m_hWnd;
    Drag({S::MoveTo(m_source, 12, 11),   // inside the start box: no drag yet
          S::MoveTo(m_source, 40, 10), S::MoveTo(t, 20, 30), S::MoveTo(t, 25, 35, MK_CONTROL),
          S::DropAt(t, 25, 35)});
    std::vector<std::string> expected = {
        "enter 20,30 L", "over 25,35 LC",
        "over 25,35 ",   // the drop asks once more for the effect, the button up
        "drop 25,35 1 dragged block", "result 1",
    };
    EXPECT_EQ(m_log, expected);
}

TEST_F(DragDropTest, AnEffectTheSourceDoesNotAllowBecomesOneItDoes)
{
    // Shift asks for a move; the source allows only a copy.
    Drag({S::MoveTo(m_target, 20, 30, MK_SHIFT), S::DropAt(m_target, 20, 30, MK_SHIFT)});
    ASSERT_FALSE(m_log.empty());
    EXPECT_EQ(m_log.back(), "result 1");
    EXPECT_EQ(m_log[m_log.size() - 2], "drop 20,30 1 dragged block");
}

TEST_F(DragDropTest, EscapeAndADropOutsideCancelWithNothingDelivered)
{
    HWND t = m_target.m_hWnd;
    struct Case {
        const char* what;
        S last;
    } cases[] = {
        {"escape", S::PressEscape(t)},
        {"drop on a window without a target", S::DropAt(m_plain, 50, 50)},
        {"drop on the source", S::DropAt(m_source, 50, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_log.clear();
        Drag({S::MoveTo(t, 20, 30), S::MoveTo(t, 21, 30), c.last});
        std::vector<std::string> expected = {"enter 20,30 L", "over 21,30 L", "leave", "result 0"};
        EXPECT_EQ(m_log, expected);
    }
    // Data the target does not take: it is asked, refuses, and the drop
    // only lets it go.
    m_log.clear();
    m_source.m_format = RegisterClipboardFormat("Velmoria Drag Test Other");
    Drag({S::MoveTo(t, 20, 30), S::DropAt(t, 20, 30)});
    EXPECT_EQ(m_log, (std::vector<std::string>{"enter 20,30 L", "over 20,30 ", "leave", "result 0"}));
    m_source.m_format = BlockFormat();

    // Released before the pointer left the start box: no drag at all.
    m_log.clear();
    Drag({S::MoveTo(m_source, 11, 11), S::DropAt(m_source, 11, 11)});
    EXPECT_EQ(m_log, (std::vector<std::string>{"result 0"}));
}

TEST_F(DragDropTest, AFrameworkExceptionFromATargetIsReportedAndEndsTheDrag)
{
    class CThrowingTarget : public CBlockTarget {
    public:
        DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) override { AfxThrowFileException(2, -1, "a.vlm"); }
    } throwing;
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "VelTest", "other", WS_POPUP | WS_VISIBLE, 200, 200, 100, 80, nullptr, nullptr));
    ASSERT_TRUE(throwing.Register(&other));
    for (int i = 0; i < 5; ++i)
        vel::ProcessPendingEvents();
    ScriptedMessageBoxes boxes;
    Drag({S::MoveTo(other, 10, 10), S::MoveTo(other, 12, 10), S::DropAt(other, 12, 10)});
    EXPECT_EQ(m_log, (std::vector<std::string>{"enter 10,10 L", "result 0"}));
    EXPECT_EQ(boxes.Shown().size(), 1u);
    throwing.Revoke();
    other.DestroyWindow();
}

// A list whose item drags (LVN_BEGINDRAG) run a drag of the block, as a
// list of materials does: the press and the moves reach the list's
// viewport, not a window of ours.
class CListSourceWnd : public CWnd {
public:
    CListCtrl m_list;
    void OnBeginDrag(NMHDR*, LRESULT* result)
    {
        COleDataSource source;
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
        std::strcpy(static_cast<char*>(GlobalLock(h)), "list item");
        GlobalUnlock(h);
        source.CacheGlobalData(static_cast<CLIPFORMAT>(BlockFormat()), h);
        Log("result " + std::to_string(source.DoDragDrop(DROPEFFECT_COPY)));
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListSourceWnd, CWnd)
    ON_NOTIFY(LVN_BEGINDRAG, 7, OnBeginDrag)
END_MESSAGE_MAP()

TEST_F(DragDropTest, ADragStartedByAListReachesItsTarget)
{
    CListSourceWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "VelTest", "list", WS_POPUP | WS_VISIBLE, 20, 150, 150, 100, nullptr, nullptr));
    ASSERT_TRUE(wnd.m_list.Create(WS_CHILD | WS_VISIBLE | LVS_LIST | LVS_SINGLESEL, CRect(0, 0, 150, 100), &wnd, 7));
    ASSERT_EQ(wnd.m_list.InsertItem(0, "素材"), 0);
    for (int i = 0; i < 5; ++i)
        vel::ProcessPendingEvents();
    vel::ScriptDragForTest({S::MoveTo(m_target, 20, 30), S::DropAt(m_target, 20, 30)});
    vel::MouseDownForTest(wnd.m_list, VK_LBUTTON, 8, 6);
    vel::MouseMoveForTest(wnd.m_list, 30, 6);   // far enough for the list to begin a drag
    vel::MouseUpForTest(wnd.m_list, VK_LBUTTON, 30, 6);
    std::vector<std::string> expected = {"enter 20,30 L", "over 20,30 ", "drop 20,30 1 list item", "result 1"};
    EXPECT_EQ(m_log, expected);
    wnd.DestroyWindow();
}

// A view of its own: it takes every drag and scrolls by what it is asked.
class CTestView : public CWnd, public vel::DragDropView {
public:
    std::vector<std::string> m_scrolls;
    DROPEFFECT OnDragEnter(COleDataObject*, DWORD, CPoint p) override
    {
        Log("view enter " + At(p));
        return DROPEFFECT_COPY;
    }
    DROPEFFECT OnDragOver(COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_COPY; }
    void OnDragLeave() override { Log("view leave"); }
    BOOL OnDrop(COleDataObject*, DROPEFFECT effect, CPoint p) override
    {
        Log("view drop " + At(p) + " " + std::to_string(effect));
        return TRUE;
    }
    BOOL OnScrollBy(CSize size, BOOL bDoScroll) override
    {
        std::string line = std::to_string(size.cx) + "," + std::to_string(size.cy) + (bDoScroll ? " do" : " ask");
        if (m_scrolls.empty() || m_scrolls.back() != line || bDoScroll)
            m_scrolls.push_back(line);
        return TRUE;
    }
};

TEST_F(DragDropTest, ARestingPointerAtAViewsEdgeScrollsIt)
{
    CTestView view;
    ASSERT_TRUE(view.CreateEx(0, "VelTest", "view", WS_POPUP | WS_VISIBLE, 500, 20, 200, 100, nullptr, nullptr));
    COleDropTarget plainTarget;   // the framework's own, handing everything to the view
    ASSERT_TRUE(plainTarget.Register(&view));
    for (int i = 0; i < 5; ++i)
        vel::ProcessPendingEvents();
    HWND v = view.m_hWnd;
    Drag({S::MoveTo(v, 100, 50), S::MoveTo(v, 100, 95), S::WaitFor(300), S::MoveTo(v, 100, 50),
          S::MoveTo(v, 3, 50), S::WaitFor(300), S::MoveTo(v, 100, 50), S::DropAt(v, 100, 50)});
    // Into the bottom border the view is left while it scrolls down by a
    // line (a tenth of its height), then entered again; the same to the left.
    std::vector<std::string> expected = {"view enter 100,50", "view leave", "view enter 100,50", "view leave",
                                         "view enter 100,50", "view drop 100,50 1", "result 1"};
    EXPECT_EQ(m_log, expected);
    ASSERT_GE(view.m_scrolls.size(), 4u);
    EXPECT_EQ(view.m_scrolls.front(), "0,10 ask");
    std::vector<std::string> done;
    for (const std::string& s : view.m_scrolls)
        if (s.find(" do") != std::string::npos && (done.empty() || done.back() != s))
            done.push_back(s);
    EXPECT_EQ(done, (std::vector<std::string>{"0,10 do", "-20,0 do"})) << "it scrolled down, then left";
    plainTarget.Revoke();
    view.DestroyWindow();
}

} // namespace
