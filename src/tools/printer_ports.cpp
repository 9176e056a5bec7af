#include "tools/printer_ports.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/backend.h"
#include "platform/printer_port.h"
#include "platform/scope_guard.h"
#include "setup/printer_settings.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

constexpr int row_cells = 76;
constexpr int ports_title_row = 0;
constexpr int first_port_row = 1;
constexpr int environment_row = 4;
constexpr int list_title_row = 6;
constexpr int first_list_row = 7;
constexpr int list_rows = 9;
constexpr int service_row = 17;
constexpr int format_row = 18;
constexpr int keys_row = 19;
constexpr int default_raw_port = 9100;
constexpr int file_name_cells = 58;

const char* const devices[] = {"/dev/usb/lp0", "/dev/lp0"};

std::string fitted(std::string_view s, size_t width) {
    std::string t;
    for (const char c : s) t += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    if (t.size() > width) t = t.substr(0, width);
    t.resize(width, ' ');
    return t;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }

enum class Kind { queue, pdf_file, pcl_file, network, device };

struct Destination {
    Kind kind;
    std::string text;  // the queue's name or the device's path
    const platform::PrintQueue* queue = nullptr;
};

struct DialogState {
    std::optional<std::vector<platform::PrintQueue>> queues;
    std::vector<Destination> list;
    int port = 0;
    bool choosing = false;  // the bar is in the list of destinations
    int cursor = 0;
    int top = 0;
    QueueFormat format = QueueFormat::automatic;
};

std::string destination_row(const Destination& d) {
    switch (d.kind) {
        case Kind::queue: return queue_row(*d.queue, row_cells);
        case Kind::pdf_file: return fitted(" PDF FILE ...", row_cells);
        case Kind::pcl_file: return fitted(" PCL FILE ...", row_cells);
        case Kind::network:
            return fitted(" NETWORK PRINTER THAT TAKES RAW JOBS (PORT 9100) ...", row_cells);
        case Kind::device: return fitted(" PRINTER DEVICE " + d.text, row_cells);
    }
    return {};
}

void put_row(int row, const std::string& text, bool highlighted) {
    if (highlighted) std::swap(ui_style.text_colour, ui_style.window_colour);
    put_cell_text(WINDOW_PRINTER_PORTS, 0, row, row_cells, fitted(text, row_cells).c_str());
    if (highlighted) std::swap(ui_style.text_colour, ui_style.window_colour);
}

std::string port_name(int port) { return "LPT" + std::to_string(port + 1); }

void draw(const DialogState& st) {
    put_row(ports_title_row, " PORT  PRINTS TO", false);
    for (int p = 0; p < 3; ++p) {
        std::string where = target_description(platform::port_target(p), p);
        if (platform::port_set_by_environment(p))
            where += "  (SET BY TARVINEL_" + port_name(p) + ")";
        put_row(first_port_row + p, " " + port_name(p) + "  " + where,
                !st.choosing && p == st.port);
    }
    put_row(
        environment_row,
        platform::port_set_by_environment(st.port)
            ? " TARVINEL_" + port_name(st.port) + " IS SET: IT WINS OVER THE CHOICE KEPT IN TVL.INI"
            : std::string(),
        false);
    put_row(list_title_row,
            st.choosing ? " WHERE " + port_name(st.port) + " PRINTS (* THE DEFAULT QUEUE):"
                        : " ENTER CHOOSES WHERE " + port_name(st.port) + " PRINTS",
            false);
    for (int i = 0; i < list_rows; ++i) {
        const int index = st.top + i;
        const bool there = index < static_cast<int>(st.list.size());
        put_row(first_list_row + i,
                there ? destination_row(st.list[static_cast<size_t>(index)]) : std::string(),
                st.choosing && index == st.cursor);
    }
    put_row(service_row,
            !st.queues ? " THE PRINT SERVICE IS NOT RUNNING: FILES, NETWORK PRINTERS AND DEVICES"
            : st.queues->empty() ? " THE PRINT SERVICE HAS NO PRINTERS"
                                 : std::string(),
            false);
    const char* format = st.format == QueueFormat::pcl   ? "PCL"
                         : st.format == QueueFormat::pdf ? "PDF"
                                                         : "AS THE QUEUE TAKES IT";
    put_row(format_row, std::string(" F2 A QUEUE IS SENT: ") + format, false);
    put_row(keys_row,
            st.choosing ? " ENTER CHOOSES  ESC BACK TO THE PORTS  F1 HELP"
                        : " 1 2 3 OR ARROWS: PORT  ENTER CHOOSES  ESC LEAVES  F1 HELP",
            false);
}

