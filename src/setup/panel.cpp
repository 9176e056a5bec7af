#include "setup/panel.h"

#include <algorithm>
#include <cstdio>

#include "platform/canvas.h"
#include "platform/scope_guard.h"
#include "platform/text.h"
#include "setup/barcode_settings.h"
#include "setup/label_settings.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/windows.h"

PixelRect last_panel_row_rect;
const std::array<int, 4> panel_colours = {0, 12, 7, 0};
int panel_line_count = 0;
int panel_line_action[panel_max_lines] = {};

namespace {

const char* const printer_type_texts[6] = {"LEFT   - STAMP FIRST ", "CENTER - STAMP FIRST ",
                                           "RIGHT  - STAMP FIRST ", "LEFT   - STAMP LAST ",
                                           "CENTER - STAMP LAST ",  "RIGHT  - STAMP LAST "};
const char* const tray_texts[6] = {
    "AUTO ", "MANUAL ", "ENVELOPE COM-10 ", "ENVELOPE MONARC ", "ENVELOPE C5 ", "ENVELOPE DL "};
const char* const font_labels[font_group_count] = {
    "RETURN ADR FONT1: ", "RETURN ADR FONT2: ", "  DEST ADR FONT1: ", "  DEST ADR FONT2: ",
    " ATTN. LINE FONT: "};
constexpr std::size_t picture_path_cells = 23;  // the rest of a panel line's 41 cells
constexpr std::size_t label_stock_cells = 23;
const char* const barcode_texts[4] = {"NO   ", "LOWER RIGHT", "ABOVE DEST ", "BELOW DEST "};

// A value that indexes a text table only when it is in range; a record made safe on loading
// always is, but a table lookup never trusts that.
const char* pick(const char* const* table, int count, int index) {
    return index >= 0 && index < count ? table[index] : "";
}

std::string format(const char* fmt, auto... args) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}

std::string field_text(const char* field, std::size_t size) {
    std::size_t n = 0;
    while (n < size && field[n] != '\0') ++n;
    return std::string(field, n);
}

std::string envelope_line(const Setup& s) {
    std::string line = "   ENVELOPE SIZE: ";
    const int size = s.envelope_size;
    if (size < 0 || size >= envelope_size_count) return line;
    line += envelope_sizes[size].name_text;
    line += " ";
    if (size != custom_envelope_size) {
        line += envelope_sizes[size].size_text;
    } else {
        line += std::to_string(s.custom_height_inches);
        line += eighths_text(s.custom_height_eighths);
        line += " x ";
        line += std::to_string(s.custom_width_inches);
        line += eighths_text(s.custom_width_eighths);
    }
    return line;
}

}  // namespace

std::vector<PanelLine> build_panel_lines(const Setup& s, int copy_count, int setup_number,
                                         const char* setup_description) {
    std::vector<PanelLine> lines;
    lines.push_back({envelope_line(s), 0});

    static const char* const ports[3] = {"LPT1 ", "LPT2 ", "LPT3 "};
    lines.push_back({std::string(pick(ports, 3, s.printer_port)) +
                         (s.printer_shared == 1 ? "LAN" : "   ") +
                         " PRINTER: " + pick(printer_type_texts, 6, s.printer_type),
                     1});

    lines.push_back({std::string("   TRAY & COPIES: ") + pick(tray_texts, 6, s.tray - 1) +
                         format("%d COP", copy_count) + (copy_count == 1 ? "Y" : "IES"),
                     2});

    for (int g = 0; g < font_group_count; ++g) {
        std::string text = font_labels[g];
        if (s.font_is_soft[g] == 1)
            text += field_text(s.soft_font_name[g], file_name_size);
        else
            text += "PRINTER INTERNAL FONT";
        lines.push_back({text, 3 + g});
    }

    lines.push_back({"  MAIL LIST FILE: " + field_text(s.mail_list_name, file_name_size), 8});
    lines.push_back({s.mail_list_insert_order == 0 ? "MAIL LIST INSERT: BY DATE "
                                                   : "MAIL LIST INSERT: ALPHABETICAL",
                     9});

    if (s.attention_line[0] != '\0')
        lines.push_back({field_text(s.attention_line, address_line_size), 10});
    if (s.return_top_spacing + s.return_next_spacing != 200)
        lines.push_back({format("RETURN INTERLINE: %d and %d PERCENT ", s.return_top_spacing,
                                s.return_next_spacing),
                         11});
    if (s.dest_top_spacing + s.dest_next_spacing != 200)
        lines.push_back({format("  DEST INTERLINE: %d and %d PERCENT ", s.dest_top_spacing,
                                s.dest_next_spacing),
                         12});

    // The line names the IMb when the settings choose it; POSTNET keeps the line it always had.
    const char* const barcode_label =
        barcode_kind() == BarcodeKind::imb ? " IMB CODE: " : " BARCODES: ";
    lines.push_back({std::string(barcode_label) + pick(barcode_texts, 4, s.barcode_position) +
                         "  - FIMCODES: " + (s.fim_codes == 0 ? "NONE " : "YES"),
                     13});

    for (int k = 0; k < picture_count; ++k) {
        if (s.picture_file[k][0] == '\0') continue;
        // A path longer than its place shows its end, the file's name, after a cut mark.
        const std::string path =
            text_tail(field_text(s.picture_file[k], picture_path_size), picture_path_cells);
        lines.push_back({format(" .PCX PICTURE %d : %-23s", k + 1, path.c_str()), 14 + k});
    }

    if (setup_number != 0)
        lines.push_back(
            {format("SETUP NUMBER %2d : %-23s", setup_number + 1, setup_description), 18});

    // A label stock chosen from the library shows after the bar codes, when the panel has room
    // for one more line; the built-in sheet shows none.
    const std::string stock = label_stock_name();
    if (!stock.empty() && lines.size() < panel_max_lines) {
        const auto at = std::find_if(lines.begin(), lines.end(),
                                     [](const PanelLine& l) { return l.action == 13; });
        lines.insert(at + 1, {"     LABEL STOCK: " + stock.substr(0, label_stock_cells),
                              panel_label_stock_action});
    }
    return lines;
}

