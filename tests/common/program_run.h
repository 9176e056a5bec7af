// Runs the built program headless in a fresh program directory with a script, and reads back
// what it left: the setups file, printer bytes and screenshots.
#pragma once
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Runs the built program headless from `cwd` with `home` as its program directory and the
// script file; what it writes to standard output and error goes to `log`. Returns its exit
// status.
inline int run_program(const fs::path& home, const fs::path& cwd, const fs::path& script,
                       const fs::path& log) {
    const std::string command = "cd '" + cwd.string() + "' && TARVINEL_HOME='" + home.string() +
                                "' '" + TARVINEL_EXE + "' --headless --script '" +
                                script.string() + "' >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProgramDir {
public:
    ProgramDir() {
        char pattern[] = "/tmp/tarvinel-app-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~ProgramDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

    // Runs the program with the script; returns its exit status. cwd is where it is started.
    int run(const std::string& script, const fs::path& cwd = {}) const {
        {
            std::ofstream out(path_ / "script.txt");
            out << script;
        }
        return run_program(path_, cwd.empty() ? path_ : cwd, path_ / "script.txt",
                           path_ / "out.txt");
    }

    // What the last run wrote to standard output and standard error.
    std::string err() const {
        const auto bytes = read("out.txt");
        return {bytes.begin(), bytes.end()};
    }

    std::vector<uint8_t> read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& name) const { return fs::exists(path_ / name); }
    void copy_in(const fs::path& from) const {
        fs::copy_file(from, path_ / from.filename(), fs::copy_options::overwrite_existing);
    }

private:
    fs::path path_;
};

// A screenshot as rows of RGB triples.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
    // Pixels of the given colour inside a rectangle, edges included.
    int count(uint32_t colour, int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) n += at(x, y) == colour;
        return n;
    }
};

inline Shot read_shot(const fs::path& file) {
    Shot shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return shot;
    image.format = PNG_FORMAT_RGB;
    shot.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        shot.rgb.clear();
        return shot;
    }
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    return shot;
}

// Writes a picture as an RGB PNG; false when the file cannot be written.
inline bool write_shot(const fs::path& file, const Shot& shot) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(shot.width);
    image.height = static_cast<png_uint_32>(shot.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, file.c_str(), 0, shot.rgb.data(), 0, nullptr) != 0;
}

// The standard VGA colours as the screenshots hold them.
constexpr uint32_t vga_black = 0x000000, vga_green = 0x00AA00, vga_red = 0xAA0000,
                   vga_yellow = 0xFFFF55, vga_white = 0xFFFFFF, vga_lightred = 0xFF5555;
