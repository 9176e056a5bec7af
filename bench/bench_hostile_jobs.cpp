// Saved printer jobs made to cost without end, rendered by "--render" into a PDF or pictures
// (target: any job of up to 256 MB ends within a minute and under 1 GB of memory). Each job is
// written to a file first; each rendering runs in a child process of its own, so its time and
// peak memory are its own. Counters: CPU seconds, peak memory, the job's and the output's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/render_command.h"

namespace {

namespace fs = std::filesystem;

using Writer = std::function<void(std::FILE*)>;

std::string esc(const std::string& rest) { return "\033" + rest; }

void put(std::FILE* f, const std::string& s, long times = 1) {
    for (long i = 0; i < times; ++i) std::fwrite(s.data(), 1, s.size(), f);
}

std::string repeat(const std::string& s, int n) {
    std::string all;
    for (int i = 0; i < n; ++i) all += s;
    return all;
}

constexpr long job_bytes = 250L << 20;  // the jobs that fill the size a saved job may have

// A rule at each of 30,000 places, in a macro.
std::string rules_macro() {
    std::string body;
    for (int i = 0; i < 30'000; ++i)
        body += esc("*p" + std::to_string(100 + (i % 200) * 10) + "x" +
                    std::to_string(100 + (i / 200) % 300 * 10) + "Y") +
                esc("*c5a5b0P");
    return esc("&f1y0X") + body + esc("&f1X");
}

void render_job(benchmark::State& state, const Writer& write, const std::string& output_tail) {
    const std::string dir =
        fs::temp_directory_path().string() + "/tvlhostile-" + std::to_string(::getpid());
    fs::create_directories(dir);
    const std::string job = dir + "/job.pcl", output = dir + "/out" + output_tail;
    const std::string message =
        fs::temp_directory_path().string() + "/tvlhostile-message-" + std::to_string(::getpid());
    std::FILE* f = std::fopen(job.c_str(), "wb");
    put(f, esc("E"));
    write(f);
    std::fclose(f);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            std::FILE* quiet = std::fopen("/dev/null", "w");
            std::FILE* said = std::fopen(message.c_str(), "w");
            const int status = run_render(job, output, false, quiet, said);
            std::fclose(said);
            ::_exit(status);
        }
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("render failed");
        state.counters["cpu_s"] =
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        state.counters["peak_memory_MB"] = usage.ru_maxrss / 1024.0;
    }
    // The label: the bound that stopped the job, as the message names it.
    std::FILE* said = std::fopen(message.c_str(), "r");
    char line[512] = "";
    if (said && std::fgets(line, sizeof line, said)) {
        std::string text = line;
        const size_t over = text.find("(over "), end = text.find(')', over);
        state.SetLabel(over != std::string::npos && end != std::string::npos
                           ? text.substr(over + 6, end - over - 6)
                           : text.substr(text.find(": ", text.find(": ") + 1) + 2));
    }
    if (said) std::fclose(said);
    std::error_code error;
    fs::remove(message, error);
    state.counters["job_MB"] = static_cast<double>(fs::file_size(job, error)) / 1e6;
    double written = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path() != job) written += static_cast<double>(e.file_size());
    state.counters["output_MB"] = written / 1e6;
    fs::remove_all(dir, error);
}

#define HOSTILE(name, tail, ...)                                                      \
    void BM_##name(benchmark::State& state) { render_job(state, __VA_ARGS__, tail); } \
    BENCHMARK(BM_##name)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)

// A macro of 30,000 rules called 10,000 times on one page, and with a page each call.
HOSTILE(macro_of_rules_called_10000_times, ".pdf",
        [](std::FILE* f) { put(f, rules_macro() + repeat(esc("&f1y2X"), 10'000)); });
HOSTILE(macro_of_rules_called_10000_times_a_page_each, ".pdf",
        [](std::FILE* f) { put(f, rules_macro() + repeat(esc("&f1y2X\f"), 10'000)); });
// A million rules printed 999 times.
HOSTILE(million_rules_999_copies, ".pdf", [](std::FILE* f) {
    put(f, esc("&l999X"));
    put(f, esc("*p100x100Y") + esc("*c5a5b0P"), 1'000'000);
    put(f, "\f");
});
// Form feeds: 100 KB, and as many as the job's size allows, 99 copies each.
HOSTILE(form_feeds_100KB, ".pdf", [](std::FILE* f) { put(f, "\f", 100'000); });
HOSTILE(form_feeds_100KB_as_pictures, ".png", [](std::FILE* f) { put(f, "\f", 100'000); });
HOSTILE(form_feeds_250MB_99_copies, ".pdf", [](std::FILE* f) {
    put(f, esc("&l99X"));
    put(f, std::string(1 << 20, '\f'), job_bytes >> 20);
});
// Characters, a page after another.
HOSTILE(text_250MB, ".pdf", [](std::FILE* f) {
    put(f, repeat(std::string(80, 'A') + "\r\n", 60) + "\f", job_bytes / (82 * 60 + 1));
});
// Rules over the whole page, again and again.
HOSTILE(full_page_rules_250MB, ".pdf",
        [](std::FILE* f) { put(f, esc("*p0x0Y") + esc("*c2400a3000b0P"), job_bytes / 24); });
HOSTILE(full_page_rules_250MB_as_pictures, ".png",
        [](std::FILE* f) { put(f, esc("*p0x0Y") + esc("*c2400a3000b50g2P"), job_bytes / 26); });
// Raster pictures, each different: 2,000 rows of 4,000 bytes.
HOSTILE(different_pictures_250MB, ".pdf", [](std::FILE* f) {
    for (long picture = 0; picture * 8'000'000 < job_bytes; ++picture) {
        put(f, esc("*p0x0Y") + esc("*r1A"));
        for (int row = 0; row < 2'000; ++row)
            put(f, esc("*b4000W") + std::string(4000, static_cast<char>(picture * 31 + row)));
        put(f, esc("*rB") + "\f");
    }
});
// A soft font's characters of the largest size a download holds (500 x 500 dots, turned for
// landscape, so each is made dot by dot), each downloaded anew and printed twice.
HOSTILE(soft_font_downloads_250MB, ".pdf", [](std::FILE* f) {
    std::string descriptor(64, '\0');
    descriptor[1] = 64;  // descriptor size
    descriptor[12] = 1;  // landscape
    put(f, esc("&l1O") + esc("*c1D") + esc(")s64W") + descriptor + esc("(1X"));
    std::string character = {
        4, 0, 14, 1, 1, 0, 0, 0, 0, 0, 0x01, static_cast<char>(0xF4), 0x01, static_cast<char>(0xF4),
        0, 0};
    character += std::string(63 * 500, '\x55');
    const std::string download = esc("(s" + std::to_string(character.size()) + "W") + character;
    for (long code = 0; code * long(download.size()) < job_bytes; ++code) {
        const char c = static_cast<char>(33 + code % 90);
        put(f, esc("*p100x" + std::to_string(100 + code % 90 * 20) + "Y") +
                   esc("*c" + std::to_string(33 + code % 90) + "E") + download + c + c);
        if (code % 90 == 89) put(f, "\f");
    }
});

}  // namespace
