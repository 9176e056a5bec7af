// The mail list operations on a full list: 65534 records of about 80 bytes each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench_home.h"
#include "maillist/mail_list.h"
#include "platform/backend.h"
#include "platform/file_io.h"
#include "platform/program_dir.h"
#include "setup/setup.h"
#include "ui/graphics.h"

namespace {

constexpr int record_total = max_record_count;

// The program directory of the run, removed at the end.

const std::string& full_list() {
    static const std::string list = [] {
        std::string bytes;
        char record[128];
        for (int i = 0; i < record_total; ++i) {
            std::snprintf(record, sizeof record,
                          "*\r\n*\r\nNAME %05d SURNAME JR\r\n%04d Long Street Name\r\nSPRINGFIELD "
                          "IL 62701-1234",
                          i, i % 10000);
            bytes += record;
            if (i + 1 < record_total) bytes += "\r\n";
        }
        return bytes;
    }();
    return list;
}

void write_full_list() {
    close_mail_list_file();
    auto out = platform::OutputFile::create(bench_home() + "BENCH.ML");
    out->write(full_list().data(), full_list().size());
    out->finish();
}

void set_up() {
    if (!start_bench_home()) return;
    std::strcpy(setup.mail_list_name, "BENCH.ML");
    write_full_list();
}

void open_mail_list_bench(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        close_mail_list_file();
        benchmark::DoNotOptimize(open_mail_list());
    }
    state.counters["records"] = record_count;
    close_mail_list_file();
}
BENCHMARK(open_mail_list_bench)->Unit(benchmark::kMillisecond);

void load_last_record_bench(benchmark::State& state) {
    set_up();
    open_mail_list();
    for (auto _ : state) benchmark::DoNotOptimize(load_record(record_total));
    close_mail_list_file();
}
BENCHMARK(load_last_record_bench)->Unit(benchmark::kMillisecond);

void insert_sorted_middle_bench(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        state.PauseTiming();
        write_full_list();
        std::memset(setup.dest_address, 0, sizeof setup.dest_address);
        std::strcpy(setup.dest_address[0], "NAME 32767 NEW");
        std::strcpy(setup.dest_address[1], "1 New Road");
        state.ResumeTiming();
        insert_record_sorted();
    }
    write_full_list();
}
BENCHMARK(insert_sorted_middle_bench)->Unit(benchmark::kMillisecond);

void delete_middle_bench(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        state.PauseTiming();
        write_full_list();
        open_mail_list();
        state.ResumeTiming();
        delete_record(record_total / 2);
    }
    close_mail_list_file();
    write_full_list();
}
BENCHMARK(delete_middle_bench)->Unit(benchmark::kMillisecond);

}  // namespace
