#include "app/convert_command.h"

#include <vector>

#include "pictures/pcx.h"
#include "pictures/picture_check.h"
#include "pictures/picture_convert.h"
#include "platform/disk.h"
#include "tools/picture_import.h"

namespace {

const char* format_name(PictureFormat format) {
    switch (format) {
        case PictureFormat::png: return "a PNG";
        case PictureFormat::svg: return "an SVG";
        default: return "a PCX";
    }
}

}  // namespace

int run_convert_picture(const std::string& input, const std::string& output,
                        const std::optional<std::string>& width, std::FILE* out, std::FILE* err) {
    const PictureFormat format = picture_format_of(input);
    if (format == PictureFormat::unknown) {
        std::fprintf(err, "tarvinel: %s: not a .png, .svg or .pcx file\n", input.c_str());
        return 1;
    }
    std::optional<int> eighths;
    if (width) {
        eighths = parse_width_eighths(*width);
        if (!eighths) {
            std::fprintf(err,
                         "tarvinel: --width %s: give inches in whole eighths, such as 2, 2.375 "
                         "or \"2 3/8\"\n",
                         width->c_str());
            return 1;
        }
    }
    std::vector<uint8_t> bytes;
    const long long length = platform::file_length(input);
    if (length > source_file_limit) {
        std::fprintf(err, "tarvinel: %s: too large to convert\n", input.c_str());
        return 1;
    }
    if (length < 0 || !platform::read_file(input, bytes)) {
        std::fprintf(err, "tarvinel: %s: cannot be read\n", input.c_str());
        return 1;
    }
    if (format == PictureFormat::pcx) {
        const PcxHeader h = read_pcx_header(bytes.data(), bytes.size());
        if (pcx_header_standard(h) && h.planes == 1 && h.bits_per_pixel == 1) {
            std::fprintf(err, "tarvinel: %s: already a one-bit PCX file\n", input.c_str());
            return 1;
        }
    }
    const SourceResult source = read_source_picture(format, bytes);
    switch (source.error) {
        case SourceError::none: break;
        case SourceError::too_large:
            std::fprintf(err, "tarvinel: %s: too many pixels to convert\n", input.c_str());
            return 1;
        case SourceError::too_complex:
            std::fprintf(err, "tarvinel: %s: over %zu elements, too many to convert\n",
                         input.c_str(), svg_element_limit);
            return 1;
        case SourceError::not_black_white:
            std::fprintf(err,
                         "tarvinel: %s: a PCX file converts only when its pixels are all black "
                         "or white\n",
                         input.c_str());
            return 1;
        case SourceError::no_size:
            std::fprintf(err, "tarvinel: %s: the SVG gives no width, height or view box\n",
                         input.c_str());
            return 1;
        default:
            std::fprintf(err, "tarvinel: %s: damaged or not %s file; nothing written\n",
                         input.c_str(), format_name(format));
            return 1;
    }
    const SourcePicture& picture = *source.picture;
    const Envelope no_envelope;
    int dots = 0;
    if (eighths) {
        dots = eighths_to_dots(*eighths);
    } else {
        const WidthOffer offer = offered_width(picture, no_envelope);
        dots = offer.eighths == 0 ? 0 : answered_width(offer, offer.eighths);
    }
    const DotSize size = size_at_width(picture, dots);
    if (dots == 0 || fit_of(size, no_envelope) != Fit::fits) {
        const int largest = largest_fitting_eighths(picture, no_envelope);
        std::fprintf(err, "tarvinel: %s: ", input.c_str());
        if (eighths) {
            std::fprintf(err,
                         "%s inches wide would make a %lu-byte picture, over the %lu bytes a "
                         "picture may take",
                         format_eighths(*eighths).c_str(), converted_image_bytes(size),
                         static_cast<unsigned long>(picture_size_limit));
        } else {
            std::fprintf(err, "too large at its own size or 2 inches");
        }
        if (largest > 0)
            std::fprintf(err, "; at most %s inches wide fits\n", format_eighths(largest).c_str());
        else
            std::fprintf(err, "; no width fits\n");
        return 1;
    }
    SourceError why = SourceError::none;
    const auto bitmap = convert_picture(picture, size.width, size.height, &why);
    if (!bitmap) {
        if (why == SourceError::too_slow)
            std::fprintf(
                err,
                "tarvinel: %s: the SVG takes over %lld seconds to draw; nothing "
                "written\n",
                input.c_str(),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::seconds>(svg_draw_limit).count()));
        else
            std::fprintf(err, "tarvinel: %s: the SVG cannot be drawn; nothing written\n",
                         input.c_str());
        return 1;
    }
    if (!platform::write_file_replacing(output, one_bit_pcx(*bitmap))) {
        std::fprintf(err, "tarvinel: %s: cannot be written\n", output.c_str());
        return 1;
    }
    std::fprintf(out, "%s: %d x %d dots, one bit per pixel at 300 dpi\n", output.c_str(),
                 size.width, size.height);
    return 0;
}
