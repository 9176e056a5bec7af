// The mouse as the toolkit uses it: presence, the pointer position from the last reading, the
// hide/show discipline, buttons, click regions for hit-testing, cursor shapes; and the wait for
// a key or a click. Without a mouse every operation is a no-op that answers 0.
#pragma once
#include <cstdint>

extern int16_t has_mouse;
extern int16_t pointer_x;
extern int16_t pointer_y;
extern int16_t cursor_hidden;
// While 1, show_mouse does nothing (set by code that draws many things in a row).
extern int16_t cursor_held_hidden;
extern int16_t region_cell_row;
extern int16_t region_cell_col;

// Click regions by number. Only the running menu's and the settings panel's are kept; the
// dialogs share the others while they run, so several names have one number.
enum ClickRegionNumber {
    REGION_MENU_ITEMS = 0,    // the item area of the running menu
    REGION_LAYOUT_ITEMS = 0,  // layout editor: the envelope's items take regions 0..6
    REGION_FILE_LIST = 1,
    REGION_RETURN_ADDRESSES = 1,   // the six return addresses to choose from
    REGION_PRINTER_TYPES = 1,      // printer type dialog: its six boxes take regions 1..6
    REGION_PALETTE = 1,            // colour selection: text on window colours
    REGION_PRINTER_PORT_LIST = 1,  // the printer ports dialog: its ports and destinations
    REGION_DESKTOP_COLOURS = 2,
    REGION_PATTERNS = 3,
    REGION_FONT_LIST = 2,
    REGION_BROWSER_BUTTONS = 2,  // mail list browser
    REGION_FIRST_LETTERS = 3,
    REGION_LAST_LETTERS = 4,
    REGION_BROWSER_MODE = 5,
    REGION_SETTINGS_PANEL = 15,
};

// Pixel rectangles for hit-testing.
struct ClickRegion {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};
constexpr int click_region_count = 16;
// Read by the hit tests; written only through set_click_region and the keeper below.
extern ClickRegion click_regions[click_region_count];
void set_click_region(int k, const ClickRegion& region);
void clear_click_region(int k);
// Keeps region k as it is and puts it back on every way out.
class [[nodiscard]] KeptClickRegion {
public:
    explicit KeptClickRegion(int k) : k_(k), kept_(click_regions[k]) {}
    ~KeptClickRegion() { set_click_region(k_, kept_); }
    KeptClickRegion(const KeptClickRegion&) = delete;
    KeptClickRegion& operator=(const KeptClickRegion&) = delete;

private:
    int k_;
    ClickRegion kept_;
};

// Run state back to start-up: no click regions, the cursor not held hidden, no region cell.
// The mouse itself (presence, pointer, shown or hidden) is the display's and stays.
void reset_mouse_state();

enum CursorShape { CURSOR_ARROW = 0, CURSOR_HAND = 1, CURSOR_HOURGLASS = 2, CURSOR_INVERTING = 3 };
// Each shape: 16 screen-mask words, then 16 cursor-mask words (bit 15 leftmost).
extern const uint16_t cursor_masks[4][32];

void reset_mouse();
void hide_mouse();  // hides never nest: one show_mouse undoes any number of them
void show_mouse();
int read_mouse();  // 1 when the pointer moved since the last reading, else 0
void move_mouse(int x, int y);
int left_button_down();
int right_button_down();
// 1 when a fresh reading puts the pointer strictly inside region k (an edge is outside).
int in_click_region(int k);
// The cell of a rows x cols grid over region k under the last read pointer position, into
// region_cell_row and region_cell_col: always a cell of the grid (a pointer on or past an edge
// gives the nearest cell); -1 and -1 when there is no grid (no rows, no columns, no region k).
void click_region_cell(int rows, int cols, int k);
void set_cursor_shape(int shape);
// The key word of the next key, or 0 when a mouse button is found down first.
uint16_t wait_key_or_click();
// Waits until neither button is down (one reading per poll judges both buttons).
void wait_buttons_released();
// A refused click: 100 Hz for 100 ms, then wait until the left button is up.
void beep_refused();
