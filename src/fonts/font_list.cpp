#include "fonts/font_list.h"

#include <algorithm>

#include "platform/disk.h"
#include "ui/keys.h"

std::vector<std::string> choose_font_names(const std::vector<FontCandidate>& found) {
    std::vector<std::string> names;
    for (const FontCandidate& file : found) {
        if (static_cast<int>(names.size()) >= font_list_limit) break;
        if (file.size < 0 || file.size > font_file_limit) continue;
        // A longer name would be cut in the setup and name another file, or none.
        if (static_cast<int>(file.name.size()) > font_name_limit) continue;
        if (!platform::is_bare_name(file.name)) continue;
        names.push_back(file.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

FontPicker make_font_picker(int count) {
    FontPicker picker;
    picker.count = count;
    picker.visible = std::min(count, picker_rows);
    return picker;
}

namespace {

void go_to_end(FontPicker& p) {
    p.row = p.visible - 1;
    p.top = p.count - p.visible;
}

}  // namespace

PickerStep picker_key(FontPicker& p, uint16_t key) {
    if (p.count <= 0) return PickerStep::cancelled;
    switch (key_char(key) == 0 ? key : key_char(key)) {
        case KEY_ESC: return PickerStep::cancelled;
        case KEY_ENTER: return PickerStep::chosen;
        case KEY_HOME:
            p.top = 0;
            p.row = 0;
            return PickerStep::moved;
        case KEY_END: go_to_end(p); return PickerStep::moved;
        case KEY_UP:
            if (p.selected() == 0) return PickerStep::refused;
            if (p.row == 0)
                --p.top;
            else
                --p.row;
            return PickerStep::moved;
        case KEY_DOWN:
            if (p.selected() >= p.count - 1) return PickerStep::refused;
            if (p.row == p.visible - 1)
                ++p.top;
            else
                ++p.row;
            return PickerStep::moved;
        case KEY_PGUP:
            p.top -= picker_page;
            if (p.top < 0) {
                p.top = 0;
                p.row = 0;
            }
            return PickerStep::moved;
        case KEY_PGDN:
            p.top += picker_page;
            if (p.selected() > p.count - 1) go_to_end(p);
            return PickerStep::moved;
        default: return PickerStep::refused;
    }
}

PickerStep picker_click(FontPicker& p, int row) {
    const int shown = std::min(p.count - p.top, p.visible);
    if (row < 0 || row >= shown) return PickerStep::refused;
    if (row == p.row) return PickerStep::chosen;
    p.row = row;
    return PickerStep::moved;
}
