#include "app/program_menus.h"

#include "app/main_loop.h"
#include "entry/address_entry.h"
#include "entry/font_menu.h"
#include "entry/mail_list_menu.h"
#include "entry/options.h"
#include "entry/print_menu.h"
#include "entry/setup_dialogs.h"
#include "fonts/font_select.h"
#include "print/alignment.h"
#include "print/envelope_run.h"
#include "tools/envelope_preview.h"
#include "tools/file_selector.h"
#include "tools/label_stock_menu.h"
#include "tools/picture_menu.h"
#include "tools/printer_ports.h"
#include "ui/help.h"
#include "ui/windows.h"

void define_program_menus() {
    define_main_menus();
    define_print_menu();
    define_option_menus();
    define_mail_list_menu();
    define_font_menus();
    define_setup_menus();
    define_picture_menu();
    define_alignment_menu();
}

void define_program_windows() {
    reset_window_table();
    define_help_window();
    define_file_selector_window();
    define_main_windows();
    define_address_windows();
    define_option_windows();
    define_printer_ports_windows();
    define_envelope_preview_window();
    define_mail_list_run_window();
    define_mail_list_window();
    define_setup_window();
    define_font_select_window();
    define_label_stock_window();
}
