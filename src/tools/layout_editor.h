// The envelope preview and layout editor: the live setup's envelope drawn to scale with a
// labelled box for every item that will print on it (return address, destination address,
// attention line, four pictures), moved with the mouse; Esc or the right button ends it and the
// new positions go into the live setup.
#pragma once
#include <vector>

// The preview of an envelope: s / 10 dots to a screen pixel, W x H pixels, placed at
// (left, top) on the screen.
struct PreviewGeometry {
    int scale = 0;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 60;
};
PreviewGeometry preview_geometry(int envelope_width, int envelope_height);

// An item's box: position and size, in dots or in preview pixels.
struct ItemBox {
    int x = 0;
    int y = 0;
    int h = 0;
    int w = 0;
};
// The preview pixels of an item's box in dots. Small boxes grow to hold their label; a box that
// would reach past the preview's bottom or right edge is brought inside it at that edge.
ItemBox screen_box(const ItemBox& dots, const PreviewGeometry& g, int label_width);
// A drag by (dx, dy) keeps the whole box strictly inside the preview.
bool move_accepted(const ItemBox& box, int dx, int dy, const PreviewGeometry& g);
// A position in dots after its box moved by moved_pixels (truncating toward zero); an unmoved
// box keeps its exact position.
int dots_after_move(int dots, int moved_pixels, int scale);

void run_layout_editor();

// Item i's box in dots (0 return address, 1 destination address, 2 attention line, 3 to 6 the
// pictures), from the live setup and the current line metrics and picture sizes; the
// attention line and empty picture slots have no size.
ItemBox item_dot_box(int i);
// Whether box overlaps one of the boxes taken that have a size, or comes nearer to one than
// gap dots.
bool overlaps(const ItemBox& box, const std::vector<ItemBox>& taken, int gap = 0);
// Where a box of w x h dots may go on an envelope of envelope_w x envelope_h dots so that it
// overlaps none of the boxes taken (keeping 1/8 inch from them and 1/4 inch from the edges):
// the leftmost free place, and of those the topmost. False when there is none.
bool free_place(int w, int h, const std::vector<ItemBox>& taken, int envelope_w, int envelope_h,
                int& x, int& y);
