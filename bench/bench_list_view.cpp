// The list view, find and sort on a full list: 65534 records of about 80 bytes each, in no
// order. Goal: opening the view and moving a screen, and finding, well under 0.1 s each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench_home.h"
#include "entry/mail_list_view.h"
#include "maillist/list_search.h"
#include "maillist/list_sort.h"
#include "maillist/mail_list.h"
#include "platform/backend.h"
#include "platform/file_io.h"
#include "setup/setup.h"
#include "ui/graphics.h"

namespace {

const std::string& full_list() {
    static const std::string list = [] {
        std::string bytes;
        char record[128];
        for (int i = 0; i < max_record_count; ++i) {
            std::snprintf(record, sizeof record,
                          "*\r\n*\r\nMR NAME%05d SURNAME%05d JR\r\n%04d Long Street Name\r\n"
                          "SPRINGFIELD IL %05d-1234",
                          i, (i * 7919) % 65534, i % 10000, int((i * 104729LL) % 100000));
            bytes += record;
            if (i + 1 < max_record_count) bytes += "\r\n";
        }
        return bytes;
    }();
    return list;
}

void write_full_list() {
    auto out = platform::OutputFile::create(bench_home() + "BENCH.ML");
    out->write(full_list().data(), full_list().size());
    out->finish();
}

void set_up() {
    if (!start_bench_home()) return;
    std::strcpy(setup.mail_list_name, "BENCH.ML");
    write_full_list();
}

// The headless screen afresh with the keys to come.
void keys(const std::string& script) {
    stop_graphics();
    platform::BackendOptions options;
    options.headless = true;
    options.script_text = script;
    start_graphics(options);
}

// Read, index and draw the view, then a page down and Esc.
void open_view_and_move_a_screen(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        state.PauseTiming();
        keys("key PgDn\nkey Esc\n");
        state.ResumeTiming();
        benchmark::DoNotOptimize(mail_list_view(30000));
    }
}
BENCHMARK(open_view_and_move_a_screen)->Unit(benchmark::kMillisecond);

// A find as the browser makes it: the list read and indexed, every line looked in.
void find_in_list(benchmark::State& state) {
    set_up();
    list_find_text = "surname12345";
    uint16_t found = 0;
    for (auto _ : state) found = find_in_active_list(1, true, true);
    state.counters["found"] = found;
}
BENCHMARK(find_in_list)->Unit(benchmark::kMillisecond);

// Finding again in the view's index, as N and P do.
void find_in_index(benchmark::State& state) {
    set_up();
    ListIndex index;
    read_list_index(full_list(), index);
    size_t found = 0;
    for (auto _ : state) found = find_records(index, "62701").size();
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(find_in_index)->Unit(benchmark::kMillisecond);

// A sort by ZIP code of the unsorted list: read, sort, the new copy written and renamed.
void sort_by_zip(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        state.PauseTiming();
        write_full_list();
        state.ResumeTiming();
        benchmark::DoNotOptimize(sort_list_file(bench_home() + "BENCH.ML", SortOrder::zip).ok);
    }
}
BENCHMARK(sort_by_zip)->Unit(benchmark::kMillisecond);

void sort_by_surname(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        state.PauseTiming();
        write_full_list();
        state.ResumeTiming();
        benchmark::DoNotOptimize(sort_list_file(bench_home() + "BENCH.ML", SortOrder::surname).ok);
    }
}
BENCHMARK(sort_by_surname)->Unit(benchmark::kMillisecond);

}  // namespace
