// A program directory for a benchmark that runs the program itself: the help file and the
// soft fonts of the build, and a mail list TVL.ML of `records` envelopes. The caller removes it.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline std::filesystem::path make_run_home(int records) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "tvlbenchXXXXXX").string();
    fs::path home = ::mkdtemp(pattern.data());
    for (const char* name : {"TVL.HLP", "TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL"})
        fs::copy_file(fs::path(TARVINEL_BUILD_HOME) / name, home / name);
    std::ofstream list(home / "TVL.ML", std::ios::binary);
    for (int n = 1; n <= records; ++n)
        list << "*\r\n*\r\nCUSTOMER " << n << "\r\n"
             << n << " HARBOUR ROAD\r\nSUITE " << n % 97 << "\r\nBAYVIEW ME 04101-"
             << 1000 + n % 9000 << "\r\n";
    return home;
}
