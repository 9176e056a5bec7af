// reset_run_state() puts back every piece of run state the program keeps, as start-up finds it.
// The program's mutable globals are read from the symbols of the built libraries, so a global
// added without a row here (and without its module's reset) fails with its name.
#include "app/run_state.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "entry/mail_list_view.h"
#include "fonts/soft_fonts.h"
#include "maillist/mail_list.h"
#include "pictures/pictures.h"
#include "platform/printer_port.h"
#include "print/envelope_run.h"
#include "print/lzw.h"
#include "printer/printer.h"
#include "setup/panel.h"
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

namespace {

namespace fs = std::filesystem;

// One object symbol of the program: a file-private one carries its source file's name.
struct Symbol {
    // Only the file and the name order a Symbol, so a set keeps one entry per file-private or
    // extern name, whatever its address.
    std::string file;  // "imb.cpp" for a file-private symbol, "" for an extern one
    std::string name;
    // The value objdump prints: an offset in the file, not where the object lives once the process
    // is loaded (private_object adds the load bias).
    uint64_t address = 0;
    // The address takes no part in the order, so two Symbols with the same file and name are equal
    // in a std::set even at different addresses.
    bool operator<(const Symbol& o) const {
        return std::tie(file, name) < std::tie(o.file, o.name);
    }
};

// Runs a shell command and returns everything it wrote to standard output; its standard error and
// exit status are not looked at.
std::string run(const std::string& command) {
    std::string out;
    // pclose is the deleter, so the pipe is closed and the child waited for on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    // When popen fails the result is just empty, which the parser then reads as a dump with no
    // symbols.
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    return out;
}

// The writable data objects in `objdump -t -C` output: .bss and .data, not the read-only data
// the compiler places after relocation (.data.rel.ro), nor what the toolchain adds (guard
// variables of statics, personality references, sanitizer records).
std::vector<Symbol> writable_objects(const std::string& dump, bool skip_test_files) {
    // Lines are "ADDRESS FLAGS(7) SECTION<tab>SIZE [.hidden ]NAME"; an archive member starts
    // with "MEMBER.o:     file format ...". Split by hand: a regular expression over the
    // hundreds of thousands of lines of the sanitizer build costs seconds in every row.
    std::vector<Symbol> found;
    // The source file currently in force: set by an archive member header or by a file symbol, and
    // carried over to every object line after it until the next one.
    std::string file;
    size_t at = 0;
    while (at < dump.size()) {
        size_t end = dump.find('\n', at);
        if (end == std::string::npos) end = dump.size();
        const std::string_view text(dump.data() + at, end - at);
        // Steps past the newline; on a last line without one this moves beyond the end, which ends
        // the loop.
        at = end + 1;
        // A header such as "dir/imb.cpp.o:     file format ..." gives file "imb.cpp": the two
        // characters of ".o" are cut off, then the directory.
        const size_t format = text.find(":     file format");
        if (format != std::string_view::npos && text.substr(0, format).ends_with(".o")) {
            file = fs::path(std::string(text.substr(0, format - 2))).filename().string();
            continue;
        }
        const size_t space = text.find(' ');
        // The shortest line worth reading has the address, a space, seven flag characters, a space
        // and at least one section character, hence the ten past the first space.
        if (space == std::string_view::npos || space == 0 || text.size() < space + 10) continue;
        // Headers, blank lines and section listings fail here, since only an object line starts
        // with lowercase hex digits.
        if (text.substr(0, space).find_first_not_of("0123456789abcdef") != std::string_view::npos)
            continue;
        const std::string flags(text.substr(space + 1, 7));
        // Worked example: in "0000000000000010 l     O .bss\t0000000000000008 (anonymous
        // namespace)::job" the space is at 16, the flags "l     O" fill 17 to 23, 24 is a space
        // and the section starts at 25.
        if (text[space + 8] != ' ') continue;
        const size_t tab = text.find('\t', space + 9);
        if (tab == std::string_view::npos) continue;
        const std::string section(text.substr(space + 9, tab - space - 9));
        // The first space after the tab ends the size field; the name starts after any run of
        // spaces that follows.
        size_t name_at = text.find_first_of(" ", tab + 1);
        if (name_at == std::string_view::npos) continue;
        name_at = text.find_first_not_of(' ', name_at);
        if (name_at == std::string_view::npos) continue;
        std::string_view rest = text.substr(name_at);
        // A hidden symbol keeps its plain name so that it matches a row just as an unhidden one
        // would.
        if (rest.starts_with(".hidden ")) rest.remove_prefix(8);
        const std::string name(rest);
        const uint64_t address = std::stoull(std::string(text.substr(0, space)), nullptr, 16);
        // Flags "l    df" mark a debugging file symbol, whose name is the source file; the local
        // objects that follow are attributed to it.
        if (flags[5] == 'd' && flags[6] == 'f') {  // the source file of the symbols after it
            file = fs::path(name).filename().string();
            continue;
        }
        // Only data objects count; functions, sections and file symbols have another last flag.
        if (flags[6] != 'O') continue;
        // The thread-local .tbss and .tdata count as run state as well as ordinary .bss and .data,
        // including per-object sections such as ".data.foo".
        const bool writable = section.starts_with(".bss") || section.starts_with(".tbss") ||
                              section == ".data" || section.starts_with(".data.") ||
                              section.starts_with(".tdata");
        // ".data.rel.ro" would otherwise pass the ".data." test above, so it is excluded after it.
        if (!writable || section.starts_with(".data.rel.ro")) continue;
        // Names beginning with "_" or "." and guard variables and DW.ref. records come from the
        // toolchain, not from the program's own declarations.
        if (name.starts_with("_") || name.starts_with("guard variable") ||
            name.starts_with("DW.ref.") || name.starts_with("."))
            continue;
        // Only the reading of this test executable passes true: its own tables and statics must
        // not be taken for the program's objects when a name is looked up.
        if (skip_test_files && (file.ends_with("_test.cpp") || file.find("tests/") == 0 ||
                                file == "run_state_reset.cpp"))
            continue;
        // Flag 'l' marks a local symbol; only these keep their file, since an extern name stands
        // for a single object across the whole program.
        const bool local = flags[0] == 'l';
        found.push_back({local ? file : "", name, address});
    }
    return found;
}

// The program's libraries in the build tree, one per folder of src/.
std::vector<std::string> program_libraries() {
    std::vector<std::string> libraries;
    // Walks the whole build tree; the order of the libraries does not matter because the results
    // are gathered into a set.
    for (const auto& entry : fs::recursive_directory_iterator(TARVINEL_BUILD_DIR)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.starts_with("libtvl_") && name.ends_with(".a"))
            libraries.push_back(entry.path().string());
    }
    return libraries;
}