// Asks one line of text in the text entry window; nothing after Esc or the right button.
std::optional<std::string> ask_text(const char* title, int width, const std::string& offered) {
    const KeepWindowPlace place(WINDOW_TEXT_ENTRY);
    std::vector<char> field(static_cast<size_t>(width) + 1, '\0');
    std::strncpy(field.data(), offered.c_str(), static_cast<size_t>(width));
    const KeepValue typing_over(typing_replaces, offered.empty() ? 0 : 1);
    if (input_window(WINDOW_TEXT_ENTRY, title, field.data(), width, 1) < 0) return std::nullopt;
    return std::string(field.data());
}

// The target the destination gives, asking what it needs; empty when the user backed out.
std::string ask_target(const DialogState& st, const Destination& d) {
    switch (d.kind) {
        case Kind::queue: return queue_target(d.text, st.format);
        case Kind::device: return d.text;
        case Kind::pdf_file:
        case Kind::pcl_file: {
            const bool pdf = d.kind == Kind::pdf_file;
            for (;;) {
                const auto name =
                    ask_text(pdf ? " PDF FILE NAME " : " PCL FILE NAME ", file_name_cells, "");
                if (!name) return {};
                const std::string target = file_target(pdf, *name);
                if (!target.empty()) return target;
                beep_refused();
            }
        }
        case Kind::network: {
            for (;;) {
                const auto host = ask_text(" PRINTER'S HOST NAME OR ADDRESS ", file_name_cells, "");
                if (!host) return {};
                const auto port = ask_text(" PRINTER'S PORT ", 5, std::to_string(default_raw_port));
                if (!port) return {};
                const std::string target = network_target(*host, *port);
                if (!target.empty()) return target;
                beep_refused();
            }
        }
    }
    return {};
}

void move_to(DialogState& st, int index) {
    const int count = static_cast<int>(st.list.size());
    st.cursor = std::clamp(index, 0, count - 1);
    if (st.cursor < st.top) st.top = st.cursor;
    if (st.cursor >= st.top + list_rows) st.top = st.cursor - list_rows + 1;
}

void make_list(DialogState& st) {
    st.list.clear();
    if (st.queues)
        for (const platform::PrintQueue& q : *st.queues)
            st.list.push_back({Kind::queue, q.name, &q});
    st.list.push_back({Kind::pdf_file, {}});
    st.list.push_back({Kind::pcl_file, {}});
    st.list.push_back({Kind::network, {}});
    for (const char* d : devices) st.list.push_back({Kind::device, d});
}

// The list row under the pointer, or -1.
int clicked_row() {
    if (!in_click_region(REGION_PRINTER_PORT_LIST)) return -1;
    click_region_cell(list_rows + first_list_row, 1, REGION_PRINTER_PORT_LIST);
    return region_cell_row;
}

}  // namespace

std::string queue_target(const std::string& name, QueueFormat format) {
    return "cups:" + name +
           (format == QueueFormat::pcl   ? "/pcl"
            : format == QueueFormat::pdf ? "/pdf"
                                         : "");
}

std::string network_target(std::string_view host, std::string_view port) {
    if (host.empty() || host.find_first_of(":/@ \t") != std::string_view::npos) return {};
    const std::string target =
        "socket://" + std::string(host) + ":" +
        (port.empty() ? std::to_string(default_raw_port) : std::string(port));
    return platform::printer_target_valid(target) ? target : std::string();
}

std::string file_target(bool pdf, std::string_view name) {
    if (name.empty() || name.find_first_not_of(' ') == std::string_view::npos) return {};
    std::string target = pdf ? "pdf:" + std::string(name) : std::string(name);
    // A PCL file's name is a path: one that would read as a queue, a network printer or "none"
    // is made a path of the current directory.
    if (!pdf && !target.starts_with("/") &&
        (target.find(':') != std::string::npos || target == "none"))
        target = "./" + target;
    return platform::printer_target_valid(target) ? target : std::string();
}

std::string queue_row(const platform::PrintQueue& q, size_t width) {
    const std::string row = std::string(q.is_default ? "*" : " ") + fitted(q.name, 20) + " " +
                            (q.takes_pcl ? "PCL" : "PDF") + " " +
                            fitted(q.make_and_model.empty() ? "-" : q.make_and_model, 28) + " " +
                            platform::queue_state_text(q);
    return fitted(row, width);
}

