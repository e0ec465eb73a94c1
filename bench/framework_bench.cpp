// The framework's idle update pass and the scroll view's scroll step.
//
// Idle: one pass runs the update handlers of a frame's tool bar of 40
// commands and of its status bar. The loop runs a pass after each burst of
// input or paint events, at most some 100 times a second while the mouse
// moves; the counter "core_percent_at_100_passes" is the share of one core
// that would take (goal: below 1).
//
// Scroll: one step of a scroll view whose client area is 1920 x 1080 moves
// the back image by a row, beside a plain memcpy of a 1920 x 1080 image
// (goal: the step within 1.5 times the copy).
#include "platform/framework/Afx.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const UINT kFirstCommand = 40000;
const int kCommands = 40;

class BenchFrame : public CFrameWnd {
public:
    CToolBar m_bar;
    CStatusBar m_status;
    int m_state[kCommands] = {};
    long long m_updates = 0;
    void OnUpdateAny(CCmdUI* pCmdUI)
    {
        ++m_updates;
        int i = static_cast<int>(pCmdUI->m_nID - kFirstCommand);
        pCmdUI->Enable(m_state[i] % 3 != 0);
        pCmdUI->SetCheck(m_state[i] % 2);
    }
    void OnAny(UINT nID) { ++m_state[nID - kFirstCommand]; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BenchFrame, CFrameWnd)
    ON_UPDATE_COMMAND_UI_RANGE(kFirstCommand, kFirstCommand + kCommands - 1, OnUpdateAny)
    ON_COMMAND_RANGE(kFirstCommand, kFirstCommand + kCommands - 1, OnAny)
END_MESSAGE_MAP()

class BenchApp : public CWinApp {
public:
    BenchApp() : CWinApp("FrameworkBench") {}
};

class BenchView : public CScrollView {
public:
    void OnDraw(CDC*) override {}
};

void BM_IdleUpdatePass40Commands(benchmark::State& state)
{
    if (!vel::EnsureApplication()) {
        state.SkipWithError("no display");
        return;
    }
    BenchApp app;
    auto* frame = new BenchFrame;
    frame->Create(nullptr, "bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 300));
    app.m_pMainWnd = frame;
    UINT ids[kCommands];
    for (int i = 0; i < kCommands; ++i)
        ids[i] = kFirstCommand + static_cast<UINT>(i);
    frame->m_bar.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY);
    frame->m_bar.SetButtons(ids, kCommands);
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    frame->m_status.Create(frame);
    frame->m_status.SetIndicators(indicators, 5);
    frame->ShowWindow(SW_SHOW);
    vel::ProcessPendingEvents();
    auto start = std::chrono::steady_clock::now();
    int passes = 0;
    for (auto _ : state) {
        // The state of a few commands changes between passes, as the
        // program's would.
        frame->m_state[passes % kCommands]++;
        app.OnIdle(0);
        ++passes;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double perPass = passes ? seconds / passes : 0;
    state.counters["core_percent_at_100_passes"] = perPass * 100 * 100;
    state.counters["handlers_per_pass"] = passes ? static_cast<double>(frame->m_updates) / passes : 0;
    frame->DestroyWindow();
    vel::ProcessPendingEvents();
}

struct ScrollSetup {
    BenchApp app;
    CFrameWnd* frame = nullptr;
    BenchView* view = nullptr;
    ScrollSetup()
    {
        frame = new CFrameWnd;
        frame->Create(nullptr, "scroll", WS_POPUP, CRect(0, 0, 2000, 1200));
        app.m_pMainWnd = frame;
        view = new BenchView;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), frame, 1);  // placed here, not by the frame
        view->SetScrollSizes(MM_TEXT, CSize(1920, 100000));
        int bar = ::GetSystemMetrics(SM_CXVSCROLL);
        view->MoveWindow(0, 0, 1920 + bar, 1080);
        frame->ShowWindow(SW_SHOW);
        vel::ProcessPendingEvents();
    }
    ~ScrollSetup()
    {
        frame->DestroyWindow();
        vel::ProcessPendingEvents();
    }
};

void BM_ScrollViewStep1080p(benchmark::State& state)
{
    if (!vel::EnsureApplication()) {
        state.SkipWithError("no display");
        return;
    }
    ScrollSetup setup;
    CRect client;
    setup.view->GetClientRect(&client);
    DWORD* bits = nullptr;
    int w = 0, h = 0, pitch = 0;
    vel::GetWindowBackImage(setup.view->m_hWnd, &bits, &w, &h, &pitch);
    if (w != 1920 || h != 1080) {
        std::fprintf(stderr, "client %d x %d\n", w, h);
        state.SkipWithError("the view's client area is not 1920 x 1080");
        return;
    }
    int step = 1;
    for (auto _ : state) {
        setup.view->OnScrollBy(CSize(0, step));
        step = -step;
    }
    state.SetBytesProcessed(state.iterations() * 1920LL * 1080 * 4);
}

void BM_Memcpy1080p(benchmark::State& state)
{
    std::vector<DWORD> a(1920 * 1080, 0x123456), b(1920 * 1080);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(DWORD));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 1920LL * 1080 * 4);
}

} // namespace

BENCHMARK(BM_IdleUpdatePass40Commands)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollViewStep1080p)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy1080p)->Unit(benchmark::kMicrosecond);