// Every writable object named in any of the program's libraries, with the test files left in.
std::set<Symbol> program_globals() {
    std::set<Symbol> globals;
    for (const std::string& library : program_libraries())
        for (Symbol& s : writable_objects(run("objdump -t -C '" + library + "'"), false)) {
            // Addresses are offsets inside each object file and mean nothing across libraries;
            // cleared so the entries carry only file and name.
            s.address = 0;
            globals.insert(s);
        }
    return globals;
}

// In a unity build a folder's sources are compiled in batches ("unity_0_cxx.cxx", which
// includes several sources) and a file-private symbol carries its batch's name: the sources a
// symbol's file may stand for (itself when it is no batch). Batches of several folders share a
// name, so a batch name stands for the sources of all of them.
const std::set<std::string>& sources_of(const std::string& symbol_file) {
    // Built on first call and kept for the life of the process: a map from each batch file name to
    // the names of the sources it includes.
    static const std::map<std::string, std::set<std::string>> batches = [] {
        std::map<std::string, std::set<std::string>> found;
        const fs::path objects = fs::path(TARVINEL_BUILD_DIR) / "CMakeFiles";
        // With no CMakeFiles folder (a build that is not a unity build) the error is recorded
        // instead of thrown, and the map stays empty.
        std::error_code error;
        for (const auto& library : fs::directory_iterator(objects, error)) {
            const fs::path unity = library.path() / "Unity";
            // Only the program's targets are looked at, and only those that have a Unity folder.
            if (!library.path().filename().string().starts_with("tvl_") || !fs::is_directory(unity))
                continue;
            for (const auto& batch : fs::directory_iterator(unity)) {
                if (batch.path().extension() != ".cxx") continue;
                std::ifstream in(batch.path());
                std::string line;
                while (std::getline(in, line)) {
                    const size_t open = line.find("#include \"");
                    if (open == std::string::npos) continue;
                    // Takes the text between the opening quote and the last quote on the line;
                    // only the file name of that path is kept.
                    const std::string path = line.substr(open + 10, line.rfind('"') - open - 10);
                    found[batch.path().filename().string()].insert(
                        fs::path(path).filename().string());
                }
            }
        }
        return found;
    }();
    // Static so that the returned reference to a one-element set stays valid after the call, just
    // as one into batches does.
    static std::map<std::string, std::set<std::string>> single;
    const auto batch = batches.find(symbol_file);
    // A batch name yields all the sources included by batches of that name.
    if (batch != batches.end()) return batch->second;
    auto& own = single[symbol_file];
    // Any other name stands only for itself, e.g. "imb.cpp" gives {"imb.cpp"}.
    own = {symbol_file};
    return own;
}

