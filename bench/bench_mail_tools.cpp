// The mail list browser's steps on a full list (65534 records; its deletion is bench_maillist's),
// the file selector's listing of a directory of 10000 files, and the text viewer noting the lines
// of a 5 MB file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_home.h"
#include "entry/mail_list_browser.h"
#include "maillist/mail_list.h"
#include "maillist/text_viewer.h"
#include "platform/backend.h"
#include "platform/disk.h"
#include "platform/file_io.h"
#include "platform/program_dir.h"
#include "setup/setup.h"
#include "tools/file_selector.h"
#include "ui/graphics.h"

namespace {

constexpr int record_total = max_record_count;

// Every record's last name begins with A, but for the last record's Z: a letter walk to Z reads
// the whole list.
void write_full_list() {
    close_mail_list_file();
    std::string bytes;
    char record[128];
    for (int i = 0; i < record_total; ++i) {
        std::snprintf(record, sizeof record,
                      "*\r\n*\r\nNAME %05d %s\r\n%04d Long Street Name\r\nSPRINGFIELD IL 62701\r\n",
                      i, i + 1 == record_total ? "ZED" : "ALDER", i % 10000);
        bytes += record;
    }
    auto out = platform::OutputFile::create(bench_home() + "BENCH.ML");
    out->write(bytes.data(), bytes.size());
    out->finish();
}

void set_up() {
    if (!start_bench_home()) return;
    std::strcpy(setup.mail_list_name, "BENCH.ML");
    setup.mail_list_search_key = 1;
    write_full_list();

    std::filesystem::create_directory(bench_home() + "many");
    for (int i = 0; i < 10000; ++i) {
        std::ofstream(bench_home() + "many/PIC" + std::to_string(i) + (i % 2 ? ".PCX" : ".txt"))
            << "x";
    }
    std::ofstream text(bench_home() + "BIG.TXT", std::ios::binary);
    const std::string line = "A LINE OF SOME TEXT\tWITH A TAB AND SOME MORE WORDS ON IT\r\n";
    for (size_t written = 0; written < 5u * 1024 * 1024; written += line.size()) text << line;
}

// Next and previous at the end of the list: each step loads the record shown.
void browser_step_at_end_bench(benchmark::State& state) {
    set_up();
    open_mail_list();
    uint16_t current = record_total - 1;
    for (auto _ : state) {
        current =
            browser_key(current == record_total ? 0x4800 : 0x5000, current, record_count).record;
        benchmark::DoNotOptimize(load_record(current));
    }
    close_mail_list_file();
}
BENCHMARK(browser_step_at_end_bench)->Unit(benchmark::kMillisecond);

// A letter press that walks from record 2 to the last record.
void browser_letter_walk_bench(benchmark::State& state) {
    set_up();
    open_mail_list();
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_next_with_letter(2, record_count, 'Z'));
    }
    close_mail_list_file();
}
BENCHMARK(browser_letter_walk_bench)->Unit(benchmark::kMillisecond);

void selector_listing_bench(benchmark::State& state) {
    set_up();
    const std::string dir = bench_home() + "many/";
    size_t entries = 0;
    for (auto _ : state) {
        const auto listing =
            listing_entries(platform::find_files(dir, "*"), "*.PCX", false, true, false);
        entries = listing.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(selector_listing_bench)->Unit(benchmark::kMillisecond);

void viewer_open_bench(benchmark::State& state) {
    set_up();
    int last = 0;
    for (auto _ : state) {
        FileBytes input(platform::InputFile::open(bench_home() + "BIG.TXT"));
        last = index_viewer_lines(input).last;
        benchmark::DoNotOptimize(last);
    }
    state.counters["lines"] = last;
}
BENCHMARK(viewer_open_bench)->Unit(benchmark::kMillisecond);

}  // namespace
