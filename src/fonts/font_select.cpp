/*
 * Runs the soft-font picker for one font group. scan_font_files gathers the program directory's
 * font files and draw_font_previews fills the five stacked boxes. pick_soft_font then loops on
 * keys and clicks, redrawing the name list and previewing the highlighted file in the edited
 * group's box. Preview glyphs live in the single store of soft_fonts and are released after each
 * box is drawn, so only one font is held at a time. The edited box is saved as a picture before
 * the loop so a cancel can put it back, and a choice is written straight into the live setup.
 */
#include "fonts/font_select.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "fonts/font_list.h"
#include "fonts/soft_fonts.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/disk.h"
#include "platform/program_dir.h"
#include "platform/scope_guard.h"
#include "platform/text.h"
#include "setup/colours.h"
#include "setup/setups_file.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

// One label per group, in group order; each preview box draws its own group's label in the font
// being previewed.
const char* const font_group_labels[font_group_count] = {
    "Return Top", "Return Next", "Dest Top Line", "Dest Next Lines", "Attention Line"};

namespace {

constexpr int box_left = 142;
constexpr int box_height = 75;
// Boxes are 75 pixels high and 81 apart, leaving 6 pixels between them: box 2 spans rows 222 to
// 296.
constexpr int box_spacing = 81;
constexpr int box_first_top = 60;
constexpr int label_margin = 10;  // pixels from the box's left edge to the pen
constexpr int label_top = 14;     // pixels from the box's top to the font cell, below the name line

// Box a's rectangle from its group index; the right edge sits 10 pixels in from the screen's
// right.
PixelRect preview_box(int a) {
    const int top = box_spacing * a + box_first_top;
    return {box_left, top, max_x - 10, top + box_height - 1};
}

// The box of group a, empty, framed red and yellow when it is the group being edited.
void draw_preview_box(int a, int g) {
    const PixelRect b = preview_box(a);
    const bool current = a == g;
    // The yellow line lies one pixel outside the two-pixel red frame, so the edited box shows a
    // three-line border.
    if (current) {
        platform::set_colour(platform::YELLOW);
        platform::rectangle(b.left - 1, b.top - 1, b.right + 1, b.bottom + 1);
    }
    platform::set_colour(current ? platform::RED : platform::BLACK);
    platform::rectangle(b.left, b.top, b.right, b.bottom);
    platform::rectangle(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1);
    // The white fill starts inside both frame lines, so redrawing a box wipes any earlier preview
    // in it.
    platform::set_fill_style(platform::SOLID_FILL, platform::WHITE);
    platform::bar(b.left + 2, b.top + 2, b.right - 2, b.bottom - 2);
}

void draw_internal_font_box(int a, int g) {
    draw_preview_box(a, g);
    const PixelRect b = preview_box(a);
    // The setup field need not end in a zero; the extra zeroed byte makes codes a C string
    // whatever the field holds.
    char codes[font_codes_size + 1] = {};
    std::memcpy(codes, setup.internal_font_codes[a], font_codes_size);
    FontMetrics metrics;
    // A returned point size of 0 selects the unknown-size line below.
    const int size = internal_font_metrics(codes, metrics);
    char line[96];
    const int x = b.left + label_margin;
    const int step = ui_style.line_height + 6;
    platform::set_colour(platform::BLACK);
    platform::out_text_xy(x, b.top + 8, "PRINTER INTERNAL FONT BEING USED");
    std::snprintf(line, sizeof line, "COMMAND STRING:  %s", codes);
    // A long command text is cut at the box's inner edge, whole characters only.
    std::string command = line;
    while (!command.empty() && x + platform::text_width(command) > b.right - 2) command.pop_back();
    platform::set_colour(platform::RED);
    platform::out_text_xy(x, b.top + 8 + step, command);
    if (size != 0)
        std::snprintf(line, sizeof line, "INTERNAL %d POINT FONT", size);
    else
        std::snprintf(line, sizeof line, "UNKNOWN POINT SIZE");
    platform::set_colour(platform::BLACK);
    platform::out_text_xy(x, b.top + 8 + 2 * step, line);
}

// The current-font line above the previews, drawn over whatever is there.
void show_current_font(int g) {
    char text[80];
    std::snprintf(text, sizeof text, " CURRENT %15s FONT: %13s  -- SELECT NEW FONT ",
                  font_group_labels[g], setup.soft_font_name[g]);
    // Message row 22; the name is printed from the setup field, so after a choice it shows the new
    // name.
    show_message(22, 1, 1, text, 0);
}

// Below the picker: how many usable font files the list had no room for.
void show_left_out(int left_out) {
    char text[32];
    std::snprintf(text, sizeof text, " %d NOT LISTED ", left_out);
    window_geometry(WINDOW_FONT_NAMES);
    // The row just below the window's outer frame, counted in text lines, so the count sits under
    // the list.
    const int row = last_outer_rect.bottom / ui_style.line_height + 1;
    show_message(1, row, 1, text, 0);
}

void beep() { platform::tone(200, 100); }

void draw_font_list(const std::vector<std::string>& names, const FontPicker& picker) {
    window_geometry(WINDOW_FONT_NAMES);
    const PixelRect c = last_client_rect;
    const int lh = ui_style.line_height;
    hide_mouse();
    // Every visible row is repainted, even past the last name, so a shorter list leaves no stale
    // text; the selected row swaps background and text colours.
    for (int r = 0; r < picker.visible; ++r) {
        const int index = picker.top + r;
        const bool selected = r == picker.row;
        const int y = c.top + r * lh;
        const int back = selected ? int{platform::WHITE} : int{ui_style.window_colour};
        platform::set_fill_style(platform::SOLID_FILL, back);
        platform::bar(c.left, y, c.right, y + lh - 1);
        if (index >= picker.count) continue;
        char text[16];
        // Names are right-aligned in 13 columns.
        std::snprintf(text, sizeof text, "%13s", names[index].c_str());
        platform::set_colour(selected ? int{ui_style.window_colour} : int{platform::WHITE});
        platform::out_text_xy(c.left, y + ui_style.text_y_offset, text);
    }
    show_mouse();
}

// The picker's event for one press of a mouse button, once it is released.
PickerStep picker_mouse(FontPicker& picker) {
    // The button is read before waiting for release, since after the release neither button is
    // down.
    const bool right = right_button_down();
    wait_buttons_released();
    if (right) return PickerStep::cancelled;
    if (!in_click_region(REGION_FONT_LIST)) return PickerStep::refused;
    // Turns the click position into a row of the visible list in region_cell_row before
    // picker_click moves or chooses.
    click_region_cell(picker.visible, 1, REGION_FONT_LIST);
    return picker_click(picker, region_cell_row);
}

// Box a with its label in the glyphs of the file `name`; group g is the one being edited.
void preview_in_box(const char* name, int a, int g) {
    const std::string path = program_file_path(name);
    // The glyphs are given back however the drawing ends (a break in a message's wait too).
    const ScopeExit release([] { release_font_preview(); });
    // On null the reader has already shown why, and the box is left as it was.
    const FontPreview* loaded = load_font_preview(path.c_str());
    if (loaded == nullptr) return;
    const FontPreview& font = *loaded;
    draw_preview_box(a, g);
    const PixelRect b = preview_box(a);
    // Dots outside the box's white interior are dropped, so a large font cannot paint over the
    // frame or the next box.
    const DotClip clip{b.left + 2, b.top + 2, b.right - 2, b.bottom - 2};
    hide_mouse();
    for_each_label_dot(font, font_group_labels[a], b.left + label_margin, b.top + label_top, clip,
                       [](int x, int y) { platform::put_pixel(x, y, platform::BLACK); });
    char text[40];
    // File name and point size go along the box's top edge, red in the edited group's box.
    std::snprintf(text, sizeof text, "%12s - %02d Pt.", name, font.point_size);
    platform::set_colour(a == g ? platform::RED : platform::BLACK);
    platform::out_text_xy(b.left + 200, b.top + 1, text);
    show_mouse();
}

}  // namespace

