// The file selector: the one dialog for choosing a file, in window 1 with 13 rows of four
// names, quick search by typing, paging keys and the mouse. Whatever the user does, the working
// directory that was current when it opened is current again when it returns.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"

// Set by a caller around one call: only files are listed, and only names a setup's bare-name
// field can hold (no path, at most bare_name_limit characters).
extern int files_only_listing;
void reset_file_selector_state();  // run state back to start-up: every name listed
constexpr size_t bare_name_limit = 12;

// Title null keeps " SELECT FILE ". The pattern may begin with a directory ("/home/x/*.PCX");
// its name part is matched ignoring letter case and may hold several patterns separated by ';'
// ("*.CSV;*.VCF"). Returns the chosen name, or with
// want_full_path the listing's directory followed by it; nothing when the user cancelled or the
// listing held nothing to choose.
std::optional<std::string> select_file(const char* title, const std::string& pattern,
                                       bool want_full_path);

// The listing on its own, without the screen.
enum class EntryKind { home, directory, file };
struct FileEntry {
    std::string name;  // as the disk has it (UTF-8); a directory's ends in '/'; home is "~/"
    EntryKind kind;
};
constexpr int listing_rows = 13;
constexpr int listing_columns = 4;
constexpr int listing_cell_width = 13;

// The entries of one directory's content: the home entry (when show_home), the directories
// (the parent one unless at_root, no other name beginning with '.'), then the files whose names
// match name_pattern (ignoring case; any of its ';'-separated patterns), sorted by name.
std::vector<FileEntry> listing_entries(const std::vector<platform::DirEntry>& everything,
                                       std::string_view name_pattern, bool files_only,
                                       bool show_home, bool at_root);
// The text of an entry's cell: the name in code page 437 ('?' for a character it lacks), or its
// start and a mark when it is longer than a cell.
std::string entry_cell_text(const std::string& name);

// Where the listing stands: the page's top entry, the cursor entry and the cursor's cell.
struct ListingPosition {
    int top = 0;
    int cursor = 0;
    int row = 0;
    int column = 0;
};
// The start: the cursor on the first entry that is neither the home entry nor the parent.
ListingPosition start_position(const std::vector<FileEntry>& entries);
// A movement key (Home, Up, Down, Left, Right, PgUp, PgDn, End) on a listing of count entries;
// true when the page must be drawn again. Other keys change nothing.
bool move_in_listing(ListingPosition& at, uint16_t key, int count);
// Quick search from the cursor entry itself on for a name whose shown text (code page 437)
// begins with prefix, ignoring case; on failure the position goes back to the first entry and
// the result is false.
bool find_entry_from_cursor(ListingPosition& at, const std::vector<FileEntry>& entries,
                            std::string_view prefix);
// Puts the file selector's window in the window table as the program starts (the text viewer
// borrows it); the selector gives it its place each time it opens.
void define_file_selector_window();
