// Commands run in-process, as the command line runs them: a fresh program directory and the
// command's standard output and error caught in temporary files.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "common/home_dir.h"

// Everything written to the stream so far.
inline std::string stream_text(std::FILE* f) {
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += char(c);
    return text;
}

// A whole file's bytes, and a file made of some.
inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class CommandTest : public ::testing::Test {
protected:
    HomeDir home;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    void TearDown() override {
        std::fclose(out);
        std::fclose(err);
    }
    std::string path(const std::string& name) const { return home.path() + name; }
};