// Where a file-private object of the program lives in this process.
void* private_object(const std::string& file, const std::string& name) {
    // This test program's own symbol table, read once; test sources are skipped so that a name
    // here is only ever resolved to the program's object.
    static const std::vector<Symbol> own = writable_objects(
        run("objdump -t -C '" + fs::read_symlink("/proc/self/exe").string() + "'"), true);
    // The executable may be loaded at an offset; the extern copies, whose run-time address is
    // known from the code, gives that offset as its real address minus its listed one.
    static const intptr_t bias = [] {
        for (const Symbol& s : own)
            if (s.file.empty() && s.name == "copies")
                return reinterpret_cast<intptr_t>(&copies) - static_cast<intptr_t>(s.address);
        // Without a copies symbol the listed addresses are used as they stand.
        return intptr_t{0};
    }();
    void* where = nullptr;
    for (const Symbol& s : own) {
        // A symbol matches when its file is the one asked for, or a unity batch that includes that
        // file.
        if (s.name != name || (s.file != file && !sources_of(s.file).count(file))) continue;
        // Two matches mean the file and name do not pick out one object; the last one found is
        // used after the failure is recorded.
        if (where != nullptr) ADD_FAILURE() << file << " " << name << " is not one object";
        where = reinterpret_cast<void*>(static_cast<intptr_t>(s.address) + bias);
    }
    // Not finding the object is a test failure, and the caller gets null.
    if (where == nullptr) ADD_FAILURE() << file << " " << name << " not found in the test program";
    return where;
}

// Reference to a file-private object declared at the top of an unnamed namespace; the prefix is
// added here, so a platform:: object goes through private_object instead.
template <typename T>
T& private_state(const char* file, const char* name) {
    // When the object is not found, reads and writes go to this zero-valued stand-by of the same
    // type, so the row still runs and the recorded failure reports the name.
    static T none{};
    void* where = private_object(file, std::string("(anonymous namespace)::") + name);
    return where ? *static_cast<T*>(where) : none;
}

// The raw bytes of a value as lowercase hex, two characters per byte, so arrays, structs and
// pointers compare as text; on a little-endian machine an int of 2 gives "02000000".
template <typename T>
std::string bytes_of(const T& value) {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    std::string text;
    char hex[4];
    for (size_t i = 0; i < sizeof value; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", p[i]);
        text += hex;
    }
    return text;
}

// Functions of the hooks' types, only for their distinct addresses: storing one makes a hook
// differ from its start-up value.
int some_hook() { return 1; }
int some_key_hook(uint16_t) { return 1; }
void some_drawer() {}
void some_listener(const char*) {}

// One piece of run state: how a run changes it, and how it shows (compared as text).
struct Piece {
    // Empty for an extern global, otherwise the source file; with the name it forms the key
    // matched against the library symbols.
    const char* file;  // "" for an extern global
    // The name exactly as objdump -C prints it, including namespaces and tags such as
    // "[abi:cxx11]".
    const char* name;
    // Changes the piece the way a run would, preferably through the program's own functions.
    std::function<void()> dirty;
    // What the piece looks like now as text; a row is only useful when dirty changes this text.
    std::function<std::string()> shown;
};

// Title, top, bottom and every item joined with "|", so any change made through the menu setters
// shows up in the text.
std::string menu_text(const MenuDescriptor& m) {
    std::string text = m.title + "|" + std::to_string(m.top) + "," + std::to_string(m.bottom);
    for (const std::string& item : m.items) text += "|" + item;
    return text;
}

// Title and the four edges joined with "|".
std::string window_text(const WindowDescriptor& w) {
    return w.title + "|" + std::to_string(w.left) + "," + std::to_string(w.top) + "," +
           std::to_string(w.right) + "," + std::to_string(w.bottom);
}

