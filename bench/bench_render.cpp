// The renderer's costs (target: under 10 ms per envelope page): the factory envelope job read
// into its page, downloads included; one envelope page of a 100-envelope run whose fonts were
// loaded once; and an envelope page rasterized into its sheet. And a whole mail-list run to a
// pdf: port, each envelope its own page (targets for 10,000 envelopes: under 10 s of CPU,
// memory flat, a PDF under 30 MB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/render_command.h"
#include "platform/printer_port.h"
#include "print/barcode_font.h"
#include "print/envelope_job.h"
#include "render/page.h"
#include "setup/setup.h"

namespace {

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replace_all(std::string& s, const std::string& what, const std::string& with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

// The factory envelope's printer bytes: the kept sequence with the default soft fonts and the
// bar-code font in place of their tokens.
std::string factory_job() {
    std::string job = read_whole(std::string(TARVINEL_TEST_DATA) + "/factory_envelope.pcl");
    for (const char* name : {"TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL"})
        replace_all(job, std::string("<font ") + name + ">",
                    read_whole(std::string(TARVINEL_BUILD_HOME) + "/" + name));
    std::string barcode;
    expand_barcode_font([&](uint8_t b) { barcode += static_cast<char>(b); });
    replace_all(job, "<barcode font>", barcode);
    return job;
}

render::Document render_bytes(const std::string& job) {
    return render::render_pcl({reinterpret_cast<const uint8_t*>(job.data()), job.size()});
}

void BM_render_factory_envelope_job(benchmark::State& state) {
    const std::string job = factory_job();
    if (render_bytes(job).pages.size() != 1) state.SkipWithError("the job gives no page");
    for (auto _ : state) benchmark::DoNotOptimize(render_bytes(job));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * job.size()));
}
BENCHMARK(BM_render_factory_envelope_job)->Unit(benchmark::kMillisecond);

// A mail-list run: downloads once, then the items and a form feed per envelope.
void BM_render_envelope_page_of_a_run(benchmark::State& state) {
    const std::string first = factory_job();
    const std::string items = first.substr(first.find("\x1b(200X"));
    std::string run = first;
    constexpr int envelopes = 100;
    for (int i = 1; i < envelopes; ++i) run += items;
    if (render_bytes(run).pages.size() != envelopes) state.SkipWithError("wrong page count");
    for (auto _ : state) benchmark::DoNotOptimize(render_bytes(run));
    state.SetItemsProcessed(state.iterations() * envelopes);
}
BENCHMARK(BM_render_envelope_page_of_a_run)->Unit(benchmark::kMillisecond);

void BM_rasterize_envelope_page(benchmark::State& state) {
    const render::Document doc = render_bytes(factory_job());
    if (doc.pages.empty()) return state.SkipWithError("the job gives no page");
    for (auto _ : state) benchmark::DoNotOptimize(render::rasterize(doc.pages[0]));
}
BENCHMARK(BM_rasterize_envelope_page)->Unit(benchmark::kMillisecond);

// The process's peak resident memory so far, MB.
double peak_memory_mb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A mail-list run of range(0) envelopes sent to a pdf: port as the program sends it (the
// factory envelope with its downloads, then the items and a form feed per envelope), its page
// cut to the factory envelope, then ended: rendered, written and replacing the file. Counters:
// the PDF's size and the peak memory after the run (the runs go from small to large, so a flat
// memory shows as the same peak for every size).
void BM_mail_list_run_to_a_pdf_port(benchmark::State& state) {
    const int envelopes = static_cast<int>(state.range(0));
    const std::string first = factory_job();
    const std::string items = first.substr(first.find("\x1b(200X"));
    std::string run = first;
    for (int i = 1; i < envelopes; ++i) run += items;
    const std::string pdf = std::filesystem::temp_directory_path().string() + "/tvlbench-" +
                            std::to_string(::getpid()) + ".pdf";
    ::setenv("TARVINEL_LPT1", ("pdf:" + pdf).c_str(), 1);
    install_job_renderer();
    const platform::PageCut cut = envelope_page_cut(factory_setup());
    for (auto _ : state) {
        for (char c : run) platform::printer_send(0, static_cast<uint8_t>(c));
        platform::printer_set_job_cut(0, cut);
        if (platform::printer_end_job(0) != platform::JobEnd::done)
            state.SkipWithError("the PDF was not written");
    }
    std::error_code error;
    state.counters["pdf_MB"] = static_cast<double>(std::filesystem::file_size(pdf, error)) / 1e6;
    state.counters["peak_memory_MB"] = peak_memory_mb();
    state.counters["job_MB"] = static_cast<double>(run.size()) / 1e6;
    std::filesystem::remove(pdf, error);
    platform::set_job_renderer(nullptr);
    ::unsetenv("TARVINEL_LPT1");
}
BENCHMARK(BM_mail_list_run_to_a_pdf_port)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
