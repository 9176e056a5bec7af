#include "app/program_menus.h"

#include "app/main_loop.h"
#include "entry/font_menu.h"
#include "entry/mail_list_menu.h"
#include "entry/options.h"
#include "entry/print_menu.h"
#include "entry/setup_dialogs.h"
#include "print/alignment.h"
#include "tools/picture_menu.h"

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
