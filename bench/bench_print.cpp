// The bar-code font's expansion and the printer channel's throughput into a file port.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/file_io.h"
#include "platform/printer_port.h"
#include "print/barcode_font.h"
#include "print/lzw.h"
#include "printer/printer.h"
#include "setup/setup.h"

namespace {

// The expansion alone, tables already allocated.
void BM_lzw_expand_stored_stream(benchmark::State& state) {
    lzw_allocate();
    const auto stream = barcode_font_stream();
    for (auto _ : state) {
        size_t next = 0;
        size_t written = 0;
        lzw_expand([&] { return next < stream.size() ? int{stream[next++]} : -1; },
                   [&](uint8_t) { ++written; });
        benchmark::DoNotOptimize(written);
    }
    lzw_release();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * barcode_font_size);
}
BENCHMARK(BM_lzw_expand_stored_stream);

// As a download does it: tables taken, expanded, given back.
void BM_expand_barcode_font(benchmark::State& state) {
    for (auto _ : state) {
        size_t written = 0;
        expand_barcode_font([&](uint8_t) { ++written; });
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * barcode_font_size);
}
BENCHMARK(BM_expand_barcode_font);

// Bytes per second through printer_send_byte into a file port (flushed as at a wait).
void BM_file_port_throughput(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tarvinel_bench_" + std::to_string(::getpid()) + ".pcl"))
                                 .string();
    ::setenv("TARVINEL_LPT1", path.c_str(), 1);
    setup = factory_setup();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) printer_send_byte(static_cast<uint8_t>(i));
        platform::printer_flush_all();
        state.PauseTiming();
        platform::remove_file(path);
        state.ResumeTiming();
    }
    platform::printer_close_all();
    platform::remove_file(path);
    ::unsetenv("TARVINEL_LPT1");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_file_port_throughput)->Arg(65536);

}  // namespace
