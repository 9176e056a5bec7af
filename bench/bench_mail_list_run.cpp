// Whole headless runs of the program printing a mail list into a file port: the envelope run
// and the label job over lists of 1,000 and 10,000 records, also on an A4 stock from the command
// line into a file and a pdf: port. Reported per run: the program's
// CPU time (child_cpu_s) and its peak memory (peak_kb), which must not grow with the list.
// The envelope run and the label job to a pdf: port also report their wall time, the PDF's
// size and its pages (goals for 10,000 records: under 1.5 s of CPU for the envelopes and 1 s
// for the labels, peak memory under 40 MiB and the same at 1,000, under 1.5 KB per envelope
// page and 25 KB per label sheet).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_home.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ChildUse {
    double cpu_s = 0;
    long peak_kb = 0;
    int status = -1;
};

// Runs the program in `home` with the arguments; its exit status and resource use.
ChildUse run_program(const fs::path& home, std::vector<std::string> args, const std::string& lpt1,
                     const std::string& templates = "") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("TARVINEL_", 0) != 0) env.push_back(v);
    }
    env.push_back("TARVINEL_HOME=" + home.string());
    if (!lpt1.empty()) env.push_back("TARVINEL_LPT1=" + lpt1);
    if (!templates.empty()) env.push_back("TARVINEL_LABEL_TEMPLATES=" + templates);
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = TARVINEL_EXE;
    std::vector<char*> argv{exe.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ChildUse use;
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return use;
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid) return use;
    use.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    use.cpu_s = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec +
                ru.ru_stime.tv_usec / 1e6;
    use.peak_kb = ru.ru_maxrss;
    return use;
}

// The PDF's page count, as pdfinfo reads it; 0 when it cannot.
int pdf_pages(const fs::path& pdf) {
    int pages = 0;
    const std::string command = "pdfinfo '" + pdf.string() + "' 2>/dev/null";
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, p))
            if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
        ::pclose(p);
    }
    return pages;
}

// keys: the print menu item and its answer. The jobs read keys between records, so quit waits
// (virtual time) until just after the job; a longer wait would time the idle main menu.
// pdf: the run goes to a pdf: port instead of LPT1.PCL.
void run_job(benchmark::State& state, const std::string& keys, long job_ms, bool pdf = false) {
    const int records = static_cast<int>(state.range(0));
    const fs::path home = make_run_home(records);
    const fs::path script = home / "script.txt";
    {
        std::ofstream s(script);
        s << "wait 100\nkey x\nkey p\n"
          << keys << "wait " << job_ms * records + 3000 << "\nkey q\n";
    }
    const fs::path output = home / (pdf ? "run.pdf" : "LPT1.PCL");
    ChildUse use;
    double wall_s = 0;
    for (auto _ : state) {
        fs::remove(output);
        const auto start = std::chrono::steady_clock::now();
        use = run_program(home, {"--headless", "--script", script.string()},
                          pdf ? "pdf:" + output.string() : "");
        wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(use.cpu_s);
    }
    if (use.status != 0 || !fs::exists(output))
        state.SkipWithError("the program did not quit normally");
    state.counters["child_cpu_s"] = use.cpu_s;
    state.counters["peak_kb"] = static_cast<double>(use.peak_kb);
    const double kb = fs::exists(output) ? static_cast<double>(fs::file_size(output)) / 1024 : 0;
    state.counters[pdf ? "pdf_kb" : "printer_kb"] = kb;
    if (pdf) {
        state.counters["wall_s"] = wall_s;
        const int pages = pdf_pages(output);
        state.counters["pages"] = pages;
        if (pages > 0) state.counters["kb_per_page"] = kb / pages;
    }
    fs::remove_all(home);
}

void BM_envelope_run(benchmark::State& state) { run_job(state, "key e\nkey y\n", 6000); }
void BM_label_job(benchmark::State& state) { run_job(state, "key m\nkey Enter\n", 0); }

// The command-line label job on an A4 stock of 21 (Avery L7160, 63.5 x 38.1 mm), into a PCL
// file or a pdf: port. Goals: under 1 s and 5 s of CPU, peak memory flat.
const char* const a4_stock = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Avery" part="L7160" size="A4" _description="Mailing labels">
    <Label-rectangle id="0" width="181.4" height="108.0" round="5">
      <Markup-margin size="5"/>
      <Layout nx="3" ny="7" x0="21.2" y0="43.9" dx="187.2" dy="108.0"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
)";
void label_job_a4(benchmark::State& state, bool pdf) {
    const int records = static_cast<int>(state.range(0));
    const fs::path home = make_run_home(records);
    fs::create_directories(home / "templates");
    std::ofstream(home / "templates" / "a4-templates.xml") << a4_stock;
    const fs::path output = home / (pdf ? "labels.pdf" : "LPT1.PCL");
    ChildUse use;
    double wall_s = 0;
    for (auto _ : state) {
        fs::remove(output);
        const auto start = std::chrono::steady_clock::now();
        use = run_program(home, {"--print-labels", "TVL.ML", "--stock", "Avery L7160"},
                          pdf ? "pdf:" + output.string() : "", (home / "templates").string());
        wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(use.cpu_s);
    }
    if (use.status != 0 || !fs::exists(output)) state.SkipWithError("the label job failed");
    state.counters["child_cpu_s"] = use.cpu_s;
    state.counters["peak_kb"] = static_cast<double>(use.peak_kb);
    state.counters["wall_s"] = wall_s;
    state.counters[pdf ? "pdf_kb" : "printer_kb"] =
        fs::exists(output) ? static_cast<double>(fs::file_size(output)) / 1024 : 0;
    fs::remove_all(home);
}
void BM_label_job_a4(benchmark::State& state) { label_job_a4(state, false); }
void BM_label_job_a4_to_pdf(benchmark::State& state) { label_job_a4(state, true); }
void BM_envelope_run_to_pdf(benchmark::State& state) { run_job(state, "key e\nkey y\n", 0, true); }
void BM_label_job_to_pdf(benchmark::State& state) { run_job(state, "key m\n", 0, true); }

BENCHMARK(BM_envelope_run)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_envelope_run_to_pdf)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_label_job)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_label_job_a4)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_label_job_a4_to_pdf)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_label_job_to_pdf)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
