// The checks before a mailing on a full list (65534 records): reading its records, finding the
// duplicates (a hash of the folded address, so one pass) and the address check of every record
// with the label's and the envelope's room. The goal: well under a second each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "maillist/duplicates.h"
#include "maillist/record_format.h"
#include "print/mailing_check.h"

namespace {

constexpr int record_total = max_record_count;

// Every 50th record repeats the one before it in other spellings; every 7th a state that is no
// abbreviation, some a ZIP code of 6 digits.
const std::string& full_list() {
    static const std::string list = [] {
        std::string bytes;
        char record[200];
        for (int i = 0; i < record_total; ++i) {
            const int person = i % 50 == 49 ? i - 1 : i;
            const bool other = person != i;
            std::snprintf(record, sizeof record,
                          "*\r\n*\r\n%s %05d SURNAME%s\r\n%04d %s\r\n%s %s 627%02d%s\r\n",
                          other ? "N." : "NAME", person, other ? " JR" : "", person % 10000,
                          other ? "Long Street Name Street" : "LONG STREET NAME ST",
                          other ? "Springfield," : "SPRINGFIELD", i % 7 == 0 ? "ILL" : "IL",
                          person % 100, i % 7 == 3 ? "X" : "-1234");
            bytes += record;
        }
        return bytes;
    }();
    return list;
}

void read_records_bench(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(read_address_records(full_list()));
    state.counters["records"] = record_total;
}
BENCHMARK(read_records_bench)->Unit(benchmark::kMillisecond);

void duplicate_groups_bench(benchmark::State& state) {
    const std::vector<AddressRecord> records = read_address_records(full_list());
    size_t groups = 0;
    for (auto _ : state) {
        const auto found = duplicate_groups(records);
        groups = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(duplicate_groups_bench)->Unit(benchmark::kMillisecond);

void check_records_bench(benchmark::State& state) {
    const std::vector<AddressRecord> records = read_address_records(full_list());
    RoomRules rules;
    rules.envelope_room = 1500;
    rules.line_width = [](int, std::string_view line) {
        return static_cast<int>(line.size()) * 25;
    };
    rules.label = label_box(built_in_label_stock(), label_spot(built_in_label_stock(), 0, 0, 0));
    size_t problems = 0;
    for (auto _ : state) {
        const MailingReport report = check_records(records, rules, true);
        problems = report.problems.size();
        benchmark::DoNotOptimize(report);
    }
    state.counters["problems"] = static_cast<double>(problems);
}
BENCHMARK(check_records_bench)->Unit(benchmark::kMillisecond);

}  // namespace
