#include "app/run_state.h"

#include <cstring>

#include "app/program_menus.h"
#include "entry/mail_list_view.h"
#include "fonts/soft_fonts.h"
#include "maillist/mail_list.h"
#include "pictures/pictures.h"
#include "platform/backend.h"
#include "platform/disk.h"
#include "print/envelope_run.h"
#include "printer/printer.h"
#include "setup/barcode_settings.h"
#include "setup/check_settings.h"
#include "setup/label_settings.h"
#include "setup/panel.h"
#include "setup/printer_settings.h"
#include "setup/settings_file.h"
#include "setup/setup.h"
#include "tools/file_selector.h"
#include "tools/picture_menu.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/mouse.h"
#include "ui/windows.h"

void reset_run_state() {
    reset_setup_to_defaults();
    forget_settings_file();
    apply_printer_settings();
    copies = 1;
    current_setup_number = 0;
    std::memset(setup_descriptions, 0, sizeof setup_descriptions);

    // Messages still shown are taken down first, while the style they were drawn in holds.
    if (platform::display_open())
        while (message_stack_depth() > 0) close_message();
    set_message_listener(nullptr);
    ui_style = initial_ui_style;
    if (platform::display_open()) set_ui_font(4);  // the metrics the open display gives
    help_text_colour = 0;
    help_background_colour = 15;
    define_program_windows();
    define_program_menus();
    current_menu = 0;
    current_help_topic = 0;
    menu_idle_hook = nullptr;
    last_client_rect = {};
    last_outer_rect = {};
    last_message_box = {};
    last_panel_row_rect = {};
    for (ClickRegion& region : click_regions) region = {};
    cursor_held_hidden = 0;
    region_cell_row = 0;
    region_cell_col = 0;
    edit_key_hook = nullptr;
    escape_is_text = 0;
    typing_replaces = 0;
    panel_line_count = 0;
    std::memset(panel_line_action, 0, sizeof panel_line_action);
    files_only_listing = 0;
    pictures_newly_chosen = 0;

    close_mail_list_file();
    set_search_panel_drawer(nullptr);
    record_separator = '*';
    record_count = 0;
    std::memset(letter_first, 0, sizeof letter_first);
    std::memset(letter_next, 0, sizeof letter_next);
    record_span = {};
    clear_tags();
    reset_list_view_state();
    print_tagged_only = 0;

    printer_command_count = 0;
    forget_printer_resources();
    printer_set_unattended(0);
    std::memset(font_ids, 0, sizeof font_ids);
    std::memset(group_leading, 0, sizeof group_leading);
    std::memset(group_ascent, 0, sizeof group_ascent);
    std::memset(group_descent, 0, sizeof group_descent);
    std::memset(picture_height, 0, sizeof picture_height);
    std::memset(picture_width, 0, sizeof picture_width);
}

void load_program_settings() {
    load_settings_file();
    report_damaged_settings(barcode_setting_rules());
    report_damaged_settings(label_setting_rules());
    report_damaged_settings(printer_setting_rules());
    report_damaged_settings(check_setting_rules());
    apply_printer_settings();
    // An installed program prints on the system's default printer from its first start; a
    // program run where it was built keeps its factory file LPT1.PCL.
    if (!platform::documentation_directory().empty()) choose_first_start_queue();
}
