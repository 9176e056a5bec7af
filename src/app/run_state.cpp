#include "app/run_state.h"

#include "app/program_menus.h"
#include "entry/address_entry.h"
#include "entry/mail_list_view.h"
#include "fonts/soft_fonts.h"
#include "maillist/mail_list.h"
#include "pictures/pictures.h"
#include "platform/backend.h"
#include "platform/disk.h"
#include "platform/printer_port.h"
#include "print/envelope_job.h"
#include "print/envelope_run.h"
#include "print/imb.h"
#include "print/lzw.h"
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
    reset_setup_state();
    forget_settings_file();
    reset_printer_settings_state();
    reset_panel_state();

    // Messages still shown are taken down first, while the style they were drawn in holds.
    reset_window_state();
    reset_ui_style();
    reset_help_state();
    reset_menu_state();
    define_program_windows();
    define_program_menus();
    reset_mouse_state();
    reset_input_state();
    reset_address_entry_state();
    reset_file_selector_state();
    reset_picture_menu_state();

    reset_mail_list_state();
    reset_list_view_state();
    reset_mail_list_run_state();

    platform::reset_printer_port_state();
    reset_printer_state();
    reset_envelope_job_state();
    reset_imb_state();
    reset_lzw_state();
    reset_soft_font_state();
    reset_picture_state();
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
