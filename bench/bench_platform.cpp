// Screen work the main screen's redraw is made of: the desktop fill, menu lines of text, and
// saving and restoring the area under a window.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/text.h"

using namespace platform;

static void desktop_fill(benchmark::State& state) {
    clear_device();
    for (auto _ : state) {
        set_fill_style(CLOSE_DOT_FILL, BLUE);
        bar(0, 0, 639, 479);
        set_colour(WHITE);
        rectangle(0, 0, 639, 479);
        benchmark::DoNotOptimize(framebuffer()[1000]);
    }
}
BENCHMARK(desktop_fill);

static void menu_lines(benchmark::State& state) {
    clear_device();
    set_text_kind(4);
    set_colour(BLACK);
    const std::string line = " P - PRINT ENVELOPE NOW (ALL SETTINGS)  ";  // 40 characters
    out_text_xy(0, 0, line);  // glyphs rendered once, as after the first screen
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) out_text_xy(10, (i % 26) * 18, line);
        benchmark::DoNotOptimize(framebuffer()[1000]);
    }
}
BENCHMARK(menu_lines)->Unit(benchmark::kMillisecond);

static void save_and_restore(benchmark::State& state) {
    clear_device();
    std::vector<uint8_t> image(image_size(100, 100, 499, 399));
    for (auto _ : state) {
        get_image(100, 100, 499, 399, image.data());
        put_image(100, 100, image.data(), COPY_PUT);
        benchmark::DoNotOptimize(image[100]);
    }
}
BENCHMARK(save_and_restore)->Unit(benchmark::kMicrosecond);
