/*
 * Shows the envelope of the live setup on screen before printing. preview_envelope captures the
 * job, renders its first page, and rasterizes it to a one-bit sheet. It then finds the envelope's
 * area on that sheet, sizes a picture to preview_room with fit_picture, shrinks the area into it
 * with preview_picture, and hands the picture to show_preview_picture. preview_room and
 * show_preview_picture share the same window sizing, so a picture within the room fits a window
 * whose screen underneath can be saved. fit_picture, preview_colour, preview_picture and
 * envelope_area read no screen state.
 */
#include "tools/envelope_preview.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/canvas.h"
#include "platform/input.h"
#include "platform/scope_guard.h"
#include "platform/text.h"
#include "print/envelope_job.h"
#include "setup/placement.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

constexpr const char* closing_text = "Esc, Enter or a click closes";
constexpr unsigned largest_saved_half = 0xFFFE;  // a saved half of the screen stays under 64 KB
constexpr int picture_margin = 8;                // pixels between the picture and the frame

// The first dot under pixel i of n pixels over `length` dots from `start`.
int dot_boundary(int start, int length, int i, int n) {
    // Splits length dots into n runs by floor division in 64 bits, so i * length cannot overflow
    // int. With start 100, length 1000 and n 300, i = 1 gives 103 and i = 300 gives 1100, so
    // neighbouring runs meet and together cover the area exactly.
    return start + static_cast<int>(static_cast<long long>(i) * length / n);
}

// Inked dots of one bitmap row from x0 up to x1 (excluded), both within the row.
int inked_in_row(const uint8_t* row, int x0, int x1) {
    // Bits are read most significant first: dot x is bit 7 - x % 8 of byte x / 8.
    int n = 0;
    // Counts dots before the first byte boundary one at a time, then whole bytes with popcount,
    // then the tail. For x0 = 5, x1 = 21 this counts dots 5 to 7, then byte 1 for dots 8 to 15,
    // then dots 16 to 20.
    while (x0 < x1 && (x0 & 7) != 0) {
        n += (row[x0 >> 3] >> (7 - (x0 & 7))) & 1;
        ++x0;
    }
    while (x0 + 8 <= x1) {
        n += std::popcount(static_cast<unsigned>(row[x0 >> 3]));
        x0 += 8;
    }
    while (x0 < x1) {
        n += (row[x0 >> 3] >> (7 - (x0 & 7))) & 1;
        ++x0;
    }
    return n;
}

}  // namespace

PictureSize fit_picture(int width, int height, int max_width, int max_height) {
    if (width <= 0 || height <= 0 || max_width <= 0 || max_height <= 0) return {};
    // Width-bound when width / height >= max_width / max_height.
    if (static_cast<long long>(width) * max_height >= static_cast<long long>(height) * max_width) {
        // The height is height * max_width / width rounded to nearest. For example, 2000 x 1000
        // into 600 x 400 is width-bound (800000 >= 600000) and gets (600000 + 1000) / 2000 = 300,
        // giving 600 x 300. The clamp keeps a very flat shape at least 1 pixel tall.
        const long long h = (static_cast<long long>(height) * max_width + width / 2) / width;
        return {max_width, static_cast<int>(std::clamp<long long>(h, 1, max_height))};
    }
    // In the height-bound case the width is rounded the same way and kept within 1..max_width.
    const long long w = (static_cast<long long>(width) * max_height + height / 2) / height;
    return {static_cast<int>(std::clamp<long long>(w, 1, max_width)), max_height};
}

int preview_colour(int inked, int dots) {
    if (inked <= 0 || dots <= 0) return platform::WHITE;
    // Nearest of the four levels (none, a third, two thirds, all), but never white.
    if (6 * inked >= 5 * dots) return platform::BLACK;
    // The thresholds are the midpoints 5/6 and 1/2 between the levels; white's own midpoint is not
    // used, so any ink below one half gives light grey. With 12 dots, 10 inked is black (60 >=
    // 60), 6 is dark grey and 1 is light grey.
    if (2 * inked >= dots) return platform::DARKGRAY;
    return platform::LIGHTGRAY;
}