std::string target_description(const std::string& target, int port) {
    const std::string_view t = target;
    if (t.empty()) return "FILE " + port_name(port) + ".PCL IN THE PROGRAM DIRECTORY";
    if (starts_with(t, "cups:")) {
        std::string queue(t.substr(5));
        std::string how;
        if (queue.ends_with("/pcl") || queue.ends_with("/pdf")) {
            how = queue.ends_with("/pcl") ? " (PCL)" : " (PDF)";
            queue.resize(queue.size() - 4);
        }
        return (queue.empty() ? "THE DEFAULT PRINT QUEUE" : "PRINT QUEUE " + queue) + how;
    }
    if (starts_with(t, "socket://")) return "NETWORK PRINTER " + std::string(t.substr(9));
    if (starts_with(t, "pdf:")) return "PDF FILE " + std::string(t.substr(4));
    if (starts_with(t, "print:")) return "PRINT QUEUE " + std::string(t.substr(6)) + " AS PDF (LP)";
    if (starts_with(t, "lp:")) return "PRINT QUEUE " + std::string(t.substr(3)) + " (LP)";
    if (t == "none") return "NOWHERE (ALWAYS BUSY)";
    if (starts_with(t, "/dev/")) return "PRINTER DEVICE " + target;
    return "PCL FILE " + target;
}

void printer_ports_dialog(int port) {
    DialogState st;
    st.port = std::clamp(port, 0, 2);
    st.queues = platform::list_print_queues();
    make_list(st);

    save_under(WINDOW_PRINTER_PORTS, 0);
    const ScopeExit restore([] { restore_under(WINDOW_PRINTER_PORTS, 0); });
    draw_window(WINDOW_PRINTER_PORTS);
    window_geometry(WINDOW_PRINTER_PORTS);
    set_click_region(
        REGION_PRINTER_PORT_LIST,
        {static_cast<int16_t>(last_client_rect.left), static_cast<int16_t>(last_client_rect.top),
         static_cast<int16_t>(last_client_rect.right),
         static_cast<int16_t>(last_client_rect.top +
                              (first_list_row + list_rows) * ui_style.line_height - 1)});
    for (;;) {
        draw(st);
        platform::set_wait_context("printer ports dialog");
        uint16_t key = wait_key_or_click();
        if (key == 0) {
            const bool right = right_button_down() != 0;
            const int row = right ? -1 : clicked_row();
            wait_buttons_released();
            if (right) {
                key = KEY_ESC;
            } else if (row >= first_port_row && row < first_port_row + 3) {
                st.port = row - first_port_row;
                st.choosing = false;
                continue;
            } else if (st.choosing && row >= first_list_row &&
                       st.top + row - first_list_row < static_cast<int>(st.list.size())) {
                st.cursor = st.top + row - first_list_row;
                key = KEY_ENTER;
            } else {
                continue;
            }
        }
        const uint8_t c = key_char(key);
        if (key == KEY_F1) {
            show_help(HELP_PRINTER_PORTS);
        } else if (key == KEY_F2) {
            st.format = st.format == QueueFormat::automatic ? QueueFormat::pcl
                        : st.format == QueueFormat::pcl     ? QueueFormat::pdf
                                                            : QueueFormat::automatic;
        } else if (c == KEY_ESC) {
            if (!st.choosing) return;
            st.choosing = false;
        } else if (!st.choosing) {
            if (c >= '1' && c <= '3') {
                st.port = c - '1';
            } else if (key == KEY_UP) {
                st.port = std::max(0, st.port - 1);
            } else if (key == KEY_DOWN) {
                st.port = std::min(2, st.port + 1);
            } else if (c == KEY_ENTER) {
                st.choosing = true;
            }
        } else if (c == KEY_ENTER) {
            const std::string target = ask_target(st, st.list[static_cast<size_t>(st.cursor)]);
            if (!target.empty() && save_port_target(st.port, target)) st.choosing = false;
        } else if (const std::optional<int> to = list_key_target(
                       key, st.cursor, list_rows, static_cast<int>(st.list.size()))) {
            move_to(st, *to);
        }
    }
}

void define_printer_ports_windows() {
    define_window(WINDOW_TEXT_ENTRY, {10, 10, 70, 12, HELP_TEXT_ENTRY, " "});
    define_window(WINDOW_PRINTER_PORTS,
                  {2, 4, 78, 25, HELP_PRINTER_PORTS, " WHERE THE PRINTER PORTS PRINT "});
}
