// Importing a CSV file of 65534 addresses into a new list (through the command's whole path:
// reading the file, converting, merging, the safe rewrite) and exporting that list again.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/address_command.h"
#include "maillist/record_format.h"
#include "platform/program_dir.h"

namespace {

struct BenchHome {
    std::string dir;
    BenchHome() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/tvlbenchXXXXXX";
        dir = ::mkdtemp(pattern.data());
        dir += '/';
        ::setenv("TARVINEL_HOME", dir.c_str(), 1);
        set_program_directory("tarvinel");
        std::ofstream csv(dir + "in.csv", std::ios::binary);
        csv << "First Name,Last Name,Company,Street,City,State,ZIP,Country\r\n";
        char row[200];
        for (int i = 0; i < max_record_count; ++i) {
            std::snprintf(row, sizeof row,
                          "Name%05d,Surname J\xC3\xBCrgen,\"Widgets, Inc.\",%04d Long Street "
                          "Name,Springfield,IL,62701-1234,USA\r\n",
                          i, i % 10000);
            csv << row;
        }
    }
    ~BenchHome() { std::filesystem::remove_all(dir); }
};

BenchHome& home() {
    static BenchHome h;
    return h;
}

void quiet_import(const char* list, bool sorted) {
    std::FILE* null = std::fopen("/dev/null", "w");
    std::filesystem::remove(home().dir + list);
    if (run_import(home().dir + "in.csv", list, {sorted, false}, null, null) != 0) std::abort();
    std::fclose(null);
}

void BM_ImportCsvIntoNewList(benchmark::State& state) {
    home();  // the CSV file is written before the clock runs
    for (auto _ : state) quiet_import("NEW.ML", false);
}
BENCHMARK(BM_ImportCsvIntoNewList)->Unit(benchmark::kMillisecond);

void BM_ImportCsvSortedIntoNewList(benchmark::State& state) {
    for (auto _ : state) quiet_import("SORTED.ML", true);
}
BENCHMARK(BM_ImportCsvSortedIntoNewList)->Unit(benchmark::kMillisecond);

void BM_ExportListToCsv(benchmark::State& state) {
    quiet_import("OUT.ML", false);
    std::FILE* null = std::fopen("/dev/null", "w");
    for (auto _ : state)
        if (run_export("OUT.ML", home().dir + "out.csv", null, null) != 0) std::abort();
    std::fclose(null);
}
BENCHMARK(BM_ExportListToCsv)->Unit(benchmark::kMillisecond);

}  // namespace
