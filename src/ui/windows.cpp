/*
 * Draws and tracks the numbered text windows of window_table, framed boxes and one-line message
 * boxes on the graphics canvas. window_geometry (or menu_geometry) computes rectangles into
 * last_client_rect and last_outer_rect, and the drawing and saving functions read them back right
 * away, so those globals must be read straight after the call that fills them. save_under copies
 * the screen under a window or menu into its SavedBackground, and restore_under puts it back.
 * Message boxes push their backgrounds on a fixed 16-entry stack that close_message pops. Most
 * drawing calls are wrapped in hide_mouse and show_mouse, and the keeper classes undo a borrowed
 * window place, colours or saved screen when a scope ends.
 */
#include "ui/windows.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/scope_guard.h"
#include "platform/text.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/menus.h"
#include "ui/mouse.h"

PixelRect last_client_rect;
PixelRect last_outer_rect;
PixelRect last_message_box;
int current_help_topic = 0;

namespace {

const char* const top_offscreen_text = "WARNING: TOP OF BOX OFFSCREEN";
const char* const too_large_text = " ERROR: WINDOW IS TOO LARGE TO SAVE ";
const char* const no_memory_text = " ERROR: NOT ENOUGH MEMORY TO SAVE THIS SCREEN ";
const char* const offscreen_text = " WARNING: Portion of window is OFF-SCREEN";

// An image_size result equal to this is treated as a region too large to copy; save_under,
// scroll_window and show_message each test for it before allocating.
constexpr unsigned image_too_large = 0xFFFF;
constexpr int message_stack_size = 16;

// image holds the saved pixels, and x and y are the top-left corner where put_image draws them
// back.
struct SavedMessage {
    std::unique_ptr<uint8_t[]> image;
    int x = 0;
    int y = 0;
};
std::array<SavedMessage, message_stack_size> message_stack;
int message_count = 0;

MessageListener message_listener = nullptr;

bool valid_window(int w) { return w >= 0 && w < window_count; }

void fill_area(int left, int top, int right, int bottom, int pattern, int colour) {
    platform::set_fill_style(pattern, colour);
    platform::bar(left, top, right, bottom);
}

// An image buffer of the size the canvas asks for, or null when memory cannot be had.
std::unique_ptr<uint8_t[]> allocate_image(unsigned size) {
    // nothrow new returns null on failure, so callers test the pointer instead of catching an
    // exception.
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

// Null for an id out of range, which makes save_under and restore_under do nothing.
SavedBackground* saved_background(int id, int is_menu) {
    if (is_menu) return valid_menu(id) ? &menu_table[id].saved : nullptr;
    return valid_window(id) ? &window_table[id].saved : nullptr;
}

void notify(const char* text) {
    if (message_listener) message_listener(text);
}

}  // namespace

std::array<WindowDescriptor, window_count> window_table;

void reset_window_table() {
    for (WindowDescriptor& d : window_table) d = WindowDescriptor{};
}

void define_window(int w, const WindowDefinition& definition) {
    if (!valid_window(w)) return;
    // Built from scratch, so the cursor, saved background and every field the definition lacks
    // start at their defaults; move-assigning it frees any images the old entry held.
    WindowDescriptor d;
    d.left = definition.left;
    d.top = definition.top;
    d.right = definition.right;
    d.bottom = definition.bottom;
    d.help_topic = definition.help_topic;
    d.title = definition.title;
    window_table[w] = std::move(d);
}

void reset_window_state() {
    // Messages are popped with close_message, which draws, only while the display is open;
    // otherwise the entries are simply dropped below.
    if (platform::display_open())
        while (message_count > 0) close_message();
    for (SavedMessage& entry : message_stack) entry = {};
    message_count = 0;
    message_listener = nullptr;
    reset_window_table();
    last_client_rect = {};
    last_outer_rect = {};
    last_message_box = {};
    current_help_topic = 0;
}

void forget_window_backgrounds() {
    for (WindowDescriptor& w : window_table) w.saved = {};
}

void set_box_geometry(int xl, int yt, int xr, int yb) {
    // Example: frame_width 4, margin 2, title_bar_height 12 and client (100,50)-(200,80) give
    // outer (94,32)-(206,86). The title bar height is added only at the top.
    const int edge = ui_style.frame_width + ui_style.margin;
    last_client_rect = {xl, yt, xr, yb};
    last_outer_rect = {xl - edge, yt - edge - ui_style.title_bar_height, xr + edge, yb + edge};
}

void window_geometry(int w) {
    if (!valid_window(w)) return;
    const WindowDescriptor& d = window_table[w];
    // Cells to pixels: with char_width 8, line_height 16, left 10, top 5, right 30 and bottom 8,
    // the result is xl 80, yt 80, xr 239 and yb 80+2*16-1 = 111, which covers text rows 5 and 6.
    const int xl = d.left * ui_style.char_width;
    const int yt = d.top * ui_style.line_height;
    const int xr = d.right * ui_style.char_width - 1;
    const int yb = yt + (d.bottom - d.top - 1) * ui_style.line_height - 1;
    set_box_geometry(xl, yt, xr, yb);
}

void draw_box(int x1, int y1, int x2, int y2, const std::string& title) {
    const int fw = ui_style.frame_width;
    const int mg = ui_style.margin;
    const int th = ui_style.title_bar_height;
    // A title with zero text width, such as the empty string show_message passes, gives a box with
    // no title bar.
    const bool titled = platform::text_width(title) != 0;
    int t = titled ? y1 - th - fw - mg : y1 - fw - mg;
    // When the title bar would start above the screen, an unsaved warning is drawn and held for 3
    // seconds, then the box top is clamped to 0. The frame is then shorter than the geometry says.
    if (titled && t < 0) {
        show_message(0, 10, 0, top_offscreen_text, 0);
        platform::delay(3000);
        t = 0;
    }
    const int l = x1 - fw - mg;
    const int r = x2 + fw + mg;
    const int b = y2 + fw + mg;

    // Frame layers from the outside in: a black line, a white line with dark grey right and bottom
    // edges, frame_colour rings at insets 2..fw-1, then a black line at inset fw-1 around the
    // interior.
    platform::set_colour(platform::BLACK);
    platform::rectangle(l, t, r, b);
    platform::set_colour(platform::WHITE);
    platform::rectangle(l + 1, t + 1, r - 1, b - 1);
    platform::set_colour(platform::DARKGRAY);
    platform::line(r - 1, t + 1, r - 1, b - 1);
    platform::line(l + 1, b - 1, r - 1, b - 1);
    platform::set_colour(ui_style.frame_colour);
    for (int inset = 2; inset <= fw - 1; ++inset) {
        platform::rectangle(l + inset, t + inset, r - inset, b - inset);
    }
    platform::set_colour(platform::BLACK);
    platform::rectangle(l + fw - 1, t + fw - 1, r - fw + 1, b - fw + 1);

    // The fill covers the client rectangle plus the margin, which starts one pixel inside the
    // frame's inner black line, so that line is not painted over.
    fill_area(x1 - mg, y1 - mg, x2 + mg, y2 + mg, ui_style.window_pattern, ui_style.window_colour);

    if (titled) {
        platform::set_colour(platform::BLACK);
        // With an unclamped top, the title bar's lower edge at t+fw-1+th lies one pixel above the
        // client fill, which starts at y1-mg = t+fw+th.
        platform::rectangle(l + fw - 1, t + fw - 1, r - fw + 1, t + fw - 1 + th);
        fill_area(l + fw, t + fw, r - fw, t + fw + th - 2, ui_style.title_bar_pattern,
                  ui_style.title_bar_colour);
        platform::set_colour(ui_style.title_text_colour);
        // The title is centred on the whole box: the midpoint of l..r less half the text width.
        platform::out_text_xy(l + (r - l) / 2 - platform::text_width(title) / 2,
                              t + fw - 1 + ui_style.text_y_offset, title);
    }

    platform::set_colour(platform::BLACK);
    const int across = ui_style.corner_mark_across;
    const int down = ui_style.corner_mark_down;
    // Short black ticks cross the frame at corner_mark offsets from each corner, on all four
    // sides.
    for (int x : {l + across, r - across}) {
        platform::line(x, t, x, t + fw - 1);
        platform::line(x, b - fw + 1, x, b);
    }
    for (int y : {t + down, b - down}) {
        platform::line(l, y, l + fw - 1, y);
        platform::line(r - fw + 1, y, r, y);
    }
}

void draw_window(int w) {
    if (!valid_window(w)) return;
    window_geometry(w);
    const PixelRect client = last_client_rect;
    hide_mouse();
    draw_box(client.left, client.top, client.right, client.bottom, window_table[w].title);
    window_table[w].cursor_row = 0;
    window_table[w].cursor_column = 0;
    clear_window(w);
    // Drawing the help window leaves current_help_topic alone, so the topic of the window drawn
    // before it stays current.
    if (w != WINDOW_HELP) current_help_topic = window_table[w].help_topic;
    show_mouse();
}

void clear_window(int w) {
    if (!valid_window(w)) return;
    window_geometry(w);
    const PixelRect c = last_client_rect;
    const int mg = ui_style.margin;
    fill_area(c.left - mg, c.top - mg, c.right + mg, c.bottom + mg, ui_style.window_pattern,
              ui_style.window_colour);
}

PixelRect saved_area(int id, int is_menu) {
    if (is_menu) {
        menu_geometry(id);
    } else {
        window_geometry(id);
    }
    return last_outer_rect;
}

void save_under(int id, int is_menu) {
    SavedBackground* saved = saved_background(id, is_menu);
    if (saved == nullptr || saved->top_half) return;  // a second save keeps the first image
    const PixelRect o = saved_area(id, is_menu);
    // The box is split at the middle row: the top half is o.top..middle and the bottom half is
    // middle+1..o.bottom. For example, o.top 32 and o.bottom 86 give middle 59.
    const int middle = o.top + (o.bottom - o.top) / 2;
    const unsigned top_size = platform::image_size(o.left, o.top, o.right, middle);
    const unsigned bottom_size = platform::image_size(o.left, middle + 1, o.right, o.bottom);
    if (top_size == image_too_large || bottom_size == image_too_large) {
        show_warning(too_large_text);
        platform::delay(3000);
        return;
    }
    auto bottom = allocate_image(bottom_size);
    // The top half is allocated only if the bottom half succeeded. Either failure leaves nothing
    // saved, so a later restore_under does nothing.
    auto top = bottom ? allocate_image(top_size) : nullptr;
    if (!bottom || !top) {
        show_warning(no_memory_text);
        platform::delay(2000);
        return;
    }
    hide_mouse();
    platform::get_image(o.left, o.top, o.right, middle, top.get());
    platform::get_image(o.left, middle + 1, o.right, o.bottom, bottom.get());
    saved->top_half = std::move(top);
    saved->bottom_half = std::move(bottom);
    // A rectangle that reaches past the screen is still saved; the warning is drawn after the
    // copy, and nothing saves the screen under it.
    if (o.left < 0 || o.top < 0 || o.right > max_x || o.bottom > max_y) {
        show_warning(offscreen_text);
        platform::delay(1000);
    }
    show_mouse();
}

void restore_under(int id, int is_menu) {
    SavedBackground* saved = saved_background(id, is_menu);
    // After drawing, both halves are freed, so a second restore does nothing and a later
    // save_under takes a fresh image.
    if (saved == nullptr || !saved->top_half) return;
    const PixelRect o = saved_area(id, is_menu);
    const int middle = o.top + (o.bottom - o.top) / 2;
    hide_mouse();
    platform::put_image(o.left, o.top, saved->top_half.get(), platform::COPY_PUT);
    platform::put_image(o.left, middle + 1, saved->bottom_half.get(), platform::COPY_PUT);
    saved->top_half.reset();
    saved->bottom_half.reset();
    show_mouse();
}

KeepScreenUnder::KeepScreenUnder(int id, int is_menu) : id_(id), is_menu_(is_menu) {
    hide_mouse();
    // The destructor shows the pointer after restoring. Because hides do not nest, that show makes
    // the pointer visible however many hides ran inside, unless cursor_held_hidden is set.
    save_under(id, is_menu);
}

KeepScreenUnder::~KeepScreenUnder() {
    restore_under(id_, is_menu_);
    show_mouse();
}

void set_window_cursor(int w, int col, int row) {
    if (!valid_window(w)) return;
    window_table[w].cursor_column = col;
    window_table[w].cursor_row = row;
}

void window_putc(int w, char ch) {
    if (!valid_window(w)) return;
    WindowDescriptor& d = window_table[w];
    // A newline moves to the start of the next row without drawing or scrolling, even past the
    // last client row.
    if (ch == '\n') {
        d.cursor_column = 0;
        ++d.cursor_row;
        return;
    }
    // For example, left 10 and right 30 accept columns 0..19.
    if (d.cursor_column >= d.right - d.left) return;  // past the client area: dropped
    const int x = (d.left + d.cursor_column) * ui_style.char_width;
    const int y = (d.top + d.cursor_row) * ui_style.line_height + ui_style.text_y_offset;
    platform::set_colour(ui_style.text_colour);
    platform::out_text_xy(x, y, std::string_view(&ch, 1));
    ++d.cursor_column;
}

void window_print(int w, const char* text) {
    hide_mouse();
    for (const char* p = text; *p != '\0'; ++p) window_putc(w, *p);
    show_mouse();
}

int window_printf(int w, const char* format, ...) {
    char buffer[140];
    va_list args;
    va_start(args, format);
    // vsnprintf keeps at most 139 characters plus the terminator, and wanted can be larger, so the
    // count returned comes from strlen of what was actually written.
    const int wanted = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (wanted < 0) return 0;
    window_print(w, buffer);
    return static_cast<int>(std::strlen(buffer));
}

void window_print_line(int w, const char* text) {
    if (!valid_window(w)) return;
    WindowDescriptor& d = window_table[w];
    // With top 5 and bottom 8 the client rows are relative 0 and 1. cursor_row 2, after a newline
    // on row 1, gives 2+5+1 = 8, so the window scrolls and the cursor moves back to row 1 before
    // the text prints.
    if (d.cursor_row + d.top + 1 >= d.bottom) {
        scroll_window(w);
        --d.cursor_row;
    }
    window_print(w, text);
}

void scroll_window(int w) {
    if (!valid_window(w)) return;
    window_geometry(w);
    const PixelRect c = last_client_rect;
    const int lh = ui_style.line_height;
    hide_mouse();
    // If the client area is at least one line tall, everything below its first line is copied up
    // by line_height; a shorter area is only cleared. Either way the bottom line_height pixels are
    // filled solid.
    if (c.top + lh <= c.bottom) {
        const unsigned size = platform::image_size(c.left, c.top + lh, c.right, c.bottom);
        // Too large to copy: the function returns without clearing the bottom line, so the
        // contents stay where they were.
        if (size == image_too_large) {
            show_mouse();
            return;
        }
        auto image = allocate_image(size);
        if (!image) {
            show_warning(no_memory_text);
            platform::delay(2000);
            show_mouse();
            return;
        }
        platform::get_image(c.left, c.top + lh, c.right, c.bottom, image.get());
        platform::put_image(c.left, c.top, image.get(), platform::COPY_PUT);
    }
    fill_area(c.left, c.bottom - lh + 1, c.right, c.bottom, platform::SOLID_FILL,
              ui_style.window_colour);
    show_mouse();
}

void put_cell_text(int w, int col, int row, int width, const char* text) {
    if (!valid_window(w)) return;
    const WindowDescriptor& d = window_table[w];
    const int x = (d.left + col) * ui_style.char_width;
    const int y = (d.top + row) * ui_style.line_height;
    hide_mouse();
    // All width cells are blanked first, so no trailing characters of earlier, longer text remain.
    fill_area(x, y, x + width * ui_style.char_width - 1, y + ui_style.line_height - 1,
              platform::SOLID_FILL, ui_style.window_colour);
    platform::set_colour(ui_style.text_colour);
    const int indent = w == WINDOW_SELECT_FILE ? ui_style.char_width / 2 : 0;
    platform::out_text_xy(x + indent, y + ui_style.text_y_offset, text);
    show_mouse();
}

void draw_frame_tag(int w, const char* text, int at_right) {
    if (!valid_window(w)) return;
    window_geometry(w);
    const PixelRect o = last_outer_rect;
    const int fw = ui_style.frame_width;
    // The tag is one title bar high with half a character of padding on each side. With at_right,
    // its right edge lands at o.right-fw+1, which mirrors the left-hand position o.left+fw-1.
    const int width = platform::text_width(text) + ui_style.char_width;
    const int height = ui_style.title_bar_height;
    const int top = o.top + fw - 1;
    const int left = at_right ? o.right - fw - width + 1 : o.left + fw - 1;
    fill_area(left, top, left + width, top + height, platform::SOLID_FILL, platform::WHITE);
    platform::set_colour(platform::BLACK);
    platform::rectangle(left, top, left + width, top + height);
    platform::out_text_xy(left + ui_style.char_width / 2, top + ui_style.text_y_offset, text);
}

void show_message(int col, int row, int placed, const char* text, int save) {
    const int w = platform::text_width(text) + ui_style.char_width;
    // Centred across 640 pixels: a 200-pixel message starts at x 220.
    const int x1 = placed ? col * ui_style.char_width : (640 - w) / 2;
    const int y1 = row * ui_style.line_height;
    const int x2 = x1 + w;
    const int y2 = y1 + ui_style.line_height;
    const int e = ui_style.margin + ui_style.frame_width;
    const PixelRect area = {x1 - e, y1 - e, x2 + e, y2 + e};
    // The listener gets the text before any drawing, including when the box is never drawn.
    notify(text);
    hide_mouse();
    // A background is pushed only when save is set, the stack has room and the slot is empty;
    // otherwise the box is drawn without pushing.
    if (save && message_count < message_stack_size && !message_stack[message_count].image) {
        const unsigned size = platform::image_size(area.left, area.top, area.right, area.bottom);
        auto image = size == image_too_large ? nullptr : allocate_image(size);
        // If the copy fails, the box is not drawn and nothing is pushed.
        if (!image) {
            show_warning(no_memory_text);
            platform::delay(2000);
            show_mouse();
            return;
        }
        platform::get_image(area.left, area.top, area.right, area.bottom, image.get());
        message_stack[message_count] = {std::move(image), area.left, area.top};
        ++message_count;
    }
    draw_box(x1, y1, x2, y2, "");
    platform::set_colour(ui_style.text_colour);
    platform::out_text_xy(x1 + ui_style.char_width / 2,
                          y1 + (ui_style.line_height - ui_style.char_height) / 2, text);
    last_message_box = area;
    show_mouse();
}

void close_message() {
    if (message_count == 0) return;
    // The count drops even when the entry holds no image.
    SavedMessage& entry = message_stack[--message_count];
    if (!entry.image) return;
    hide_mouse();
    platform::put_image(entry.x, entry.y, entry.image.get(), platform::COPY_PUT);
    entry.image.reset();
    show_mouse();
}

void timed_message(int row, const char* text, int ms) {
    // ShownMessage pushes the background, and its destructor closes the message when the function
    // returns after the delay.
    const ShownMessage message(0, row, 0, text);
    platform::delay(ms);
}

KeepColours::KeepColours(int text_colour, int window_colour, void (*put_back)())
    : text_colour_(ui_style.text_colour),
      window_colour_(ui_style.window_colour),
      put_back_(put_back) {
    set_ui_colours(text_colour, window_colour);
}

KeepColours::~KeepColours() {
    // When a put_back function is given, the captured colours are not used.
    if (put_back_) {
        put_back_();
        return;
    }
    set_ui_colours(text_colour_, window_colour_);
}

int message_stack_depth() { return message_count; }

void show_warning(const char* text) {
    notify(text);
    WindowDescriptor& d = window_table[WINDOW_HELP];
    // Borrows the help window at cells 10..70 and rows 10..12, which gives one client row. Its
    // place and title come back on return, but nothing saves the screen under it. draw_window sets
    // the cursor home and leaves current_help_topic alone.
    const KeepWindowPlace kept(WINDOW_HELP);
    d.left = 10;
    d.top = 10;
    d.right = 70;
    d.bottom = 12;
    draw_window(WINDOW_HELP);
    window_print(WINDOW_HELP, text);
}

KeepWindowPlace::KeepWindowPlace(int w)
    : window_(window_table[static_cast<size_t>(w)]),
      left_(window_.left),
      top_(window_.top),
      right_(window_.right),
      bottom_(window_.bottom),
      title_(window_.title) {}

KeepWindowPlace::~KeepWindowPlace() {
    window_.left = left_;
    window_.top = top_;
    window_.right = right_;
    window_.bottom = bottom_;
    window_.title = std::move(title_);
}

void set_message_listener(MessageListener listener) { message_listener = listener; }

std::string text_tail(const std::string& text, size_t width) {
    // Example: a 20-character text at width 10 gives "..." and the last 7 characters. A width of 3
    // or less gives the last width characters with no dots.
    if (text.size() <= width) return text;
    if (width <= 3) return text.substr(text.size() - width);
    return "..." + text.substr(text.size() - (width - 3));
}

void show_message_in(int text_colour, int window_colour, int col, int row, int placed,
                     const char* text, int save) {
    // The colours are put back only when show_message returns normally, not by a keeper object.
    const int16_t saved_text = ui_style.text_colour;
    const int16_t saved_window = ui_style.window_colour;
    set_ui_colours(text_colour, window_colour);
    show_message(col, row, placed, text, save);
    set_ui_colours(saved_text, saved_window);
}