FontList scan_font_files() {
    const std::string& dir = platform::program_directory();
    std::vector<FontCandidate> found;
    std::vector<uint8_t> bytes;
    // SFL files are found first, so they come before USL files in the candidate list.
    for (const char* pattern : {"*.SFL", "*.USL"}) {
        for (const platform::DirEntry& e : platform::find_files(dir, pattern)) {
            if (e.is_directory) continue;
            // A file whose length is negative or above font_file_limit is listed without being
            // read, and its no_font_header is not set here.
            FontCandidate file{e.name, platform::file_length(dir + e.name)};
            // A file that cannot be read now is listed; reading it later says what is wrong.
            if (file.size >= 0 && file.size <= font_file_limit &&
                platform::read_file(dir + e.name, bytes))
                file.no_font_header = font_header_length(bytes.data(), bytes.size()) == 0;
            found.push_back(std::move(file));
        }
    }
    // Names the setup's soft-font groups already use, cut to file_name_size characters, go to
    // choose_font_names with the candidates.
    std::vector<std::string> in_use;
    for (int g = 0; g < font_group_count; ++g) {
        if (setup.font_is_soft[g] != 1) continue;
        char name[file_name_size + 1] = {};
        std::memcpy(name, setup.soft_font_name[g], file_name_size);
        in_use.push_back(name);
    }
    return choose_font_names(found, in_use);
}