void draw_panel_row(int col, int row, int width, const char* label) {
    const int x = col * 8;
    const int y = row * 14;
    const int right = x + width * 8 + 43;
    hide_mouse();
    platform::set_fill_style(platform::SOLID_FILL, panel_colours[0]);
    platform::bar(x + 1, y + 1, x + 10, y + 12);
    platform::set_fill_style(platform::SOLID_FILL, panel_colours[1]);
    platform::bar(x + 13, y + 1, x + 17, y + 12);
    platform::set_fill_style(platform::SOLID_FILL, panel_colours[2]);
    platform::bar(x + 20, y + 1, right - 1, y + 12);
    platform::set_colour(platform::WHITE);
    platform::line(x, y, right, y);
    for (int edge : {x, x + 12, x + 19}) platform::line(edge, y, edge, y + 12);
    platform::set_colour(platform::BLACK);
    platform::line(x + 11, y + 1, x + 11, y + 13);
    platform::line(x + 18, y + 1, x + 18, y + 13);
    platform::line(x, y + 13, right, y + 13);
    platform::set_colour(panel_colours[3]);
    platform::out_text_xy(x + 28, y + ui_style.text_y_offset, label);
    last_panel_row_rect = {x, y, right, y + 13};
    show_mouse();
}

void refresh_settings_panel() {
    const ScopeExit put_back([kind = ui_style.ui_font_kind] {
        cursor_held_hidden = 0;
        show_mouse();
        set_ui_font(kind);
    });
    set_ui_font(1);
    hide_mouse();
    cursor_held_hidden = 1;

    platform::set_fill_style(ui_style.desktop_pattern, ui_style.desktop_colour);
    platform::bar(264, 42, platform::screen_width - 3, 307);

    const std::vector<PanelLine> lines = build_panel_lines(
        setup, copies, current_setup_number,
        setup_descriptions[current_setup_number >= 0 && current_setup_number < setup_slot_count
                               ? current_setup_number
                               : 0]);
    panel_line_count = 0;
    PixelRect first{}, last{};
    for (const PanelLine& line : lines) {
        if (panel_line_count >= panel_max_lines) break;
        draw_panel_row(33, 3 + panel_line_count, 40, line.text.c_str());
        if (panel_line_count == 0) first = last_panel_row_rect;
        last = last_panel_row_rect;
        panel_line_action[panel_line_count++] = line.action;
    }
    set_click_region(REGION_SETTINGS_PANEL,
                     {static_cast<int16_t>(first.left), static_cast<int16_t>(first.top),
                      static_cast<int16_t>(first.right), static_cast<int16_t>(last.bottom)});
}

void reset_panel_state() {
    panel_line_count = 0;
    std::fill(std::begin(panel_line_action), std::end(panel_line_action), 0);
    last_panel_row_rect = {};
}
