// The font picker's costs: one preview box drawn from the largest default soft font (target:
// under one frame, 16 ms) and the scan of a program directory holding 60 font files.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fonts/font_select.h"
#include "platform/backend.h"
#include "platform/disk.h"
#include "platform/program_dir.h"
#include "ui/graphics.h"

namespace fs = std::filesystem;

namespace {

// The build tree's program directory, where the default soft fonts are made: the parent of
// the benchmark's own folder.
std::string build_home() {
    if (const char* home = std::getenv("TARVINEL_HOME")) return home;
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path().string() + "/";
}

void open_headless_screen() {
    if (platform::display_open()) return;
    platform::BackendOptions options;
    options.headless = true;
    start_graphics(options);
}

// Load, parse and draw: what each move in the picker costs.
void BM_preview_largest_default_font(benchmark::State& state) {
    ::setenv("TARVINEL_HOME", build_home().c_str(), 1);
    set_program_directory("tarvinel");
    open_headless_screen();
    if (platform::file_length(program_file_path("TVLTB12.SFL")) <= 0) {
        state.SkipWithError("TVLTB12.SFL not made");
        return;
    }
    for (auto _ : state) preview_soft_font("TVLTB12.SFL", 0);
}
BENCHMARK(BM_preview_largest_default_font)->Unit(benchmark::kMillisecond);

void BM_scan_sixty_font_files(benchmark::State& state) {
    const fs::path dir =
        fs::temp_directory_path() / ("tarvinel_fonts_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A font header and padding: each file is listed.
    std::vector<uint8_t> bytes(1200, 0);
    const std::string header = "\x1b)s64W";
    std::copy(header.begin(), header.end(), bytes.begin());
    for (int i = 0; i < 60; ++i) {
        const std::string name = "FONT" + std::to_string(10 + i) + (i % 2 ? ".SFL" : ".USL");
        platform::write_file_replacing((dir / name).string(), bytes);
    }
    ::setenv("TARVINEL_HOME", (dir.string() + "/").c_str(), 1);
    set_program_directory("tarvinel");
    for (auto _ : state) benchmark::DoNotOptimize(scan_font_files());
    fs::remove_all(dir);
}
BENCHMARK(BM_scan_sixty_font_files)->Unit(benchmark::kMicrosecond);

}  // namespace
