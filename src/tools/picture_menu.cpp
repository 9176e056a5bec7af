#include "tools/picture_menu.h"

#include <cstdio>
#include <vector>

#include "fonts/soft_fonts.h"
#include "pictures/picture_check.h"
#include "pictures/pictures.h"
#include "platform/file_io.h"
#include "printer/printer.h"
#include "setup/placement.h"
#include "setup/setup.h"
#include "tools/file_selector.h"
#include "tools/layout_editor.h"
#include "tools/picture_import.h"
#include "ui/help.h"
#include "ui/menus.h"
#include "ui/windows.h"

int16_t pictures_newly_chosen = 0;

namespace {

constexpr int first_picture_item = 3;  // the layout editor's items: two addresses, attention
constexpr size_t checked_bytes = 70;   // the header fields the checks use all lie before this
constexpr int message_row = 10;
constexpr int accepted_ms = 2000;
constexpr int refused_ms = 3500;

bool slot_in_range(int k) { return k >= 0 && k < picture_count; }

void empty_slot(int k) {
    store_name(setup.picture_file[k], picture_path_size, "");
    picture_height[k] = 0;
    picture_width[k] = 0;
}

// A picture new to its slot, or one that at its slot's place would lie on another item or
// past the envelope, goes where it overlaps nothing, when the envelope has such a place.
void place_new_picture(int k, bool slot_was_empty) {
    compute_line_metrics();
    for (int i = 0; i < picture_count; ++i) refresh_picture_size(i);
    const Placement placement = place_envelope(setup);
    const int envelope_w = placement.current_envelope_width;
    const int envelope_h = placement.current_envelope_height;
    const ItemBox own = item_dot_box(first_picture_item + k);
    std::vector<ItemBox> taken;
    for (int i = 0; i < first_picture_item + picture_count; ++i)
        if (i != first_picture_item + k) taken.push_back(item_dot_box(i));
    const bool fine_where_it_is = own.x >= 0 && own.y >= 0 && own.x + own.w <= envelope_w &&
                                  own.y + own.h <= envelope_h && !overlaps(own, taken);
    if (!slot_was_empty && fine_where_it_is) return;
    int x = 0, y = 0;
    if (free_place(own.w, own.h, taken, envelope_w, envelope_h, x, y)) {
        setup.picture_x[k] = static_cast<int16_t>(x);
        setup.picture_y[k] = static_cast<int16_t>(y);
    }
}

}  // namespace

void choose_picture(int k) {
    if (!slot_in_range(k)) return;
    char title[40];
    std::snprintf(title, sizeof title, " SELECT .PCX FILE #%d ", k + 1);
    const auto chosen = select_file(title, "*.PCX;*.PNG;*.SVG", true);
    const bool slot_was_empty = setup.picture_file[k][0] == '\0';
    PictureCheck check;
    if (!chosen) {
        check.status = picture_cancelled;
    } else if (const PictureFormat format = picture_format_of(*chosen);
               format == PictureFormat::png || format == PictureFormat::svg) {
        // Made into a PCX file of our own; until that succeeds nothing changes.
        if (import_picture(k, *chosen, format)) {
            place_new_picture(k, slot_was_empty);
            ++pictures_newly_chosen;
        }
        return;
    } else {
        forget_printer_resources();
        if (!store_name(setup.picture_file[k], picture_path_size, *chosen)) {
            check.status = picture_path_too_long;
        } else {
            uint8_t head[checked_bytes] = {};
            size_t got = 0;
            if (auto file = platform::InputFile::open(*chosen)) got = file->read(head, sizeof head);
            check = check_picture_header(head, got);
            refresh_picture_size(k);
            // A PCX file of more bits or planes that holds only black and white is offered
            // the conversion; declined or refused, it is refused as before.
            if (check.status == picture_not_black_white &&
                import_picture(k, *chosen, PictureFormat::pcx)) {
                place_new_picture(k, slot_was_empty);
                ++pictures_newly_chosen;
                return;
            }
        }
    }
    if (check.status != picture_accepted) empty_slot(k);
    if (check.status == picture_accepted) place_new_picture(k, slot_was_empty);
    timed_message(message_row, picture_status_message(check).c_str(),
                  check.status == picture_accepted ? accepted_ms : refused_ms);
    if (check.status == picture_accepted) ++pictures_newly_chosen;
}

void remove_picture(int k) {
    if (!slot_in_range(k)) return;
    setup.picture_x[k] = 0;
    setup.picture_y[k] = 0;
    empty_slot(k);
}

void picture_menu(int first_item) {
    pictures_newly_chosen = 0;
    const KeepScreenUnder kept_screen(MENU_PICTURES, 1);
    int current = first_item;
    for (;;) {
        const int choice = run_menu(MENU_PICTURES, current);
        if (choice == menu_escape) break;
        if (choice >= 1 && choice <= picture_count) {
            current = choice;
            choose_picture(choice - 1);
        } else if (choice > picture_count && choice <= 2 * picture_count) {
            current = choice;
            remove_picture(choice - 1 - picture_count);
        }
    }
}

void define_picture_menu() {
    define_menu(MENU_PICTURES, {13,
                                9,
                                HELP_PICTURES,
                                " SET YOUR .PCX FILE and PLACEMENT ",
                                "12345678",
                                {" 1 - SELECT FIRST  .PCX PICTURE to print      ",
                                 " 2 - SELECT SECOND .PCX PICTURE to print      ",
                                 " 3 - SELECT THIRD  .PCX PICTURE to print      ",
                                 " 4 - SELECT FOURTH .PCX PICTURE to print      ",
                                 " 5 - REMOVE FIRST  .PCX PICTURE from envelope ",
                                 " 6 - REMOVE SECOND .PCX PICTURE from envelope ",
                                 " 7 - REMOVE THIRD  .PCX PICTURE from envelope ",
                                 " 8 - REMOVE FOURTH .PCX PICTURE from envelope "}});
}

void reset_picture_menu_state() { pictures_newly_chosen = 0; }
