// Kept screen pictures: comparing a picture with its kept copy pixel for pixel, reporting a
// difference, and rewriting the kept copy when asked on purpose.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "common/program_run.h"

// Where a failing comparison leaves the picture it got and the differing pixels.
inline fs::path screen_output_dir() {
    const fs::path dir = fs::path(TARVINEL_SCREEN_OUTPUT);
    fs::create_directories(dir);
    return dir;
}

// True when the run was asked to rewrite kept pictures (scripts/refresh-screens).
inline bool refreshing_screens() {
    const char* refresh = std::getenv("TARVINEL_REFRESH_SCREENS");
    return refresh != nullptr && std::strcmp(refresh, "1") == 0;
}

// Copies the files an installation keeps beside the program (help file, soft fonts) from the
// build's program directory into a fresh program directory.
inline void copy_runtime_files(const fs::path& home) {
    std::istringstream names(TARVINEL_RUNTIME_FILES);
    std::string name;
    while (std::getline(names, name, ',')) {
        if (!name.empty()) fs::copy_file(fs::path(TARVINEL_BUILD_HOME) / name, home / name);
    }
}

inline std::string colour_text(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb));
    return text;
}

// The kept picture dimmed to grey, with every differing pixel in magenta.
inline Shot difference_picture(const Shot& kept, const Shot& got) {
    Shot diff = got;
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            uint8_t* p = &diff.rgb[(static_cast<size_t>(y) * got.width + x) * 3];
            if (kept.at(x, y) != got.at(x, y)) {
                p[0] = 0xFF, p[1] = 0x00, p[2] = 0xFF;
            } else {
                const uint8_t grey = static_cast<uint8_t>(0x60 + (p[0] + p[1] + p[2]) / 12);
                p[0] = p[1] = p[2] = grey;
            }
        }
    }
    return diff;
}

// Compares `got` with the kept picture pixel for pixel. On a difference the test fails, names
// the first differing pixels and leaves NAME.png (got) and NAME.diff.png in
// screen_output_dir(). When refreshing, the kept picture is rewritten instead.
inline void check_picture(const std::string& name, const Shot& got, const fs::path& kept_file) {
    ASSERT_EQ(got.width, 640) << name;
    ASSERT_EQ(got.height, 480) << name;
    const Shot kept = read_shot(kept_file);
    const bool same = kept.width == got.width && kept.height == got.height && kept.rgb == got.rgb;
    if (refreshing_screens()) {
        if (!same) {
            ASSERT_TRUE(write_shot(kept_file, got)) << kept_file;
            std::printf("refreshed %s\n", kept_file.c_str());
        }
        return;
    }
    if (same) return;
    const fs::path got_file = screen_output_dir() / (name + ".png");
    ASSERT_TRUE(write_shot(got_file, got)) << got_file;
    if (kept.width != got.width || kept.height != got.height) {
        FAIL() << "no usable kept picture " << kept_file << "; the picture got is in " << got_file
               << ": look at it, then run scripts/refresh-screens " << name;
    }
    std::ostringstream first;
    int differing = 0;
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            if (kept.at(x, y) == got.at(x, y)) continue;
            if (++differing <= 8) {
                first << "\n  (" << x << ", " << y << ") kept " << colour_text(kept.at(x, y))
                      << ", got " << colour_text(got.at(x, y));
            }
        }
    }
    const fs::path diff_file = screen_output_dir() / (name + ".diff.png");
    write_shot(diff_file, difference_picture(kept, got));
    FAIL() << name << ": " << differing << " pixels differ from " << kept_file
           << "; first:" << first.str() << "\n  got: " << got_file
           << "\n  differing pixels: " << diff_file;
}
