// A repaint of the workspace view over the 200-placement scene at zoom 1,
// beside the scene's own evaluation and drawing (its background, which the
// view always draws, and its placements) plus one copy of the visible part
// (the goal: the repaint within 1.2 times that).
#include "BenchScene.h"
#include "editor/shell/CVelmoriaView.h"
#include "editor/shell/TimelineLink.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CWorkspaceSet.h"
#include "engine/database/ProgramList.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CWorkSurface.h"
#include "platform/framework/COleDataObject.h"
#include "platform/framework/COleDataSource.h"
#include "platform/gdi/CDC.h"
#include "platform/window/WinUser.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using benchscene::H;
using benchscene::Scene;
using benchscene::W;

// The view's client area.
const int kClientW = 1200, kClientH = 800;

void BM_SceneDrawAndVisibleCopy(benchmark::State& state)
{
    Scene scene(true);
    g_nProjectWidth = W;
    g_nProjectHeight = H;
    g_nProjectBits = 32;
    CBKObjectData background(0);
    CDrawSurface visible(kClientW, kClientH, 32);
    CDC* source = scene.target->GetDC();
    INT frame = 1;
    for (auto _ : state) {
        scene.target->ReleaseDC(source);
        scene.target->Fill(0);
        background.Draw(frame, scene.target.get(), 0, 0, 1.0);
        benchscene::Evaluate(scene, frame);
        DrawAllPrograms(scene.target.get(), scene.list, W / 2, H / 2, 1.0, nullptr, nullptr);
        source = scene.target->GetDC();
        visible.BltFromDC(0, 0, kClientW, kClientH, source, (W - kClientW) / 2, (H - kClientH) / 2);
        frame = frame % 399 + 1;
    }
    scene.target->ReleaseDC(source);
}
BENCHMARK(BM_SceneDrawAndVisibleCopy)->Unit(benchmark::kMillisecond);

// The timeline's current frame, stepped by the benchmark.
class BenchLink : public CTimelineLink {
public:
    INT GetCurrentFrame() const override { return m_frame; }
    INT_PTR GetSelectionCount() const override { return 0; }
    INT GetSelectedIndex(INT_PTR) const override { return -1; }
    INT m_frame = 1;
};

class WorkspaceDoc : public CDocument {
public:
    WorkspaceDoc() { m_bAutoDelete = FALSE; }
};

// The 200-placement scene in a view of kClientW x kClientH in a frame window
// of its own, with the project's globals the view reads; everything is put
// back at the end.
class ViewScene {
public:
    ViewScene() : m_scene(true)
    {
        g_nProjectWidth = W;
        g_nProjectHeight = H;
        g_nProjectBits = 32;
        g_nFrameCount = 400;
        g_pEnvironmentSet = &m_environment;
        g_pWorkspaceSet = &m_workspace;
        for (INT_PTR i = 0; i < m_scene.list.GetSize(); ++i)
            g_ProgramList.Add(m_scene.list[i]);
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CVelmoriaView);
        context.m_pCurrentDoc = &m_doc;
        m_frame = new CFrameWnd;
        m_frame->Create(nullptr, "Workspace", WS_OVERLAPPEDWINDOW, CRect(0, 0, kClientW + 40, kClientH + 60), nullptr,
                        nullptr, 0, &context);
        m_frame->ShowWindow(SW_SHOW);
        vel::ProcessPendingEvents();
        view = g_pView;
        view->RecreateSurfaces();
        view->CenterView();
    }
    ~ViewScene()
    {
        g_pTimelineLink = nullptr;
        m_frame->DestroyWindow();
        vel::ProcessPendingEvents();
        g_ProgramList.RemoveAll();
        delete g_pBackground;
        g_pBackground = nullptr;
        g_pEnvironmentSet = nullptr;
        g_pWorkspaceSet = nullptr;
    }
    ViewScene(const ViewScene&) = delete;
    ViewScene& operator=(const ViewScene&) = delete;

    void Repaint() { view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

    CVelmoriaView* view = nullptr;

private:
    Scene m_scene;
    CEnvironmentSet m_environment;
    CWorkspaceSet m_workspace;
    WorkspaceDoc m_doc;
    CFrameWnd* m_frame = nullptr;
};

