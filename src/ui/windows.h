// Numbered windows, framed boxes, saved backgrounds and one-line message boxes.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

// A pixel rectangle, edges included.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The screen under a window or menu, kept in two images (top half, bottom half) so that
// neither image reaches 64 KB. Empty when nothing is saved.
struct SavedBackground {
    std::unique_ptr<uint8_t[]> top_half;
    std::unique_ptr<uint8_t[]> bottom_half;
};

struct WindowDescriptor {
    // Text cells of the current UI font: the client area covers columns left..right-1 and
    // rows top..bottom-2.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int help_topic = 0;  // made current when the window is drawn; 0 = none
    int cursor_row = 0;  // relative to the client area
    int cursor_column = 0;
    SavedBackground saved;
    std::string title;
};

// The program's windows, by number.
enum WindowNumber {
    WINDOW_HELP = 0,  // the help viewer's; show_warning and the display information borrow it
    WINDOW_SELECT_FILE = 1,  // the file selector's; the text viewer borrows it
    WINDOW_WELCOME = 2,
    WINDOW_TOP_LINE = 3,      // one row under the screen's top edge; no dialog uses it
    WINDOW_ADDRESS_LINE = 4,  // one line of an address, the attention line, a font's codes
    WINDOW_RETURN_ADDRESS = 5,
    WINDOW_DESTINATION_ADDRESS = 6,
    WINDOW_CURRENT_SETTINGS = 7,
    WINDOW_NUMBER_ENTRY = 8,  // the number of copies, an alignment value
    WINDOW_TEXT_ENTRY = 9,
    WINDOW_WHAT_WILL_PRINT = 10,  // the envelope preview, the mail-list run's confirmation
    WINDOW_PRINTING = 11,
    WINDOW_SPARE = 12,
    WINDOW_MAIL_LIST_NAME = 13,
    WINDOW_SPACING = 14,
    WINDOW_SETUP_DESCRIPTION = 15,
    WINDOW_FONT_NAMES = 16,
    WINDOW_IMB_FIELD = 17,      // one field of the Intelligent Mail barcode's tracking code
    WINDOW_LABEL_STOCK = 18,    // the label stock chooser
    WINDOW_PRINTER_PORTS = 19,  // where each printer port prints
};
constexpr int window_count = 20;
extern std::array<WindowDescriptor, window_count> window_table;

// Keeps a window's place and title while a dialog borrows the window, and puts them back when
// the dialog is left, however it is left.
class [[nodiscard]] KeepWindowPlace {
public:
    explicit KeepWindowPlace(int w);
    ~KeepWindowPlace();
    KeepWindowPlace(const KeepWindowPlace&) = delete;
    KeepWindowPlace& operator=(const KeepWindowPlace&) = delete;

private:
    WindowDescriptor& window_;
    int left_, top_, right_, bottom_;
    std::string title_;
};

// Rectangles computed last for a window or menu: the client area and the whole box.
extern PixelRect last_client_rect;
extern PixelRect last_outer_rect;
// The outer rectangle of the message box drawn last.
extern PixelRect last_message_box;
// Help page that F1 opens: the topic of the menu or window in use.
extern int current_help_topic;

// Empties every window: no place, no title, no help topic, nothing saved. The windows are then
// defined again by the dialogs that own them.
void reset_window_table();
// Run state back to start-up: messages still shown taken down (while the style they were drawn
// in holds), no message listener, the window table as the program starts, no rectangles
// computed, help topic 0.
void reset_window_state();
// Drops every window's saved background (the screen it was saved from is gone).
void forget_window_backgrounds();

// A window as the program starts: its cells (as in WindowDescriptor), its help page and its
// title.
struct WindowDefinition {
    int left;
    int top;
    int right;
    int bottom;
    int help_topic;
    const char* title;
};
// Puts window w in the table as the definition says, with its cursor home and nothing saved.
// Each dialog module defines the windows it opens, beside its menus.
void define_window(int w, const WindowDefinition& definition);

// Leaves a client rectangle and the box around it in last_client_rect / last_outer_rect.
void set_box_geometry(int xl, int yt, int xr, int yb);
// Computes window w's client and outer rectangles into last_client_rect / last_outer_rect.
void window_geometry(int w);

// A framed box around the client rectangle (x1, y1)-(x2, y2), with a title bar when the title
// has a width.
void draw_box(int x1, int y1, int x2, int y2, const std::string& title);
void draw_window(int w);
void clear_window(int w);

// Saves (once) and restores the screen under window id (is_menu 0) or menu id (is_menu 1).
void save_under(int id, int is_menu);
void restore_under(int id, int is_menu);
// save_under for the life of a dialog: restore_under (and the pointer shown) when it is left,
// however it is left.
class [[nodiscard]] KeepScreenUnder {
public:
    KeepScreenUnder(int id, int is_menu);
    ~KeepScreenUnder();
    KeepScreenUnder(const KeepScreenUnder&) = delete;
    KeepScreenUnder& operator=(const KeepScreenUnder&) = delete;

private:
    int id_;
    int is_menu_;
};
// The outer rectangle that save_under covers for a window or menu (also left in last_outer_rect).
PixelRect saved_area(int id, int is_menu);

void set_window_cursor(int w, int col, int row);
void window_putc(int w, char ch);
void window_print(int w, const char* text);
// Formats at most 139 characters (longer results are cut) and prints them; returns the number
// of characters printed.
int window_printf(int w, const char* format, ...) __attribute__((format(printf, 2, 3)));
void window_print_line(int w, const char* text);
void scroll_window(int w);
void put_cell_text(int w, int col, int row, int width, const char* text);
void draw_frame_tag(int w, const char* text, int at_right);

// The style's text and window colours for the life of a scope (a message in alarm colours),
// put back when it is left, however it is left. With put_back, the way out calls it instead of
// restoring the colours found (the toolkit does not know whose colours come back).
class [[nodiscard]] KeepColours {
public:
    KeepColours(int text_colour, int window_colour, void (*put_back)() = nullptr);
    ~KeepColours();
    KeepColours(const KeepColours&) = delete;
    KeepColours& operator=(const KeepColours&) = delete;

private:
    int16_t text_colour_;
    int16_t window_colour_;
    void (*put_back_)();
};

// A centred (placed 0) or placed one-line message box on text row `row`; with save 1 its
// background is pushed on the message stack so that close_message() puts it back.
void show_message(int col, int row, int placed, const char* text, int save);
void close_message();
// A message box shown (saved, as show_message with save 1) for the life of a scope and closed
// when it is left, however it is left.
class [[nodiscard]] ShownMessage {
public:
    ShownMessage(int col, int row, int placed, const char* text) {
        show_message(col, row, placed, text, 1);
    }
    ~ShownMessage() { close_message(); }
    ShownMessage(const ShownMessage&) = delete;
    ShownMessage& operator=(const ShownMessage&) = delete;
};
// show_message in the given text and background colours; the toolkit's colours stay as they
// were.
void show_message_in(int text_colour, int window_colour, int col, int row, int placed,
                     const char* text, int save);
// A centred one-line message box on text row `row`, held for ms milliseconds, then closed.
void timed_message(int row, const char* text, int ms);
void show_warning(const char* text);
// Number of message backgrounds on the stack (0..16).
int message_stack_depth();

// Every text shown by show_message or show_warning is also handed to this listener (when set):
// print-only runs write messages to standard error, tests read them.
using MessageListener = void (*)(const char* text);
void set_message_listener(MessageListener listener);

// The end of a text (a path) that fits in width cells, "..." marking the cut start.
std::string text_tail(const std::string& text, size_t width);