void preview_soft_font(const char* name, int g) { preview_in_box(name, g, g); }

void draw_font_previews(int g) {
    for (int a = 0; a < font_group_count; ++a) {
        // Only the value 1 marks a soft font; any other value draws the internal-font box.
        if (setup.font_is_soft[a] == 1) {
            char name[file_name_size + 1] = {};
            std::memcpy(name, setup.soft_font_name[a], file_name_size);
            preview_in_box(name, a, g);
        } else {
            draw_internal_font_box(a, g);
        }
    }
}

const char* pick_soft_font(int g) {
    const FontList list = scan_font_files();
    const std::vector<std::string>& names = list.names;
    // Without a font file there is nothing to preview or pick: one message says so.
    if (names.empty()) {
        timed_message(10, " ERROR: NO .SFL FONTS! ", 4000);
        return nullptr;
    }
    draw_font_previews(g);
    // The group's box as its own font drew it, put back when the user keeps that font.
    const PixelRect box = preview_box(g);
    // One pixel wider on each side than the box, so the saved picture includes the yellow
    // highlight drawn around it.
    const PixelRect kept_box{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1};
    std::vector<uint8_t> kept_picture(
        platform::image_size(kept_box.left, kept_box.top, kept_box.right, kept_box.bottom));
    platform::get_image(kept_box.left, kept_box.top, kept_box.right, kept_box.bottom,
                        kept_picture.data());

    show_current_font(g);
    FontPicker picker = make_font_picker(static_cast<int>(names.size()));
    // The first name is previewed at once, covering the group's own font, which is why the box was
    // saved first.
    preview_soft_font(names[0].c_str(), g);
    WindowDescriptor& w = window_table[WINDOW_FONT_NAMES];
    // The window's height is set to the picker's visible rows plus one before it is drawn.
    w.bottom = w.top + picker.visible + 1;
    draw_window(WINDOW_FONT_NAMES);
    window_geometry(WINDOW_FONT_NAMES);
    // Clicks on the list are matched against the window's client area, which the window_geometry
    // call just set.
    set_click_region(REGION_FONT_LIST, {static_cast<int16_t>(last_client_rect.left),
                                        static_cast<int16_t>(last_client_rect.top),
                                        static_cast<int16_t>(last_client_rect.right),
                                        static_cast<int16_t>(last_client_rect.bottom)});
    draw_font_list(names, picker);
    if (list.left_out > 0) show_left_out(list.left_out);

    PickerStep step = PickerStep::moved;
    for (;;) {
        const uint16_t key = wait_key_or_click();
        // A zero key means the wait ended on a mouse button, so the mouse handler gives the step.
        step = key == 0 ? picker_mouse(picker) : picker_key(picker, key);
        if (step == PickerStep::chosen || step == PickerStep::cancelled) break;
        if (step == PickerStep::refused) {
            beep();
            continue;
        }
        if (step == PickerStep::help) {
            show_help(w.help_topic);
            continue;
        }
        // Any other step moved the selection: the list is redrawn and the newly selected name
        // previewed.
        draw_font_list(names, picker);
        preview_soft_font(names[picker.selected()].c_str(), g);
    }
    // Setup colours come back before either ending draws.
    use_setup_colours();
    if (step == PickerStep::cancelled) {
        hide_mouse();
        platform::put_image(kept_box.left, kept_box.top, kept_picture.data(), platform::COPY_PUT);
        show_mouse();
        timed_message(10, " FONT DID NOT CHANGE ", 2000);
        return nullptr;
    }
    char* field = setup.soft_font_name[g];
    // Clearing the field first means a shorter new name leaves no bytes of the old one.
    std::memset(field, 0, file_name_size);
    std::memcpy(field, names[picker.selected()].c_str(), names[picker.selected()].size());
    show_current_font(g);
    // The returned pointer is the setup field itself, not a copy.
    return field;
}

void define_font_select_window() {
    // Registers the name list window with its help topic and title; pick_soft_font later resets
    // its bottom to fit the list.
    define_window(WINDOW_FONT_NAMES, {3, 3, 16, 28, HELP_FONT_NAMES, " FONT NAME "});
}
