// The program's entry: the command line, start-up in the order the program needs it, and the
// hand-over to the main loop.
#include "app/app.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/address_command.h"
#include "app/check_command.h"
#include "app/convert_command.h"
#include "app/list_command.h"
#include "app/main_loop.h"
#include "app/print_only.h"
#include "app/printer_command.h"
#include "app/program_menus.h"
#include "app/render_command.h"
#include "app/run_state.h"
#include "entry/address_entry.h"
#include "maillist/mail_list.h"
#include "platform/backend.h"
#include "platform/disk.h"
#include "platform/input.h"
#include "platform/printer_port.h"
#include "platform/program_dir.h"
#include "setup/setups_file.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/mouse.h"

namespace {

enum class Mode {
    interactive,
    print_envelope,
    print_test_sheet,
    import,
    export_,
    render,
    convert_picture,
    print_labels,
    print_run,
    list_printers,
    sort_list,
    find_in_list,
    duplicates,
    check,
    help,
    version
};

const char* const usage =
    "usage: tarvinel [--headless --script FILE | --print-envelope | --print-test-sheet]\n"
    "       tarvinel --import FILE LIST.ML [--sorted] [--cut]\n"
    "       tarvinel --export LIST.ML FILE.csv\n"
    "       tarvinel --render JOB.pcl OUT.pdf|OUT.png [--envelope]\n"
    "       tarvinel --convert-picture IN.png|IN.svg OUT.PCX [--width INCHES]\n"
    "       tarvinel --print-labels LIST.ML [--stock \"BRAND PART\"] [--start N] [--cut]\n"
    "       tarvinel --print-run LIST.ML [--tagged N,N,...]\n"
    "       tarvinel --sort LIST.ML --by zip|surname|name\n"
    "       tarvinel --find TEXT LIST.ML\n"
    "       tarvinel --list-printers\n"
    "       tarvinel --duplicates LIST.ML | --check LIST.ML\n"
    "       tarvinel --help | --version\n";

const char* const help_text =
    "Addresses envelopes and labels on PCL laser printers.\n"
    "\n"
    "Options:\n"
    "  --headless             run without a window (with --script)\n"
    "  --script FILE          play the headless script FILE\n"
    "  --print-envelope       print one envelope of the current setup and exit\n"
    "  --print-test-sheet     print the test sheet and exit\n"
    "  --import FILE LIST.ML  add the addresses of a CSV or vCard file to a mail list\n"
    "    --sorted             insert each in the list's sorted order (else append)\n"
    "    --cut                cut lines over 39 characters and records over 6 lines\n"
    "                         (else such addresses are listed and nothing is written)\n"
    "  --export LIST.ML FILE.csv  write a mail list out as UTF-8 CSV\n"
    "  --render JOB.pcl OUT.pdf   the pages a saved printer job prints, as a PDF at their\n"
    "                         paper sizes; with OUT.png, 300-dpi pictures of the sheets:\n"
    "                         OUT.png for one page, else OUT-1.png, OUT-2.png, ...\n"
    "                         (at most 1000; a job beyond the renderer's bounds is\n"
    "                         written up to the bound, with a message)\n"
    "    --envelope           each page cut to the envelope of the current setup (its size,\n"
    "                         tray and feed position), as pdf: and print: cut envelope jobs\n"
    "  --convert-picture IN OUT.PCX  make a PNG or SVG logo (or a PCX file of more bits\n"
    "                         that holds only black and white) a one-bit 300-dpi PCX\n"
    "                         file for the picture menu\n"
    "    --width INCHES       its printed width in whole eighths (2, 2.375, \"2 3/8\");\n"
    "                         else its own size at 300 dpi, or 2 inches when too large\n"
    "  --print-labels LIST.ML print the list's label sheets to the setup's printer port\n"
    "    --stock \"BRAND PART\" on this label stock (else TVL.INI's LABEL_STOCK; none: the\n"
    "                         built-in sheet of 30), e.g. --stock \"Avery 5160\"\n"
    "    --start N            begin on label N of the first sheet (1 = the first)\n"
    "    --cut                print records that do not fit their labels cut (else they\n"
    "                         are listed and nothing is printed)\n"
    "  --print-run LIST.ML    print one envelope per record of the list\n"
    "    --tagged N,N,...     only the records of these numbers (from 1, in file order)\n"
    "  --sort LIST.ML         sort a mail list (rewritten safely: a new copy renamed over\n"
    "                         the old)\n"
    "    --by zip|surname|name  by ZIP code (5 digits, then the +4; no ZIP last), by\n"
    "                         surname (the first line's last word, titles such as MR\n"
    "                         and suffixes such as JR left out), or by the first line\n"
    "  --find TEXT LIST.ML    print the numbers of the records with TEXT in any line,\n"
    "                         case and accents ignored, one a line (for --print-run\n"
    "                         --tagged); status 0 when found, 1 when not, 2 on an error\n"
    "  --list-printers        list the system's printers: '*' before the default's name,\n"
    "                         then PCL or PDF (what Tarvinel sends it), make and model,\n"
    "                         state\n"
    "  --duplicates LIST.ML   print each group of records that are the same address, a\n"
    "                         line of record numbers a group; status 1 when any\n"
    "  --check LIST.ML        check every address of the list for the setup's envelope and\n"
    "                         label stock: a line a problem (\"RECORD n: ...\"), then the\n"
    "                         counts per ZIP area; status 1 when any address has a problem\n"
    "  --printer NAME         with --print-envelope, --print-test-sheet, --print-labels\n"
    "                         and --print-run: print this job to the system's printer\n"
    "                         NAME (as cups:NAME; TVL.INI is not changed)\n"
    "  --help                 show this text and exit\n"
    "  --version              show the program and setups-file versions and exit\n"
    "\n"
    "Environment:\n"
    "  TARVINEL_HOME          the program directory (setups, fonts, mail lists)\n"
    "  TARVINEL_LPT1..3       where printer port LPT1..3 goes: unset = LPTn.PCL in the\n"
    "                         program directory; a file or device path; socket://HOST[:PORT]\n"
    "                         (port 9100 by default); lp:QUEUE, each job raw to that\n"
    "                         queue of the print service;\n"
    "                         pdf:FILE, each job's pages as a PDF (a job that prints a\n"
    "                         page replaces the file); print:QUEUE, each job as a PDF\n"
    "                         to that queue; cups:QUEUE, each job to the\n"
    "                         system's printer QUEUE (cups: alone, the default printer)\n"
    "                         as PCL when it takes PCL, else as a PDF; cups:QUEUE/pcl or\n"
    "                         cups:QUEUE/pdf chooses; none = no printer. Unset, TVL.INI's\n"
    "                         LPT1..3 lines say where the port goes\n"
    "  TARVINEL_LABEL_TEMPLATES  the gLabels template library's folder (label stocks); by\n"
    "                         default /usr/share/libglabels-3.0/templates (glabels-data)\n";

// The program's own version; --version names it beside the version of the setups file it
// reads and writes, which is the version the title screen shows.
const char* const program_version = "1.0";

struct Command {
    Mode mode = Mode::interactive;
    std::string file, list;
    std::string output;                // --render, --convert-picture
    std::optional<std::string> width;  // --convert-picture
    MergeOptions merge;
    bool envelope = false;  // --render --envelope
    LabelCommand labels;
    std::optional<std::vector<uint16_t>> tagged;
    std::optional<std::string> printer;  // --printer
    std::optional<SortOrder> by;         // --sort --by
    std::string find_text;               // --find
};

// A decimal number of at most 9 digits; nothing for any other text.
std::optional<long> whole_number(std::string_view text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    return std::stol(std::string(text));
}

// "2,5,9": record numbers from 1 to 65535; nothing for any other text.
std::optional<std::vector<uint16_t>> record_numbers(std::string_view text) {
    std::vector<uint16_t> numbers;
    for (;;) {
        const size_t comma = text.find(',');
        const auto n = whole_number(text.substr(0, comma));
        if (!n || *n < 1 || *n > 65535) return std::nullopt;
        numbers.push_back(static_cast<uint16_t>(*n));
        if (comma == std::string_view::npos) return numbers;
        text.remove_prefix(comma + 1);
    }
}

// The options followed by a value of their own.
bool takes_a_value(const char* arg) {
    for (const char* option :
         {"--script", "--width", "--stock", "--start", "--tagged", "--printer", "--by", "--find"})
        if (std::strcmp(arg, option) == 0) return true;
    return false;
}

bool parse_command_line(int argc, char** argv, platform::BackendOptions& options,
                        Command& command) {
    Mode& mode = command.mode;
    std::vector<std::string> operands;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--headless") == 0) {
            options.headless = true;
        } else if (std::strcmp(arg, "--script") == 0 && i + 1 < argc) {
            options.script_path = argv[++i];
        } else if (std::strcmp(arg, "--print-envelope") == 0) {
            mode = Mode::print_envelope;
        } else if (std::strcmp(arg, "--print-test-sheet") == 0) {
            mode = Mode::print_test_sheet;
        } else if (std::strcmp(arg, "--import") == 0) {
            mode = Mode::import;
        } else if (std::strcmp(arg, "--export") == 0) {
            mode = Mode::export_;
        } else if (std::strcmp(arg, "--render") == 0) {
            mode = Mode::render;
        } else if (std::strcmp(arg, "--convert-picture") == 0) {
            mode = Mode::convert_picture;
        } else if (std::strcmp(arg, "--width") == 0 && i + 1 < argc) {
            command.width = argv[++i];
        } else if (std::strcmp(arg, "--print-labels") == 0) {
            mode = Mode::print_labels;
        } else if (std::strcmp(arg, "--print-run") == 0) {
            mode = Mode::print_run;
        } else if (std::strcmp(arg, "--stock") == 0 && i + 1 < argc) {
            command.labels.stock = argv[++i];
        } else if (std::strcmp(arg, "--start") == 0 && i + 1 < argc) {
            const auto n = whole_number(argv[++i]);
            if (!n || *n < 1) {
                std::fprintf(stderr, "tarvinel: --start: %s is not a label number\n", argv[i]);
                return false;
            }
            command.labels.start = static_cast<int>(*n);
        } else if (std::strcmp(arg, "--tagged") == 0 && i + 1 < argc) {
            command.tagged = record_numbers(argv[++i]);
            if (!command.tagged) {
                std::fprintf(stderr, "tarvinel: --tagged: %s is not a list of record numbers\n",
                             argv[i]);
                return false;
            }
        } else if (std::strcmp(arg, "--sort") == 0) {
            mode = Mode::sort_list;
        } else if (std::strcmp(arg, "--by") == 0 && i + 1 < argc) {
            command.by = sort_order_named(argv[++i]);
            if (!command.by) {
                std::fprintf(stderr, "tarvinel: --by: %s is not zip, surname or name\n", argv[i]);
                return false;
            }
        } else if (std::strcmp(arg, "--find") == 0 && i + 1 < argc) {
            mode = Mode::find_in_list;
            command.find_text = argv[++i];
        } else if (std::strcmp(arg, "--duplicates") == 0) {
            mode = Mode::duplicates;
        } else if (std::strcmp(arg, "--check") == 0) {
            mode = Mode::check;
        } else if (std::strcmp(arg, "--list-printers") == 0) {
            mode = Mode::list_printers;
        } else if (std::strcmp(arg, "--printer") == 0 && i + 1 < argc) {
            command.printer = argv[++i];
            if (!platform::printer_target_valid("cups:" + *command.printer) ||
                command.printer->empty()) {
                std::fprintf(stderr, "tarvinel: --printer: \"%s\" is not a printer name\n",
                             argv[i]);
                return false;
            }
        } else if (std::strcmp(arg, "--sorted") == 0) {
            command.merge.sorted = true;
        } else if (std::strcmp(arg, "--cut") == 0) {
            command.merge.cut = true;
        } else if (std::strcmp(arg, "--envelope") == 0) {
            command.envelope = true;
        } else if (std::strcmp(arg, "--help") == 0) {
            mode = Mode::help;
            return true;
        } else if (std::strcmp(arg, "--version") == 0) {
            mode = Mode::version;
            return true;
        } else if (takes_a_value(arg)) {
            // Its value is missing: the option is the last word.
            std::fprintf(stderr, "tarvinel: %s needs a value\n", arg);
            std::fputs(usage, stderr);
            return false;
        } else if (arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "tarvinel: unknown option %s\n", arg);
            std::fputs(usage, stderr);
            return false;
        } else {
            operands.emplace_back(arg);
        }
    }
    const bool exchange = mode == Mode::import || mode == Mode::export_ || mode == Mode::render ||
                          mode == Mode::convert_picture;
    const bool list_job = mode == Mode::print_labels || mode == Mode::print_run ||
                          mode == Mode::sort_list || mode == Mode::find_in_list;
    const bool list_check = mode == Mode::duplicates || mode == Mode::check;
    const bool label_options = command.labels.stock || command.labels.start != 1;
    if ((exchange && operands.size() != 2) || (list_job && operands.size() != 1) ||
        (list_check && operands.size() != 1) ||
        (!exchange && !list_job && !list_check && !operands.empty()) ||
        (command.merge.sorted && mode != Mode::import) ||
        (command.merge.cut && mode != Mode::import && mode != Mode::print_labels) ||
        (mode != Mode::convert_picture && command.width) ||
        (label_options && mode != Mode::print_labels) ||
        (command.tagged && mode != Mode::print_run) ||
        (command.by.has_value() != (mode == Mode::sort_list)) ||
        (command.printer && mode != Mode::print_envelope && mode != Mode::print_test_sheet &&
         mode != Mode::print_labels && mode != Mode::print_run)) {
        std::fputs(usage, stderr);
        return false;
    }
    if (mode == Mode::import) {
        command.file = operands[0];
        command.list = operands[1];
    } else if (mode == Mode::export_) {
        command.list = operands[0];
        command.file = operands[1];
    } else if (mode == Mode::render || mode == Mode::convert_picture) {
        command.file = operands[0];
        command.output = operands[1];
    } else if (list_job || list_check) {
        command.list = operands[0];
        command.labels.list = operands[0];
        command.labels.cut_allowed = command.merge.cut;
    }
    return true;
}

}  // namespace