void BM_ViewRepaint(benchmark::State& state)
{
    if (!vel::EnsureApplication()) {
        state.SkipWithError("no display");
        return;
    }
    ViewScene scene;
    CVelmoriaView* view = scene.view;
    vel::ProcessPendingEvents();
    CRect client;
    view->GetClientRect(&client);

    BenchLink link;
    g_pTimelineLink = &link;
    for (auto _ : state) {
        scene.Repaint();
        link.m_frame = link.m_frame % 399 + 1;
    }
    g_pTimelineLink = nullptr;
    state.counters["client_w"] = client.Width();
    state.counters["client_h"] = client.Height();
}
BENCHMARK(BM_ViewRepaint)->Unit(benchmark::kMillisecond);

} // namespace

// A drag-over step of the view's own object drag with two placements
// selected (both moved to the pointer, their keys written in memory, the
// view repainted), beside one repaint of the view with the same selection
// (the goal: the step within 1.5 times the repaint).
namespace {

class SelectionLink : public CTimelineLink {
public:
    INT GetCurrentFrame() const override { return 1; }
    INT_PTR GetSelectionCount() const override { return INT_PTR(m_selection.size()); }
    INT GetSelectedIndex(INT_PTR i) const override { return m_selection[size_t(i)]; }
    std::vector<INT> m_selection;
};

// The 200-placement scene in a view of kClientW x kClientH, two of its
// placements selected.
class SelectedScene {
public:
    SelectedScene()
    {
        view = m_view.view;
        g_pTimelineLink = &m_link;
        Repaint();
        // The first two pictures that can be moved at frame 1.
        for (INT i = 0; i < INT(g_ProgramList.GetSize()) && m_link.m_selection.size() < 2; ++i)
            if (CVelmoriaView::IsShownForEditing(*static_cast<CProgramData*>(g_ProgramList[i])))
                m_link.m_selection.push_back(i);
        Repaint();
    }
    void Repaint() { m_view.Repaint(); }
    size_t Selected() const { return m_link.m_selection.size(); }

    CVelmoriaView* view = nullptr;

private:
    // The link outlives the view: the view's end lets go of it first.
    SelectionLink m_link;
    ViewScene m_view;
};

void BM_ViewRepaintTwoSelected(benchmark::State& state)
{
    if (!vel::EnsureApplication()) {
        state.SkipWithError("no display");
        return;
    }
    SelectedScene scene;
    for (auto _ : state)
        scene.Repaint();
    state.counters["selected"] = double(scene.Selected());
}
BENCHMARK(BM_ViewRepaintTwoSelected)->Unit(benchmark::kMillisecond);

void BM_DragOverStepTwoSelected(benchmark::State& state)
{
    if (!vel::EnsureApplication()) {
        state.SkipWithError("no display");
        return;
    }
    SelectedScene scene;
    CVelmoriaView* view = scene.view;
    // The object block of the drag: both grabbed at their centres.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8 * scene.Selected());
    COleDataSource source;
    source.CacheGlobalData(static_cast<CLIPFORMAT>(view->m_nObjectFormat), block);
    COleDataObject data;
    data.AttachSource(&source);
    view->m_hObjectDrag = block;
    CRect client;
    view->GetClientRect(&client);
    const CPoint points[2] = {CPoint(client.Width() / 2, client.Height() / 2),
                              CPoint(client.Width() / 2 + 7, client.Height() / 2 + 5)};
    int step = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(view->OnDragOver(&data, MK_LBUTTON, points[step & 1]));
        // The paint the step asked for, at once.
        scene.Repaint();
        ++step;
    }
    view->m_hObjectDrag = nullptr;
    state.counters["selected"] = double(scene.Selected());
}
BENCHMARK(BM_DragOverStepTwoSelected)->Unit(benchmark::kMillisecond);

} // namespace
