// Importing a CSV file of 65534 addresses into a new list (through the command's whole path:
// reading the file, converting, merging, the safe rewrite) and exporting that list again; and
// the largest files an import meets: an address book of 100 MB (60000 contacts with long
// notes), and 100 MB of more rows than a list holds, which is refused after reading.
// Peak memory: /usr/bin/time -v build/bench/bench_address_exchange --benchmark_filter=NAME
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

    // A CSV file of about 100 MB: a header and rows of the given number, each padded with a
    // quoted notes column to reach the size.
    std::string big_csv(const char* name, int rows) {
        const std::string path = dir + name;
        if (std::filesystem::exists(path)) return path;
        std::ofstream csv(path, std::ios::binary);
        csv << "First Name,Last Name,Company,Address 1,City,State,Zip,Country,Email,Notes\r\n";
        const size_t row_size = (size_t{100} << 20) / size_t(rows);
        char row[200];
        for (int i = 0; i < rows; ++i) {
            const int n = std::snprintf(row, sizeof row,
                                        "Name%06d,Smith,Company %d Inc,%d Main Street,"
                                        "Springfield,IL,62701,USA,a%d@example.com,\"",
                                        i, i, i, i);
            csv << row;
            for (size_t at = size_t(n) + 3; at < row_size; ++at) csv << (at % 7 ? 'x' : ',');
            csv << "\"\r\n";
        }
        return path;
    }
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

void BM_ImportHundredMegabyteAddressBook(benchmark::State& state) {
    const std::string file = home().big_csv("book.csv", 60000);
    std::FILE* null = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        std::filesystem::remove(home().dir + "BOOK.ML");
        if (run_import(file, "BOOK.ML", {}, null, null) != 0) std::abort();
    }
    std::fclose(null);
}
BENCHMARK(BM_ImportHundredMegabyteAddressBook)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RefuseHundredMegabytesOfTooManyRows(benchmark::State& state) {
    const std::string file = home().big_csv("rows.csv", 400000);
    std::FILE* null = std::fopen("/dev/null", "w");
    for (auto _ : state)
        if (run_import(file, "ROWS.ML", {}, null, null) != 1) std::abort();
    std::fclose(null);
}
BENCHMARK(BM_RefuseHundredMegabytesOfTooManyRows)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
