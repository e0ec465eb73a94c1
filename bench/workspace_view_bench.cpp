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
#include "platform/gdi/CDC.h"
#include "platform/window/WinUser.h"

#include <benchmark/benchmark.h>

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

void BM_ViewRepaint(benchmark::State& state)
{
    if (!vel::EnsureApplication()) {
        state.SkipWithError("no display");
        return;
    }
    Scene scene(true);
    g_nProjectWidth = W;
    g_nProjectHeight = H;
    g_nProjectBits = 32;
    g_nFrameCount = 400;
    CEnvironmentSet environment;
    CWorkspaceSet workspace;
    g_pEnvironmentSet = &environment;
    g_pWorkspaceSet = &workspace;
    for (INT_PTR i = 0; i < scene.list.GetSize(); ++i)
        g_ProgramList.Add(scene.list[i]);

    WorkspaceDoc doc;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CVelmoriaView);
    context.m_pCurrentDoc = &doc;
    auto* frameWnd = new CFrameWnd;
    frameWnd->Create(nullptr, "Workspace", WS_OVERLAPPEDWINDOW, CRect(0, 0, kClientW + 40, kClientH + 60), nullptr,
                     nullptr, 0, &context);
    frameWnd->ShowWindow(SW_SHOW);
    vel::ProcessPendingEvents();
    CVelmoriaView* view = g_pView;
    view->RecreateSurfaces();
    view->CenterView();
    vel::ProcessPendingEvents();
    CRect client;
    view->GetClientRect(&client);

    BenchLink link;
    g_pTimelineLink = &link;
    for (auto _ : state) {
        view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        link.m_frame = link.m_frame % 399 + 1;
    }
    g_pTimelineLink = nullptr;
    state.counters["client_w"] = client.Width();
    state.counters["client_h"] = client.Height();

    frameWnd->DestroyWindow();
    vel::ProcessPendingEvents();
    g_ProgramList.RemoveAll();
    delete g_pBackground;
    g_pBackground = nullptr;
    g_pEnvironmentSet = nullptr;
    g_pWorkspaceSet = nullptr;
}
BENCHMARK(BM_ViewRepaint)->Unit(benchmark::kMillisecond);

} // namespace
