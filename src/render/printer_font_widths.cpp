#include "render/printer_font_widths.h"

#include <cstdint>
#include <span>

#include "render/internal_fonts.h"
#include "render/pcl_budget.h"
#include "render/pcl_fonts.h"
#include "render/pcl_lexer.h"

namespace render {

struct PrinterFontWidths::Parts {
    pcl::FontSelection selection;
    InternalFonts faces;
};

PrinterFontWidths::PrinterFontWidths(std::string_view font_commands)
    : parts_(std::make_unique<Parts>()) {
    advance_.fill(-1);
    // The commands are read by the renderer's own font state, from the printer's default font.
    pcl::Budget budget{Limits{}};
    pcl::Fonts fonts(budget);
    fonts.reset();
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(font_commands.data()),
                                         font_commands.size());
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes[at] != 0x1B) {
            ++at;
            continue;
        }
        pcl::Command c;
        at = pcl::read_command(bytes, at, c);
        if (c.parameterized != '(') continue;
        for (const pcl::Param& p : c.params) {
            if (c.group == 's')
                fonts.attribute(p, p.value.number);
            else if (c.group == 0)
                fonts.primary_font(p, p.value.whole());
        }
    }
    parts_->selection = fonts.selection();
}

PrinterFontWidths::~PrinterFontWidths() = default;

bool PrinterFontWidths::proportional() const { return parts_->selection.internal.proportional; }

std::optional<double> PrinterFontWidths::width(std::string_view line) {
    const pcl::FontSelection& font = parts_->selection;
    double width = 0;
    for (const char ch : line) {
        const uint8_t code = static_cast<uint8_t>(ch);
        if (advance_[code] < 0) {
            const uint32_t character = symbol_set_character(font.symbol_set, code);
            std::size_t image_bytes = 0;
            const InternalGlyph* glyph =
                character == 0 ? nullptr
                               : parts_->faces.glyph(font.internal, character, image_bytes);
            if (character != 0 && glyph == nullptr) return std::nullopt;
            advance_[code] = parts_->faces.advance(font.internal, glyph);
        }
        width += advance_[code];
    }
    return width;
}

}  // namespace render