// Built once; both the parameterised tests and the test of the whole run use the same rows in the
// same order.
const std::vector<Piece>& pieces() {
    static const std::vector<Piece> table = {
        // setup/
        {"", "setup", [] { std::strcpy(setup.dest_address[0], "SOMEONE"); },
         [] {
             // The setup is compared in its serialised form, so every field the record holds is
             // compared, not just the address that dirty changes.
             uint8_t record[setup_record_size];
             serialize_setup(setup, record);
             return std::string(reinterpret_cast<char*>(record), sizeof record);
         }},
        {"", "copies", [] { copies = 7; }, [] { return std::to_string(copies); }},
        {"", "current_setup_number", [] { set_current_setup_number(5); },
         [] { return std::to_string(current_setup_number); }},
        {"", "setup_descriptions", [] { set_setup_description(3, "KEPT", 4); },
         [] { return bytes_of(setup_descriptions); }},
        {"", "panel_line_count", [] { panel_line_count = 4; },
         [] { return std::to_string(panel_line_count); }},
        {"", "panel_line_action", [] { panel_line_action[2] = 9; },
         [] { return bytes_of(panel_line_action); }},
        {"", "last_panel_row_rect",
         [] {
             last_panel_row_rect = {1, 2, 3, 4};
         },
         [] { return bytes_of(last_panel_row_rect); }},
        {"settings_file.cpp", "(anonymous namespace)::program_copy",
         [] {
             // Saving a setting changes the program's in-memory copy of the settings; the row
             // watches where the "RUNSTATE" key stands in that copy.
             save_settings({{"RUNSTATE", "1"}});
         },
         [] { return std::to_string(program_settings().line_of("RUNSTATE")); }},
        {"printer_settings.cpp", "(anonymous namespace)::first_job_note",
         [] { private_state<std::string>("printer_settings.cpp", "first_job_note") = "NOTE"; },
         [] { return private_state<std::string>("printer_settings.cpp", "first_job_note"); }},
        // ui/
        {"", "ui_style", [] { set_title_colours(3, 4); }, [] { return bytes_of(ui_style); }},
        {"", "help_text_colour", [] { help_text_colour = 9; },
         [] { return std::to_string(help_text_colour); }},
        {"", "help_background_colour", [] { help_background_colour = 2; },
         [] { return std::to_string(help_background_colour); }},
        {"", "edit_key_hook", [] { edit_key_hook = some_key_hook; },
         [] { return bytes_of(edit_key_hook); }},
        {"", "escape_is_text", [] { escape_is_text = 1; },
         [] { return std::to_string(escape_is_text); }},
        {"", "typing_replaces", [] { typing_replaces = 1; },
         [] { return std::to_string(typing_replaces); }},
        {"", "window_table", [] { window_table[WINDOW_HELP].title = " BORROWED "; },
         [] {
             // Every window's text, one per line, so a change to any of them shows.
             std::string text;
             for (const WindowDescriptor& w : window_table) text += window_text(w) + "\n";
             return text;
         }},
        {"", "last_client_rect",
         [] {
             last_client_rect = {1, 2, 3, 4};
         },
         [] { return bytes_of(last_client_rect); }},
        {"", "last_outer_rect",
         [] {
             last_outer_rect = {1, 2, 3, 4};
         },
         [] { return bytes_of(last_outer_rect); }},
        {"", "last_message_box",
         [] {
             last_message_box = {1, 2, 3, 4};
         },
         [] { return bytes_of(last_message_box); }},
        {"", "current_help_topic", [] { current_help_topic = 12; },
         [] { return std::to_string(current_help_topic); }},
        {"windows.cpp", "(anonymous namespace)::message_stack",
         [] { show_message(0, 10, 0, " STILL SHOWN ", 1); },
         [] { return std::to_string(message_stack_depth()); }},
        {"windows.cpp", "(anonymous namespace)::message_count",
         [] { show_message(0, 12, 0, " STILL SHOWN ", 1); },
         [] { return std::to_string(message_stack_depth()); }},
        {"windows.cpp", "(anonymous namespace)::message_listener",
         [] { set_message_listener(some_listener); },
         [] { return bytes_of(private_state<void*>("windows.cpp", "message_listener")); }},
        {"", "menu_table",
         [] {
             // Three kinds of change to the menu table (title, item and top), each of which the
             // reset must undo.
             set_menu_title(MENU_LEADING, " BORROWED ");
             set_menu_item(MENU_PRINT, 0, "SOMETHING ELSE");
             set_menu_top(MENU_FONT_SOURCE, 3);
         },
         [] {
             std::string text;
             for (const MenuDescriptor& m : menu_table) text += menu_text(m) + "\n";
             return text;
         }},
        {"", "current_menu", [] { current_menu = 6; }, [] { return std::to_string(current_menu); }},
        {"", "menu_idle_hook", [] { menu_idle_hook = some_hook; },
         [] { return bytes_of(menu_idle_hook); }},
        {"", "click_regions",
         [] {
             set_click_region(3, {1, 2, 3, 4});
         },
         [] { return bytes_of(click_regions); }},
        {"", "cursor_held_hidden", [] { cursor_held_hidden = 1; },
         [] { return std::to_string(cursor_held_hidden); }},
        {"", "region_cell_row", [] { region_cell_row = 3; },
         [] { return std::to_string(region_cell_row); }},
        {"", "region_cell_col", [] { region_cell_col = 3; },
         [] { return std::to_string(region_cell_col); }},
        // entry/, tools/
        {"address_entry.cpp", "(anonymous namespace)::return_window_drawn",
         [] { private_state<bool>("address_entry.cpp", "return_window_drawn") = true; },
         [] { return bytes_of(private_state<bool>("address_entry.cpp", "return_window_drawn")); }},
        {"address_entry.cpp", "(anonymous namespace)::dest_window_drawn",
         [] { private_state<bool>("address_entry.cpp", "dest_window_drawn") = true; },
         [] { return bytes_of(private_state<bool>("address_entry.cpp", "dest_window_drawn")); }},
        {"address_entry.cpp", "(anonymous namespace)::erase_target",
         [] { private_state<int>("address_entry.cpp", "erase_target") = 2; },
         [] { return bytes_of(private_state<int>("address_entry.cpp", "erase_target")); }},
        {"address_entry.cpp", "(anonymous namespace)::installed_hook",
         [] { private_state<void*>("address_entry.cpp", "installed_hook") = &copies; },
         [] { return bytes_of(private_state<void*>("address_entry.cpp", "installed_hook")); }},
        {"", "files_only_listing", [] { files_only_listing = 1; },
         [] { return std::to_string(files_only_listing); }},
        {"", "pictures_newly_chosen", [] { pictures_newly_chosen = 1; },
         [] { return std::to_string(pictures_newly_chosen); }},
        // maillist/, print/
        {"", "mail_list_file",
         [] {
             // The setup names the list, the file is written into the program directory with two
             // records in CRLF lines, and opening it sets mail_list_file, so shown turns from "0"
             // to "1".
             std::strcpy(setup.mail_list_name, "STATE.ML");
             std::ofstream(platform::program_directory() + "STATE.ML", std::ios::binary)
                 << "*\r\n*\r\nJohn Smith\r\n*\r\n*\r\nAnn Lee\r\n*\r\n";
             open_mail_list();
         },
         [] { return std::to_string(mail_list_file != nullptr); }},
        {"", "record_separator", [] { record_separator = '#'; },
         [] { return std::string(1, record_separator); }},
        {"", "record_count", [] { record_count = 9; }, [] { return std::to_string(record_count); }},
        {"", "letter_first", [] { letter_first[4] = 2; }, [] { return bytes_of(letter_first); }},
        {"", "letter_next", [] { letter_next[4] = 2; }, [] { return bytes_of(letter_next); }},
        {"", "record_span", [] { record_span.last_line = 3; },
         [] { return bytes_of(record_span); }},
        {"", "tagged_count", [] { toggle_tag(1); }, [] { return std::to_string(tagged_count); }},
        {"", "tagged_records", [] { tagged_records[5] = 5; },
         [] { return bytes_of(tagged_records); }},
        {"mail_list.cpp", "(anonymous namespace)::search_panel_drawer",
         [] { set_search_panel_drawer(some_drawer); },
         [] { return bytes_of(private_state<void*>("mail_list.cpp", "search_panel_drawer")); }},
        {"", "list_find_text[abi:cxx11]", [] { list_find_text = "SMITH"; },
         [] { return list_find_text; }},
        {"service_transport.cpp", "platform::(anonymous namespace)::wait_limit_s",
         [] { platform::set_print_wait_limit(5); },
         [] {
             // The object is inside platform's unnamed namespace, which private_state's prefix
             // does not cover; this lookup returns null when the name is not found.
             return std::to_string(*static_cast<int*>(private_object(
                 "service_transport.cpp", "platform::(anonymous namespace)::wait_limit_s")));
         }},
        {"", "print_tagged_only", [] { print_tagged_only = 1; },
         [] { return std::to_string(print_tagged_only); }},
        {"envelope_job.cpp", "(anonymous namespace)::printer_load",
         [] { private_state<int>("envelope_job.cpp", "printer_load") = 2; },  // its port
         [] { return std::to_string(private_state<int>("envelope_job.cpp", "printer_load")); }},
        {"imb.cpp", "(anonymous namespace)::job",
         [] { private_state<bool>("imb.cpp", "job") = true; },  // a job in progress
         [] { return bytes_of(private_state<bool>("imb.cpp", "job")); }},
        {"lzw.cpp", "(anonymous namespace)::tables", [] { lzw_allocate(); },
         [] { return std::to_string(private_state<void*>("lzw.cpp", "tables") != nullptr); }},
        {"lzw.cpp", "(anonymous namespace)::memory_limit", [] { lzw_set_memory_limit(100); },
         [] { return std::to_string(private_state<long>("lzw.cpp", "memory_limit")); }},
        // The ports' choices and their open jobs.
        {"printer_port.cpp", "platform::(anonymous namespace)::ports",
         [] { platform::set_port_override(1, "/dev/null"); },
         [] { return platform::port_target(1); }},
        // printer/, fonts/, pictures/
        {"", "printer_command_count", [] { printer_send_command("E"); },
         [] { return std::to_string(printer_command_count); }},
        {"", "printer_resources_loaded", [] { note_printer_resource_loaded(); },
         [] { return std::to_string(printer_resources_loaded); }},
        {"printer.cpp", "(anonymous namespace)::unattended_stall_limit_ms",
         [] { printer_set_unattended(500); },
         [] {
             // The limit is set by the program's own call with 500 and read back from the private
             // object.
             return std::to_string(private_state<int>("printer.cpp", "unattended_stall_limit_ms"));
         }},
        {"", "font_ids", [] { font_ids[1] = 201; }, [] { return bytes_of(font_ids); }},
        {"", "group_leading", [] { group_leading[1] = 40; },
         [] { return bytes_of(group_leading); }},
        {"", "group_ascent", [] { group_ascent[1] = 30; }, [] { return bytes_of(group_ascent); }},
        {"", "group_descent", [] { group_descent[1] = 9; }, [] { return bytes_of(group_descent); }},
        {"soft_fonts.cpp", "(anonymous namespace)::preview_store",
         [] { load_font_preview(TARVINEL_BUILD_HOME "/TVLHB10.SFL"); },
         [] {
             // Loading a preview font file from the build home allocates the store, so the row
             // shows "1" until the reset frees it.
             return std::to_string(private_state<void*>("soft_fonts.cpp", "preview_store") !=
                                   nullptr);
         }},
        {"", "picture_height", [] { picture_height[2] = 100; },
         [] { return bytes_of(picture_height); }},
        {"", "picture_width", [] { picture_width[2] = 80; },
         [] { return bytes_of(picture_width); }},
    };
    // Each row's dirty and shown must act on the named global only through code that exists, or
    // the symbol test finds the row stale.
    return table;
}

