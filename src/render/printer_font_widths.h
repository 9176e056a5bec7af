// How wide a line prints in one of the printer's own fonts, as the renderer prints it: the font
// that a text of PCL font commands chooses (a setup's internal font codes: symbol set, spacing,
// pitch, height, style, weight, typeface), each character's advance in the face that draws it.
// The address check asks it before a job whether a line fits its room.
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string_view>

namespace render {

class PrinterFontWidths {
public:
    explicit PrinterFontWidths(std::string_view font_commands);
    ~PrinterFontWidths();
    PrinterFontWidths(const PrinterFontWidths&) = delete;
    PrinterFontWidths& operator=(const PrinterFontWidths&) = delete;

    // Whether the commands choose a proportional font.
    bool proportional() const;
    // The line's width in dots at 300 dpi; nothing when no face is installed to measure with.
    std::optional<double> width(std::string_view line);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::array<double, 256> advance_;  // by byte; below 0 until asked
};

}  // namespace render
