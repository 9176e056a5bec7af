// Envelope runs of 1,000 and 10,000 records to a print: queue of a private print service (the
// one the print-service tests start): each run's PDF is streamed to the queue as it is made,
// so the program's peak memory (peak_kb) is the same for both. Also reported: its CPU time
// (child_cpu_s) and the bytes the service received (spooled_bytes).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/print_service.h"
#include "run_home.h"

namespace {

namespace fs = std::filesystem;
using namespace print_service_test;

PrintService& print_service() {
    static PrintService service;
    return service;
}

void BM_EnvelopeRunToPdfQueue(benchmark::State& state) {
    PrintService& service = print_service();
    if (!service.missing.empty() || !service.failure.empty()) {
        state.SkipWithError(("no print service: " + service.missing + service.failure).c_str());
        return;
    }
    const int records = static_cast<int>(state.range(0));
    const fs::path home = make_run_home(records);
    ::setenv("TARVINEL_HOME", home.c_str(), 1);
    ::setenv("TARVINEL_LPT1", "print:tvl_pcl", 1);
    long peak_kb = 0;
    double cpu_s = 0;
    for (auto _ : state) {
        const pid_t pid = spawn({TARVINEL_EXE, "--print-run", "TVL.ML"}, home / "log.txt");
        int status = 0;
        rusage ru{};
        if (pid < 0 || ::wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError(("the run failed: " + read_all(home / "log.txt")).c_str());
            break;
        }
        peak_kb = std::max(peak_kb, ru.ru_maxrss);
        cpu_s = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec +
                ru.ru_stime.tv_usec / 1e6;
    }
    ::unsetenv("TARVINEL_LPT1");
    ::unsetenv("TARVINEL_HOME");
    state.counters["peak_kb"] = static_cast<double>(peak_kb);
    state.counters["child_cpu_s"] = cpu_s;
    state.counters["spooled_bytes"] = static_cast<double>(service.newest_spooled_document().size());
    fs::remove_all(home);
}
BENCHMARK(BM_EnvelopeRunToPdfQueue)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