// Mutable globals that are not a run's: the display's and the mouse's (the reset leaves the
// display open), the platform's (program directory, ports, signals, input), and what is read
// once from the system and never changed (label library, typefaces, settings rules).
const std::map<std::string, const char*>& kept() {
    // Keys are in the form key() makes ("file name" for a file-private object, the bare name for
    // an extern one); only the keys are checked, and the text says why the reset leaves that
    // global alone.
    static const std::map<std::string, const char*> table = {
        {"graphics_driver", "the display's"},
        {"graphics_mode", "the display's"},
        {"colour_count", "the display's"},
        {"max_x", "the display's"},
        {"max_y", "the display's"},
        {"is_ega", "the display's"},
        {"is_vga", "the display's"},
        {"graphics_error", "the display's"},
        {"has_mouse", "the mouse's"},
        {"pointer_x", "the mouse's"},
        {"pointer_y", "the mouse's"},
        {"cursor_hidden", "the mouse's: the display's cursor, shown or hidden"},
        {"printer.cpp (anonymous namespace)::active_capture",
         "owned by the PrinterCapture alive on the stack, null outside one"},
        {"program_dir.cpp (anonymous namespace)::help_path", "the program directory's"},
        {"program_dir.cpp (anonymous namespace)::path_buffer", "the program directory's"},
        {"backend.cpp platform::(anonymous namespace)::close_handler", "the display's"},
        {"backend.cpp platform::detail::(anonymous namespace)::input", "the display's input"},
        {"canvas.cpp platform::(anonymous namespace)::screen", "the display's framebuffer"},
        {"text.cpp platform::(anonymous namespace)::state", "the display's typefaces"},
        {"disk.cpp platform::(anonymous namespace)::documentation_dir", "the installation's"},
        {"disk.cpp platform::(anonymous namespace)::program_dir", "the program directory's"},
        {"disk.cpp platform::(anonymous namespace)::fault_path", "a test's disk fault"},
        {"disk.cpp platform::(anonymous namespace)::fault_reads", "a test's disk fault"},
        {"disk.cpp platform::(anonymous namespace)::fault_writes", "a test's disk fault"},
        {"pdf_transport.cpp platform::(anonymous namespace)::job_renderer",
         "installed by app at start-up"},
        {"stop_signals.cpp platform::(anonymous namespace)::caught_signal", "the process's"},
        {"stop_signals.cpp platform::(anonymous namespace)::scopes", "the process's"},
        {"stop_signals.cpp platform::(anonymous namespace)::former", "the process's"},
        {"label_library.cpp (anonymous namespace)::library_slot()::library",
         "the system's label library, read once"},
        {"label_stock.cpp built_in_label_stock()::stock", "a constant made on first use"},
        {"label_stock.cpp label_spot(LabelStock const&, unsigned long, int, int)::corners",
         "a constant made on first use"},
        {"label_stock.cpp label_spot(LabelStock const&, unsigned long, int, "
         "int)::layouts_of_corners",
         "a constant made on first use"},
        {"barcode_settings.cpp barcode_setting_rules()::rules", "a constant made on first use"},
        {"check_settings.cpp check_setting_rules()::rules", "a constant made on first use"},
        {"postal_tables.cpp standard_directional(std::basic_string_view<char, "
         "std::char_traits<char> >)::table",
         "a constant made on first use"},
        {"postal_tables.cpp standard_suffix(std::basic_string_view<char, "
         "std::char_traits<char> >)::table",
         "a constant made on first use"},
        {"postal_tables.cpp standard_unit(std::basic_string_view<char, "
         "std::char_traits<char> >)::table",
         "a constant made on first use"},
        {"mail_list.cpp (anonymous namespace)::tag_bits",
         "a cache of the tag list, made again whenever the tag list is not the one it was made of"},
        {"mail_list.cpp (anonymous namespace)::tag_bits_count", "the tag list's cache"},
        {"mail_list.cpp (anonymous namespace)::tag_bits_last", "the tag list's cache"},
        {"mail_list.cpp (anonymous namespace)::tag_bits_valid", "the tag list's cache"},
        {"label_settings.cpp label_setting_rules()::rules", "a constant made on first use"},
        {"list_search.cpp (anonymous namespace)::fold_table()::table",
         "a constant made on first use"},
        {"printer_settings.cpp printer_setting_rules()::rules", "a constant made on first use"},
        {"printer_type.cpp envelope_picture(bool)::a", "a constant picture made on first use"},
        {"printer_type.cpp envelope_picture(bool)::b", "a constant picture made on first use"},
        {"internal_fonts.cpp render::(anonymous namespace)::freetype()::library",
         "the system's typefaces, opened once"},
        {"internal_fonts.cpp render::(anonymous namespace)::freetype()::started",
         "the system's typefaces, opened once"},
        {"internal_fonts.cpp render::(anonymous namespace)::open_face(int)::faces",
         "the system's typefaces, opened once"},
        {"internal_fonts.cpp render::(anonymous namespace)::open_face(int)::tried",
         "the system's typefaces, opened once"},
        {"internal_fonts.cpp render::(anonymous namespace)::usable_face(int)::said",
         "a missing typeface is said once a process"},
    };
    // A global listed both here and among the pieces is simply counted once in the test of the
    // symbols.
    return table;
}

