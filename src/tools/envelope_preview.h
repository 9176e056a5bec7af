// The envelope on the screen before it is printed: the envelope job of the live setup is
// captured (nothing reaches the printer), read back into the page a laser printer would print,
// and shown fitted to the screen in window 10, paper white and ink black, with greys where a
// screen pixel is only partly inked so that small text stays readable.
#pragma once
#include <cstdint>
#include <vector>

#include "render/page.h"

// A part of a sheet, in dots: top left corner and size.
struct DotArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const DotArea&) const = default;
};

// A picture for the screen: width x height palette colours, row after row.
struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> colours;
};

// The largest size with the proportions of width x height that fits in max_width x
// max_height; nothing (0 x 0) for an empty size or room.
struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};
PictureSize fit_picture(int width, int height, int max_width, int max_height);

// The colour of a screen pixel over `dots` dots of which `inked` carry ink: the nearest of white,
// light grey, dark grey and black for none, a third, two thirds and all of the dots inked, except
// that a pixel with any ink is never white (a hairline rule stays visible).
int preview_colour(int inked, int dots);

// The area of the sheet scaled to width x height pixels: each pixel takes the colour of the dots
// under it (every dot of the area lies under exactly one pixel; dots off the sheet are paper).
ScreenPicture preview_picture(const render::Bitmap& sheet, DotArea area, int width, int height);

// The part of the page that is the envelope. A sheet no larger than the envelope is the
// envelope itself (an envelope paper size); on a larger sheet the envelope lies where the job
// placed it (`placed`, clipped to the sheet), or the whole sheet shows when it lies off it.
DotArea envelope_area(const render::Page& page, DotArea placed);

// The largest picture the view shows whole on the screen in the current UI font.
PictureSize preview_room();
// Shows the picture (at most preview_room()) framed by the envelope's edge in window 10 with the
// line "Esc, Enter or a click closes", until one of those; the screen is put back as it was,
// however the view is left.
void show_preview_picture(const ScreenPicture& picture);

// Print menu V: the envelope of the live setup, captured, rendered and shown.
void preview_envelope();
// Puts the preview's window in the window table as the program starts (the mail-list run's
// confirmation borrows it).
void define_envelope_preview_window();