ScreenPicture preview_picture(const render::Bitmap& sheet, DotArea area, int width, int height) {
    ScreenPicture picture;
    // An empty size or area gives a 0 x 0 picture with no colours.
    if (width <= 0 || height <= 0 || area.width <= 0 || area.height <= 0) return picture;
    picture.width = width;
    picture.height = height;
    // Every pixel starts white, and white is what stays when the sheet cannot be read.
    picture.colours.assign(static_cast<size_t>(width) * height, platform::WHITE);
    // The sheet's rows are read only when its stride holds a whole row of bits and its buffer
    // holds every row; otherwise no ink is counted.
    const bool rows_whole = sheet.width > 0 && sheet.height > 0 &&
                            sheet.stride >= (sheet.width + 7) / 8 &&
                            sheet.bits.size() >= static_cast<size_t>(sheet.stride) * sheet.height;
    // Holds width + 1 column boundaries shared by every pixel row: pixel px covers dots from
    // column_start[px] up to column_start[px + 1].
    std::vector<int> column_start(static_cast<size_t>(width) + 1);
    for (int px = 0; px <= width; ++px)
        column_start[px] = dot_boundary(area.x, area.width, px, width);
    std::vector<int> inked(static_cast<size_t>(width));
    for (int py = 0; py < height; ++py) {
        const int y0 = dot_boundary(area.y, area.height, py, height);
        // A picture larger than the area still shows a dot under every pixel.
        const int y1 = std::max(dot_boundary(area.y, area.height, py + 1, height), y0 + 1);
        std::fill(inked.begin(), inked.end(), 0);
        // Only sheet rows inside both the pixel's band and the sheet are read, so rows above 0 or
        // past the bottom add no ink.
        for (int y = std::max(y0, 0); rows_whole && y < std::min(y1, sheet.height); ++y) {
            const uint8_t* row = &sheet.bits[static_cast<size_t>(y) * sheet.stride];
            for (int px = 0; px < width; ++px) {
                const int x0 = column_start[px];
                // As with rows, a pixel narrower than one dot still covers one; the count is
                // clipped to the sheet's width.
                const int x1 = std::max(column_start[px + 1], x0 + 1);
                const int from = std::max(x0, 0), to = std::min(x1, sheet.width);
                if (from < to) inked[px] += inked_in_row(row, from, to);
            }
        }
        for (int px = 0; px < width; ++px) {
            const int x0 = column_start[px];
            // dots counts the pixel's whole unclipped block, so dots off the sheet weigh in as
            // paper and lighten the pixel.
            const int dots = (std::max(column_start[px + 1], x0 + 1) - x0) * (y1 - y0);
            picture.colours[static_cast<size_t>(py) * width + px] =
                static_cast<uint8_t>(preview_colour(inked[px], dots));
        }
    }
    return picture;
}

DotArea envelope_area(const render::Page& page, DotArea placed) {
    // A page no larger than the placement in both directions is the envelope itself.
    const DotArea sheet = {0, 0, page.width, page.height};
    if (page.width <= placed.width && page.height <= placed.height) return sheet;
    const int left = std::max(placed.x, 0);
    const int top = std::max(placed.y, 0);
    const int right = std::min(placed.x + placed.width, page.width);
    const int bottom = std::min(placed.y + placed.height, page.height);
    // The rectangle is the intersection of the placement with the sheet; an empty intersection
    // falls back to the whole sheet.
    if (right <= left || bottom <= top) return sheet;
    return {left, top, right - left, bottom - top};
}

namespace {

// Window 10's cells for a client area of `columns` x `rows` cells, centred on the screen.
void place_window(int columns, int rows) {
    // Writes cell coordinates into the window table: left is at least 1, top at least 2, and
    // bottom lies one row beyond top + rows.
    WindowDescriptor& w = window_table[WINDOW_WHAT_WILL_PRINT];
    const int screen_columns = (max_x + 1) / ui_style.char_width;
    const int screen_rows = (max_y + 1) / ui_style.line_height;
    w.left = std::max((screen_columns - columns) / 2, 1);
    w.right = w.left + columns;
    w.top = std::max((screen_rows - rows) / 2, 2);
    w.bottom = w.top + rows + 1;
}

// The columns of the widest client area, with the frame on the screen.
int most_columns() { return (max_x + 1) / ui_style.char_width - 4; }

// The most rows the window's client area may have so that the screen under it can be saved.
int most_rows(int columns) {
    // The window's outer pixel width is its text cells plus frame and margin on both sides.
    const int edge = ui_style.frame_width + ui_style.margin;
    const int outer_width = columns * ui_style.char_width + 2 * edge;
    // The saved image takes 4 bytes per 8 pixels of width in each row. With an outer width of 640
    // pixels, a row costs 320 bytes, and one half, less 4 bytes, holds (0xFFFE - 4) / 320 = 204
    // rows; the outer height is twice that, 408.
    const int bytes_per_row = 4 * ((outer_width + 7) / 8);
    const int outer_height = 2 * static_cast<int>((largest_saved_half - 4) / bytes_per_row);
    // Removes the frame, margin, title bar and 2 more pixels to reach the client height, then
    // counts whole lines, capped at the screen's rows less 4.
    const int client_height = outer_height - 2 * edge - ui_style.title_bar_height - 2;
    const int fits_screen = (max_y + 1) / ui_style.line_height - 4;
    return std::min(client_height / ui_style.line_height, fits_screen);
}

}  // namespace