// E.g. key("imb.cpp", "(anonymous namespace)::job") gives "imb.cpp (anonymous namespace)::job",
// and an empty file gives the name alone.
std::string key(const std::string& file, const std::string& name) {
    return file.empty() ? name : file + " " + name;
}

// A fresh program directory and the headless screen, as the program starts.
class RunState : public ::testing::Test {
protected:
    // The member home is built before SetUp runs, so the screen is opened with the fresh directory
    // already in place.
    void SetUp() override { open_screen(""); }
    HomeDir home;
};

TEST(RunStateSymbols, EveryMutableGlobalOfTheProgramIsRunStateOrKeptOnPurpose) {
    // Without the libraries, no global would be found and every row would be reported stale, so a
    // missing build stops here with the reason.
    ASSERT_FALSE(program_libraries().empty()) << "no libtvl_*.a under " TARVINEL_BUILD_DIR;
    std::set<std::string> listed;
    for (const Piece& p : pieces()) listed.insert(key(p.file, p.name));
    // Rows kept on purpose count as covered just as rows of the reset do.
    for (const auto& [name, why] : kept()) listed.insert(name);
    std::set<std::string> found;
    for (const Symbol& s : program_globals()) {
        // A file-private symbol is named with its source file ("imb.cpp"), or in a unity build
        // with its batch, which stands for each of the batch's sources.
        std::string file = s.file;
        // A symbol file that still ends in ".o" is compared without that suffix.
        if (file.ends_with(".o")) file.resize(file.size() - 2);
        bool has_row = false;
        // An extern global is looked up with an empty file; a private one under each source its
        // file or batch can stand for.
        for (const std::string& source :
             file.empty() ? std::set<std::string>{""} : sources_of(file))
            if (listed.count(key(source, s.name))) {
                found.insert(key(source, s.name));
                has_row = true;
            }
        EXPECT_TRUE(has_row) << key(file, s.name)
                             << ": a mutable global with no row in the run state table (reset it "
                                "in its module's reset)";
    }
    // The reverse check: each row, of pieces or of kept, must still name a global the libraries
    // have.
    for (const std::string& name : listed)
        EXPECT_TRUE(found.count(name)) << name << ": a row for a global the program no longer has";
}

