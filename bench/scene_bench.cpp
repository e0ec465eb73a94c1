// A 1920 x 1080 scene of 200 placements evaluated and drawn per frame:
// moving pictures that fade and scale, keyed texts, a flip book and still
// pictures, over a cleared 32-bit frame.
#include "BenchScene.h"
#include "engine/database/ProgramList.h"

#include <benchmark/benchmark.h>

namespace {

using benchscene::H;
using benchscene::Scene;
using benchscene::W;
using benchscene::Evaluate;

void BM_SceneEvaluate(benchmark::State& state)
{
    Scene scene(true);
    INT frame = 1;
    for (auto _ : state) {
        Evaluate(scene, frame);
        frame = frame % 399 + 1;
    }
}
BENCHMARK(BM_SceneEvaluate)->Unit(benchmark::kMillisecond);

// Argument 1: the pictures fade; 0: they are all opaque.
void BM_SceneEvaluateAndDraw(benchmark::State& state)
{
    Scene scene(state.range(0) != 0);
    INT frame = 1;
    for (auto _ : state) {
        scene.target->Fill(0);
        Evaluate(scene, frame);
        DrawAllPrograms(scene.target.get(), scene.list, W / 2, H / 2, 1.0, nullptr, nullptr);
        frame = frame % 399 + 1;
    }
}
BENCHMARK(BM_SceneEvaluateAndDraw)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
