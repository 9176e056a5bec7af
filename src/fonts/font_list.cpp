#include "fonts/font_list.h"

#include <strings.h>

#include <algorithm>

#include "platform/disk.h"
#include "ui/keys.h"

FontList choose_font_names(const std::vector<FontCandidate>& found,
                           const std::vector<std::string>& in_use) {
    std::vector<const std::string*> usable;
    for (const FontCandidate& file : found) {
        if (file.size < 0 || file.size > font_file_limit || file.no_font_header) continue;
        // A longer name would be cut in the setup and name another file, or none.
        if (static_cast<int>(file.name.size()) > font_name_limit) continue;
        if (!platform::is_bare_name(file.name)) continue;
        usable.push_back(&file.name);
    }
    auto used = [&](const std::string& name) {
        return std::any_of(in_use.begin(), in_use.end(), [&](const std::string& u) {
            return strcasecmp(u.c_str(), name.c_str()) == 0;
        });
    };
    std::vector<bool> kept(usable.size(), false);
    FontList list;
    for (bool in_use_pass : {true, false}) {
        for (size_t i = 0; i < usable.size(); ++i) {
            if (static_cast<int>(list.names.size()) >= font_list_limit) break;
            if (kept[i] || (in_use_pass && !used(*usable[i]))) continue;
            kept[i] = true;
            list.names.push_back(*usable[i]);
        }
    }
    list.left_out = static_cast<int>(usable.size() - list.names.size());
    std::sort(list.names.begin(), list.names.end());
    return list;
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
        case KEY_F1: return PickerStep::help;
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