// The width leaves the picture margin on both sides, and one line of the client area is held back
// for the closing text.
PictureSize preview_room() {
    const int columns = most_columns();
    return {columns * ui_style.char_width - 2 * picture_margin,
            (most_rows(columns) - 1) * ui_style.line_height - 2 * picture_margin};
}

void show_preview_picture(const ScreenPicture& picture) {
    // The help topic and the window's place are put back when the view closes, because
    // place_window rewrites the window table.
    const KeepValue kept_topic(current_help_topic);
    const KeepWindowPlace kept_place(WINDOW_WHAT_WILL_PRINT);
    const int cw = ui_style.char_width;
    const int lh = ui_style.line_height;
    // Uses enough cells for the picture and its margins, rounded up, but at least the closing text
    // plus 2. A picture 500 pixels wide with 8-pixel cells needs (500 + 16 + 7) / 8 = 65.
    const int columns = std::max((picture.width + 2 * picture_margin + cw - 1) / cw,
                                 static_cast<int>(std::strlen(closing_text)) + 2);
    // One row more than the picture needs holds the closing line.
    const int rows = (picture.height + 2 * picture_margin + lh - 1) / lh + 1;
    place_window(columns, rows);

    // The screen is saved after the window is placed, so what is kept is the screen under its new
    // place.
    const KeepScreenUnder kept_screen(WINDOW_WHAT_WILL_PRINT, 0);
    draw_window(WINDOW_WHAT_WILL_PRINT);
    // Computes the window's pixel geometry, which is read from last_client_rect right after.
    window_geometry(WINDOW_WHAT_WILL_PRINT);
    const PixelRect client = last_client_rect;
    // The picture is centred across the client area and sits picture_margin below its top.
    const int left = client.left + (client.right - client.left + 1 - picture.width) / 2;
    const int top = client.top + picture_margin;
    hide_mouse();
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            platform::put_pixel(left + x, top + y,
                                picture.colours[static_cast<size_t>(y) * picture.width + x]);
    // The envelope's edge, in the colour that shows on the window.
    platform::set_colour(ui_style.text_colour);
    // The frame lies one pixel outside the picture on every side.
    platform::rectangle(left - 1, top - 1, left + picture.width, top + picture.height);
    const int text_width = platform::text_width(closing_text);
    // The closing text is centred on the last row, the one that rows and preview_room hold back.
    platform::out_text_xy(client.left + (client.right - client.left + 1 - text_width) / 2,
                          client.top + (rows - 1) * lh + ui_style.text_y_offset, closing_text);
    show_mouse();

    for (;;) {
        // A result of 0 is a click; anything else is a key whose low byte is its character.
        const uint16_t key = wait_key_or_click();
        if (key == 0) {
            // The click that closes the view must not reach the menu under it.
            wait_buttons_released();
            break;
        }
        const int character = key & 0xFF;
        // Esc (27) and Enter (13) close the view; other keys are ignored.
        if (character == 27 || character == 13) break;
    }
}

void preview_envelope() {
    // The job is captured rather than printed, then read back as PCL into pages.
    const std::vector<uint8_t> job = capture_envelope_job(false);
    const render::Document document = render::render_pcl(job);
    // When nothing is rendered, a timed message takes the place of the view.
    if (document.pages.empty()) {
        timed_message(10, " THE ENVELOPE HAS NOTHING TO SHOW ", 3000);
        return;
    }
    // Only the first page is shown.
    const render::Page& page = document.pages.front();
    const render::Bitmap sheet = render::rasterize(page);
    // The placement for the live setup gives where the job put the envelope on the page.
    const Placement at = place_envelope(setup);
    const DotArea area =
        envelope_area(page, {at.page_origin_x, at.page_origin_y, at.current_envelope_width,
                             at.current_envelope_height});
    const PictureSize room = preview_room();
    const PictureSize size = fit_picture(area.width, area.height, room.width, room.height);
    show_preview_picture(preview_picture(sheet, area, size.width, size.height));
}

void define_envelope_preview_window() {
    // These are default cells only; show_preview_picture moves the window for each picture and
    // puts it back afterwards.
    define_window(WINDOW_WHAT_WILL_PRINT, {15, 8, 65, 19, HELP_NONE, " THIS IS WHAT WILL PRINT "});
}
