#include "entry/print_menu.h"

#include <algorithm>

#include "maillist/mail_list.h"
#include "platform/scope_guard.h"
#include "print/envelope_job.h"
#include "print/envelope_run.h"
#include "print/font_samples.h"
#include "print/label_library.h"
#include "print/label_run.h"
#include "print/label_stock.h"
#include "printer/printer.h"
#include "setup/label_settings.h"
#include "setup/panel.h"
#include "setup/setup.h"
#include "tools/envelope_preview.h"
#include "tools/label_stock_menu.h"
#include "ui/help.h"
#include "ui/menus.h"
#include "ui/windows.h"

namespace {

constexpr size_t label_item_index = 6;
const char* const built_in_label_item =
    " M - print MAIL LIST TO STANDARD MAILING LABELS (30 per page)    ";

// The destination address into the active list, in the list's chosen order.
void add_dest_address_to_list() {
    if (setup.mail_list_insert_order == 1)
        insert_record_sorted();
    else
        append_record();
}

void print_tagged_records() {
    if (tagged_count == 0) {
        timed_message(10, " NO RECORDS WERE TAGGED! ", 3000);
        return;
    }
    print_tagged_only = 1;
    ScopeExit untag_run([] { print_tagged_only = 0; });
    print_mail_list_run(true);
}

}  // namespace

std::string label_item_text(const LabelStock* stock, const std::string& name, size_t width) {
    if (stock != nullptr && stock->built_in) return built_in_label_item;
    const std::string head = " M - print MAIL LIST TO ";
    const std::string tail = stock != nullptr
                                 ? " LABELS (" + std::to_string(stock->count()) + " per page)"
                                 : " LABELS (not installed)";
    std::string shown = stock != nullptr ? stock->name() : name;
    // A name too long for the item shows its start, the cut marked.
    const size_t room =
        width > head.size() + tail.size() + 1 ? width - head.size() - tail.size() - 1 : 0;
    if (shown.size() > room) {
        shown.resize(room >= 3 ? room - 3 : 0);
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        shown += "...";
    }
    std::string text = head + shown + tail;
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

void print_menu() {
    // Item M names the stock the label job prints on, as chosen with L.
    const std::string stock_name = label_stock_name();
    set_menu_item(
        MENU_PRINT, label_item_index,
        label_item_text(stock_name.empty() ? &built_in_label_stock()
                                           : find_label_stock(label_library(), stock_name),
                        stock_name, menu_table[MENU_PRINT].items[label_item_index].size()));
    save_under(MENU_PRINT, 1);
    const int choice = run_menu(MENU_PRINT, 1);
    restore_under(MENU_PRINT, 1);
    switch (choice) {
        case 1: print_envelope(false); break;
        case 2: preview_envelope(); break;
        case 3:
            add_dest_address_to_list();  // printed whether or not the address could be added
            print_envelope(false);
            break;
        case 4: add_dest_address_to_list(); break;
        case 5: print_mail_list_run(false); break;
        case 6: print_tagged_records(); break;
        case 7: print_mail_list_labels(); break;
        case 8: print_envelope(true); break;
        case 9:
            if (printer_ready_check()) print_font_samples();
            break;
        case 10:
            label_stock_menu();
            refresh_settings_panel();  // the panel shows the stock chosen
            break;
        default: break;  // Esc
    }
}

void define_print_menu() {
    define_menu(
        MENU_PRINT,
        {11,
         7,
         HELP_PRINT_MENU,
         " PLEASE SELECT ",
         "PVADETMFSL",
         {" P - PRINT ENVELOPE NOW with the Addresses shown on the screen   ",
          " V - VIEW this envelope on the screen before printing            ",
          " A - ADD this Address to the MAIL LIST, then PRINT it            ",
          " D - add this Address to the MAIL LIST, but DONT PRINT it        ",
          " E - print the ENTIRE current MAIL LIST File                     ",
          " T - print all TAGGED MAIL LIST file entries                     ", built_in_label_item,
          " F - print a FULL SIZE TEST SHEET with your ENVELOPE drawn to it ",
          " S - print a SAMPLE of ALL FONTS available in this directory     ",
          " L - choose the LABEL STOCK for M, and BAR CODES on labels       "}});
}