// Each row runs in its own fixture, with a fresh home directory and a freshly opened screen.
class RunStatePiece : public RunState, public ::testing::WithParamInterface<Piece> {};

// gtest prints the parameter by its symbol name instead of dumping the bytes of the struct.
void PrintTo(const Piece& piece, std::ostream* out) { *out << piece.name; }

TEST_P(RunStatePiece, IsDirtiedByARunAndPutBackByTheReset) {
    const Piece& piece = GetParam();
    // Taken before anything is dirtied, so it is the state as start-up leaves it in this fixture.
    const std::string fresh = piece.shown();
    piece.dirty();
    // Without this, a dirty that changed nothing would let the reset check pass without testing
    // anything.
    ASSERT_NE(piece.shown(), fresh) << "the row does not change " << piece.name;
    reset_run_state();
    EXPECT_EQ(piece.shown(), fresh);
}

// gtest accepts only letters, digits and underscores in a parameter's name: "platform::(anonymous
// namespace)::wait_limit_s" becomes "wait_limit_s" and "list_find_text[abi:cxx11]" becomes
// "list_find_text".
std::string row_name(const ::testing::TestParamInfo<Piece>& info) {
    std::string name = info.param.name;
    // A symbol's tags (a string's "[abi:cxx11]") are no part of its name.
    name = name.substr(0, name.find('['));
    // Only the part after the last "::" is kept, so namespaces drop out.
    const size_t colons = name.rfind("::");
    if (colons != std::string::npos) name = name.substr(colons + 2);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// One test per row of the table, named by row_name.
INSTANTIATE_TEST_SUITE_P(Rows, RunStatePiece, ::testing::ValuesIn(pieces()), row_name);

// All at once, as a whole session leaves them: one reset puts every piece back.
TEST_F(RunState, OneResetPutsBackEveryPieceAfterAWholeRun) {
    // Every fresh value is taken before any piece is dirtied, since dirtying one piece may change
    // how another shows.
    std::vector<std::string> fresh;
    for (const Piece& p : pieces()) fresh.push_back(p.shown());
    // All pieces dirtied in table order, so later rows run with the earlier ones already changed,
    // as in a real session.
    for (const Piece& p : pieces()) p.dirty();
    reset_run_state();
    // Compared by index, in the same order the fresh values were taken; a failure names the row.
    for (size_t i = 0; i < pieces().size(); ++i)
        EXPECT_EQ(pieces()[i].shown(), fresh[i]) << pieces()[i].name;
}

}  // namespace
