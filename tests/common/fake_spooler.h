// A stand-in for the spooler's command "lp", first on PATH while it lives: a shell script run
// in the directory dir.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/file_io.h"

class FakeSpooler {
public:
    FakeSpooler(const std::filesystem::path& dir, const std::string& body)
        : old_path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        const std::string script = "#!/bin/sh\ncd \"" + dir.string() + "\"\n" + body + "\n";
        const std::string lp = (dir / "lp").string();
        auto f = platform::OutputFile::create(lp);
        f->write(script.data(), script.size());
        EXPECT_TRUE(f->finish());
        std::filesystem::permissions(lp, std::filesystem::perms::owner_all);
        ::setenv("PATH", (dir.string() + ":" + old_path_).c_str(), 1);
    }
    ~FakeSpooler() { ::setenv("PATH", old_path_.c_str(), 1); }
    FakeSpooler(const FakeSpooler&) = delete;
    FakeSpooler& operator=(const FakeSpooler&) = delete;

private:
    std::string old_path_;
};
