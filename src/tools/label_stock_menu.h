// The label stock chooser: a scrolling list of every label stock the program knows (its own
// sheet of 30 and the gLabels template library's rectangular templates), with brand, part,
// description, label size and count; typing finds a stock by its part or name. The choice is
// kept in the settings file (LABEL_STOCK), and F2 turns the bar code on labels on or off
// (LABEL_BARCODE).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "print/label_stock.h"

void label_stock_menu();

// The rules on their own, without the screen.
// One line of the list, `width` characters: brand, part, description, size and count.
std::string label_stock_row(const LabelStock& stock, size_t width);
// The label's size and count as the details line shows them.
std::string label_stock_details(const LabelStock& stock);
// The stock that typing `text` finds: the first whose part is the text, else whose part begins
// with it, else whose "BRAND PART" holds it, else whose description does (ignoring case); -1
// when none does.
int find_label_stock_typed(const std::vector<LabelStock>& stocks, std::string_view text);
// Puts the label stock chooser's window in the window table as the program starts.
void define_label_stock_window();
