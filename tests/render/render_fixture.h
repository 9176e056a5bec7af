// Pages of the program's own print jobs: each job runs in a fresh program directory holding the
// default soft fonts, its printer bytes are rendered, and the pictures are compared with the
// kept ones in tests/data/render (rewritten only on purpose, by scripts/refresh-renders).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/print_fixture.h"
#include "render/bitmap_png.h"
#include "render/page.h"

class RenderFixture : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        copy_default_soft_fonts();
    }

    // Everything the job sent, rendered.
    render::Document render_output() {
        const std::string bytes = take_printer_output();
        return render::render_pcl({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    }

    // The job's one page, read with nothing skipped and `clipped` marks cut where the printer
    // prints nothing, and compared with its kept picture.
    render::Page single_page(const std::string& kept_name, int clipped = 0);
};

// Compares a page with its kept picture; a difference leaves the new picture in the build tree
// for a look. TARVINEL_REFRESH_RENDERS=1 rewrites the kept picture instead.
inline void expect_kept_picture(const render::Bitmap& page, const std::string& name) {
    const std::string kept = std::string(TARVINEL_TEST_DATA) + "/render/" + name + ".png";
    if (std::getenv("TARVINEL_REFRESH_RENDERS")) {
        ASSERT_TRUE(render::write_bitmap_png(page, kept)) << kept;
        return;
    }
    const auto expected = render::read_bitmap_png(kept);
    ASSERT_TRUE(expected) << "no kept picture " << kept << " (scripts/refresh-renders " << name
                          << ")";
    long differing = 0;
    if (expected->width == page.width && expected->height == page.height) {
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) differing += expected->ink(x, y) != page.ink(x, y);
    }
    if (differing == 0 && expected->width == page.width && expected->height == page.height) return;
    std::filesystem::create_directories(TARVINEL_RENDER_OUTPUT);
    const std::string actual = std::string(TARVINEL_RENDER_OUTPUT) + "/" + name + ".png";
    render::write_bitmap_png(page, actual);
    ADD_FAILURE() << name << ": " << page.width << " x " << page.height << " against "
                  << expected->width << " x " << expected->height << ", " << differing
                  << " pixels differ; the new picture is " << actual;
}

inline render::Page RenderFixture::single_page(const std::string& kept_name, int clipped) {
    render::Document doc = render_output();
    EXPECT_EQ(doc.skipped_commands, 0) << kept_name;  // every command the job sends is understood
    EXPECT_EQ(doc.clipped_marks, clipped) << kept_name;
    EXPECT_FALSE(doc.limit_reached) << kept_name;
    if (doc.pages.size() != 1) {
        ADD_FAILURE() << kept_name << ": " << doc.pages.size() << " pages";
        return {};
    }
    expect_kept_picture(render::rasterize(doc.pages[0]), kept_name);
    return std::move(doc.pages[0]);
}
