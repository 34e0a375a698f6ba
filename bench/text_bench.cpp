// Text layout costs: a short label once its glyphs are in the atlas, with and without tags.
#include <benchmark/benchmark.h>

#include "platform/text.h"

namespace {

void LayoutLabel(benchmark::State& state, const char* text) {
    salvo::Font& font = salvo::Font::Default();
    salvo::TextStyle style;
    style.size = 48.0f;
    const glm::vec2 box(600.0f, 200.0f);
    font.Layout(text, style, box);  // puts the glyphs in the atlas
    for (auto _ : state) benchmark::DoNotOptimize(font.Layout(text, style, box));
}

// 20 characters: Chinese, digits and signs.
void BM_LayoutLabel(benchmark::State& state) {
    LayoutLabel(state, "任务 12 宽度 +5 获得金币 x300!");
}
BENCHMARK(BM_LayoutLabel);

void BM_LayoutRichLabel(benchmark::State& state) {
    LayoutLabel(state, "任务 <color=#FFCC00>12</color> <size=64>宽度</size> <b>+5</b> 金币x300!");
}
BENCHMARK(BM_LayoutRichLabel);

// A paragraph that wraps onto several lines.
void BM_LayoutWrapped(benchmark::State& state) {
    LayoutLabel(state,
                "Collect the coins on the road and pass through the gates to grow your army. "
                "收集道路上的金币，穿过大门，壮大你的队伍，然后击败最后的首领！");
}
BENCHMARK(BM_LayoutWrapped);

void BM_ParseRichText(benchmark::State& state) {
    const char* text = "任务 <color=#FFCC00>12</color> <size=64>宽度</size> <b>+5</b> 金币x300!";
    for (auto _ : state) benchmark::DoNotOptimize(salvo::ParseRichText(text, glm::vec4(1.0f), 48.0f));
}
BENCHMARK(BM_ParseRichText);

}  // namespace

BENCHMARK_MAIN();
