// Label template libraries a careless or hostile folder may hold: a long chain of equivalents
// listed from its far end, and a stock of many labels printed in a run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "print/label_stock.h"
#include "print/label_templates.h"

namespace {

std::string chain_xml(int length) {
    std::string xml = "<?xml version=\"1.0\"?>\n<Glabels-templates>\n";
    for (int n = length; n >= 1; --n)
        xml += "<Template brand=\"B\" part=\"E" + std::to_string(n) + "\" equiv=\"" +
               (n == length ? std::string("BASE") : "E" + std::to_string(n + 1)) + "\"/>\n";
    xml +=
        "<Template brand=\"B\" part=\"BASE\" size=\"US-Letter\"><Label-rectangle id=\"0\" "
        "width=\"2in\" height=\"1in\"><Layout nx=\"3\" ny=\"10\" x0=\"0.25in\" y0=\"0.5in\" "
        "dx=\"2.75in\" dy=\"1in\"/></Label-rectangle></Template>\n</Glabels-templates>\n";
    return xml;
}

void BM_equivalent_chain(benchmark::State& state) {
    const std::string xml = chain_xml(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<TemplateFile> files{read_label_templates(xml)};
        benchmark::DoNotOptimize(resolve_equivalents(std::move(files)));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_equivalent_chain)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

// 200 labels' places on a stock of 100 x 100 labels, the most a sheet may hold.
void BM_places_on_a_large_stock(benchmark::State& state) {
    LabelStock stock;
    stock.brand = "B";
    stock.part = "MANY";
    stock.paper = label_paper_by_id("US-Letter");
    stock.width = stock.height = 20;
    stock.layouts = {{100, 100, 0, 0, 20, 20}};
    for (auto _ : state)
        for (uint64_t i = 0; i < 200; ++i) benchmark::DoNotOptimize(label_spot(stock, i, 0, 0));
}
BENCHMARK(BM_places_on_a_large_stock)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
