// A repaint of a timeline of 200 rows (every row visible, keys and state
// bars on each) beside drawing the same rows' texts and icons alone (the
// goal: within 1.5 times). Each row keeps its evaluation copy across
// repaints, so a repaint reads the frame states it cached.
#include "editor/editors/CFrameView.h"
#include "editor/editors/FrameViewGlobals.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "platform/framework/CWnd.h"
#include "platform/gdi/GdiText.h"
#include "platform/resources/Resources.h"
#include "platform/window/Icons.h"
#include "platform/window/WinUser.h"
#include "resources/editor/resource.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

const int kRows = 200;
const int kWidth = 800;

// Fills the global frame count, object list and program list and builds the view on top of them;
// the destructor takes the windows down before it empties the lists. Both benchmarks use it, so
// they draw the same rows.
struct Project {
    Project()
    {
        g_nFrameCount = 1000;
        for (int i = 0; i < 3; ++i) {
            auto* m = new CObjectData();
            m->m_strName.Format("素材 %d", i);
            m->m_nKindCode = i;
            g_ObjectList.Add(m);
        }
        for (int i = 0; i < kRows; ++i) {
            CString script;
            for (int k = 0; k < 12; ++k) {
                CString line;
                // Keys fall every four frames, shifted by the row number modulo 4, and alternate
                // between show and hide. Row 5 gets show at 1, hide at 5, show at 9, and so on up
                // to hide at 45.
                line.Format("key(%d,%s)\r\n", k * 4 + i % 4, k % 2 ? "hide" : "show");
                script += line;
            }
            auto* p = new CProgramData();
            CString name;
            name.Format("配置 %03d 背景の前の画像", i);
            // Indices 0 to 2 are the objects added above, so this relies on the object list being
            // empty when the constructor starts.
            auto* m = static_cast<CObjectData*>(g_ObjectList[i % 3]);
            p->SetData(DWORD(i), name, m->m_strName, "", script, CByteArray(), m);
            p->m_strObjectName = name;
            g_ProgramList.Add(p);
        }
        host.CreateEx(0, "TimelineBenchHost", "host", WS_POPUP, 0, 0, kWidth, 100, nullptr, nullptr);
        view = new CFrameView();
        // 18 pixels above the rows and 33 for each row: 18 + 200 * 33 = 6618, tall enough for
        // every row to be in view. The drawing loop of the second benchmark repeats these two
        // numbers and must change with them.
        const int height = 18 + kRows * 33;
        view->Create(nullptr, "FrameListViewEx", 0x0001040D, CRect(0, 0, kWidth, height), &host, IDC_FV_VIEW);
        view->m_cxClient = kWidth;
        view->m_cyClient = height;
        view->UpdateLayout(1, 0);
        view->SetCurrentFrame(20, 0, 3);
    }
    ~Project()
    {
        // The view is a child window of the host, so its window and object go first; destroying
        // the host first would take the child window with it.
        view->DestroyWindow();
        delete view;
        host.DestroyWindow();
        DeleteAllObjects();
    }
    CWnd host;
    CFrameView* view = nullptr;
};

void BM_TimelineRepaint(benchmark::State& state)
{
    // This comes before the Project, whose constructor already creates windows.
    if (!vel::EnsureApplication()) {
        state.SkipWithError("no display");
        return;
    }
    Project project;
    CFrameView* v = project.view;
    v->PaintBuffer();  // the rows take their copies once
    for (auto _ : state) {
        v->PaintBuffer();
        benchmark::ClobberMemory();
    }
    state.counters["copies"] = v->m_nCopiesMade;
    state.counters["rows"] = v->m_nRowCount;
}
BENCHMARK(BM_TimelineRepaint)->Unit(benchmark::kMillisecond);

// The same rows' number, name, kind icon and key icons, drawn into the same
// back buffer without the timeline.
void BM_RowTextsAndIconsAlone(benchmark::State& state)
{
    if (!vel::EnsureApplication()) {
        state.SkipWithError("no display");
        return;
    }
    Project project;
    CFrameView* v = project.view;
    v->PaintBuffer();
    HDC dc = v->GetBufferDC();
    HFONT font = CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FF_SWISS, nullptr);
    // Indexed by i % 3, in step with the kind codes 0, 1 and 2 that Project hands out to its rows.
    HICON kinds[3] = {LoadIcon(GetProgramResourceModule(), MAKEINTRESOURCE(IDI_FV_KIND_PICTURE)),
                      LoadIcon(GetProgramResourceModule(), MAKEINTRESOURCE(IDI_FV_KIND_MOVIE)),
                      LoadIcon(GetProgramResourceModule(), MAKEINTRESOURCE(IDI_FV_KIND_SOUND))};
    HICON key = LoadIcon(GetProgramResourceModule(), MAKEINTRESOURCE(IDI_FV_KEY));
    // The font that was selected before is kept so that it can be put back: a font must not be
    // deleted while a DC still holds it.
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    for (auto _ : state) {
        // Clears the whole buffer on every pass, so that each one draws over the same white
        // ground.
        PatBlt(dc, 0, 0, kWidth, v->m_cyClient, WHITENESS);
        for (int i = 0; i < kRows; ++i) {
            auto* p = static_cast<CProgramData*>(g_ProgramList[i]);
            const int top = 18 + i * 33;
            CString number;
            number.Format("%02d", i + 1);
            RECT rn = {2, top + 8, 24, top + 32};
            DrawText(dc, number, number.GetLength(), &rn, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
            DrawIconEx(dc, 24, top, kinds[i % 3], 32, 32, 0, nullptr, DI_NORMAL);
            RECT rc = {59, top, 150, top + 32};
            DrawText(dc, p->m_strObjectName, p->m_strObjectName.GetLength(), &rc,
                     DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
            for (int k = 0; k < p->GetKeyCount(); ++k) {
                int f = int(p->GetKeyFrames()[k]);
                // A key on frame m_nHPos or earlier is left out, and the first frame after it
                // lands at x = 150. With m_nHPos at 4, a key on frame 5 is drawn at 150 and one on
                // frame 9 at 150 + 4 * 16 = 214.
                if (f > v->m_nHPos && f - v->m_nHPos < v->m_nVisibleColumns)
                    DrawIconEx(dc, 150 + (f - v->m_nHPos - 1) * 16, top, key, 8, 8, 0, nullptr, DI_NORMAL);
            }
        }
        benchmark::ClobberMemory();
    }
    SelectObject(dc, old);
    DeleteObject(font);
}
BENCHMARK(BM_RowTextsAndIconsAlone)->Unit(benchmark::kMillisecond);

} // namespace
