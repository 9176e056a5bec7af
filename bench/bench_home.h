// The program directory of a benchmark run: a fresh temporary directory made the program
// directory, the headless screen and the run state as start-up finds it; removed when the run ends.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/run_state.h"
#include "platform/backend.h"
#include "platform/program_dir.h"
#include "ui/graphics.h"

struct BenchHome {
    std::string dir;
    ~BenchHome() {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
};

inline std::string& bench_home() {
    static BenchHome home;
    return home.dir;
}

// True the first time, when the caller fills the new directory.
inline bool start_bench_home() {
    if (!bench_home().empty()) return false;
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tvlbenchXXXXXX";
    bench_home() = std::string(::mkdtemp(pattern.data())) + "/";
    ::setenv("TARVINEL_HOME", bench_home().c_str(), 1);
    set_program_directory("tarvinel");
    platform::BackendOptions options;
    options.headless = true;
    start_graphics(options);
    reset_run_state();
    return true;
}