int app_main(int argc, char** argv) {
    platform::BackendOptions options;
    Command command;
    if (!parse_command_line(argc, argv, options, command)) return 2;
    const Mode mode = command.mode;
    if (command.envelope && mode != Mode::render) {  // cutting pages belongs to --render
        std::fputs(usage, stderr);
        return 2;
    }
    if (mode == Mode::help) {
        std::fputs(usage, stdout);
        std::fputs(help_text, stdout);
        return 0;
    }
    if (mode == Mode::version) {
        std::printf(
            "program version: tarvinel %s\n"
            "setups-file version: %s (TVL.OVL; the version the title screen shows)\n",
            program_version, setups_file_version());
        return 0;
    }
    if (mode == Mode::render && !command.envelope) return run_render(command.file, command.output);
    if (mode == Mode::list_printers) return run_list_printers();
    if (mode == Mode::convert_picture)
        return run_convert_picture(command.file, command.output, command.width);
    set_program_directory(argc > 0 ? argv[0] : "");
    // Copies a killed run left in the program directory go before anything is rewritten.
    platform::remove_leftover_copies(platform::program_directory());
    if (mode == Mode::render) return run_render(command.file, command.output, true);
    install_job_renderer();
    // One job to the printer named, whichever port the setup names.
    if (command.printer)
        for (int port = 0; port < 3; ++port)
            platform::set_port_override(port, "cups:" + *command.printer);
    define_program_menus();
    define_program_windows();
    platform::set_copy_handler(copy_dest_address);
    if (mode == Mode::import) return run_import(command.file, command.list, command.merge);
    if (mode == Mode::export_) return run_export(command.list, command.file);
    if (mode == Mode::duplicates) return run_duplicates(command.list);
    if (mode == Mode::check) return run_check(command.list);
    if (mode == Mode::print_labels) return run_print_labels(command.labels);
    if (mode == Mode::print_run) return run_print_run(command.list, command.tagged);
    if (mode == Mode::sort_list) return run_sort(command.list, *command.by);
    if (mode == Mode::find_in_list) return run_find(command.find_text, command.list);
    if (mode != Mode::interactive) return run_print_only(mode == Mode::print_test_sheet);

    // Start-up always runs to its end: the setups file must be loaded before anything can
    // save it. A break is heeded from the main screen on.
    platform::ignore_breaks(true);
    reset_run_state();
    start_graphics(options);
    if (is_vga == 0) {
        stop_graphics();
        std::printf("\nA -VGA [640x480 16 COLOR] - MONITOR IS REQUIRED!\n");
        platform::exit_program(0);
    }
    set_cursor_shape(CURSOR_HOURGLASS);
    title_screen();
    load_setups_file();
    load_program_settings();
    set_cursor_shape(CURSOR_ARROW);
    platform::set_wait_context("title screen");
    wait_key_or_click();
    reset_help_state();  // the title screen's help colours give way to the run's
    enter_main_screen();
    platform::set_close_handler(quit_program);
    platform::ignore_breaks(false);
    run_main_loop();
}
