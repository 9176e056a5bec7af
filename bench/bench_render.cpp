// The renderer's costs (target: under 10 ms per envelope page): the factory envelope job read
// into its page, downloads included; one envelope page of a 100-envelope run whose fonts were
// loaded once; and an envelope page rasterized into its sheet.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "print/barcode_font.h"
#include "render/page.h"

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

}  // namespace
