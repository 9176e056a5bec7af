// Pictures from the files people have today: a PNG or SVG logo, or a PCX file of more than one
// bit per pixel that holds only black and white, made once into a one-bit PCX file of our own
// at 300 dpi, at a printed width the user gives in inches and eighths. The new file is saved in
// the program directory beside the setups, under a name made from the source's that no file
// there has yet; the slot then holds its path like any chosen PCX file, so every job, the
// preview and the layout editor treat it as one.
//
// Sizes are whole dots at 300 dpi; widths the user types are in eighths of an inch.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pictures/picture_convert.h"

// An eighth of an inch is 37.5 dots: an odd number of eighths rounds half a dot up.
int eighths_to_dots(int eighths);
// "2", "2 3/8", "3/8", "2.375", "2 1/2": a positive whole number of eighths up to 100 inches;
// nothing for any other text.
std::optional<int> parse_width_eighths(std::string_view text);
// "2 3/8", "2", "3/8"; halves and quarters as eighths ("1 4/8").
std::string format_eighths(int eighths);

// The size the picture takes at width dots: the height follows its aspect, at least one dot.
struct DotSize {
    int width = 0;
    int height = 0;
};
DotSize size_at_width(const SourcePicture& picture, int width);

// Whether a converted picture of a size can be printed: within what the picture menu accepts of
// a PCX file and, when envelope_width is not 0, on the envelope (width along its long side).
enum class Fit { fits, too_large_for_pcx, larger_than_envelope };
struct Envelope {
    int width = 0;  // long side, dots; 0: no envelope to fit
    int height = 0;
};
Fit fit_of(DotSize size, Envelope envelope);
// Bytes of the decoded image of a converted picture of that size, as the menu counts them.
unsigned long converted_image_bytes(DotSize size);
// The largest width in eighths at which the picture fits; 0 when none does.
int largest_fitting_eighths(const SourcePicture& picture, Envelope envelope);
// Why the picture at a size does not fit (fits when it does): of the envelope and the picture
// file's limits, the one it passes; when it passes both, the one that sets the largest width
// that fits (the file's when the file alone allows no wider a picture).
Fit refusal_reason(const SourcePicture& picture, DotSize size, Envelope envelope);

// The width the question offers: the picture's own size (own_size, width in whole dots) when
// it fits, else 2 inches, else the largest width that fits; eighths 0 when nothing fits.
struct WidthOffer {
    int eighths = 0;  // as shown: the own size rounded to the nearest eighth (at least 1)
    bool own_size = false;
    int own_width = 0;  // dots, when own_size
};
WidthOffer offered_width(const SourcePicture& picture, Envelope envelope);
// The printed width in dots for an answer: the own size exactly when the offer was the own
// size and the answer kept it.
int answered_width(const WidthOffer& offer, int answer_eighths);

// The name of the converted file: the source's name without its directory and extension, in
// capitals, letters, digits, '_' and '-' kept and anything else '_', at most 8 characters
// ("PICTURE" when nothing is left), with ".PCX"; when taken(name) says a file has the name,
// the end is replaced by 1, 2, ... up to 9999 ("LOGO1.PCX", "VERYLO12.PCX"). Empty when every
// name is taken.
std::string converted_file_name(std::string_view source_path,
                                const std::function<bool(const std::string&)>& taken);

// The file selector's choice for picture slot k was a PNG or SVG file, or a PCX file of more
// than one bit per pixel (multi_bit_pcx): reads it, asks the width, converts and saves it.
// True when slot k now holds the converted file; on any other outcome the slot, the program
// directory and the printer's state are as they were (a message says why, except when the user
// declined a PCX file's conversion: the caller then refuses the file as before).
bool import_picture(int k, const std::string& path, PictureFormat format);
