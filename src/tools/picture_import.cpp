#include "tools/picture_import.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pictures/picture_check.h"
#include "pictures/pictures.h"
#include "platform/disk.h"
#include "platform/scope_guard.h"
#include "printer/printer.h"
#include "setup/placement.h"
#include "setup/setup.h"
#include "ui/input.h"
#include "ui/windows.h"

namespace {

constexpr int most_eighths = 800;  // 100 inches
constexpr int two_inches = 16;
constexpr int message_row = 10;
constexpr int done_ms = 2000;
constexpr int refused_ms = 3500;

// Digits from text; nothing when there are none or too many.
std::optional<int> whole_number(std::string_view& text) {
    int n = 0;
    size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
        if (digits == 6) return std::nullopt;
        n = n * 10 + (text[digits] - '0');
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    text.remove_prefix(digits);
    return n;
}

void skip_spaces(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
}

// "N/D" with D 2, 4 or 8, as eighths below one inch.
std::optional<int> fraction_eighths(std::string_view& text) {
    const auto n = whole_number(text);
    if (!n || text.empty() || text.front() != '/') return std::nullopt;
    text.remove_prefix(1);
    const auto d = whole_number(text);
    if (!d || (*d != 2 && *d != 4 && *d != 8) || *n >= *d) return std::nullopt;
    return *n * (8 / *d);
}

}  // namespace

int eighths_to_dots(int eighths) { return (eighths * 75 + 1) / 2; }

std::optional<int> parse_width_eighths(std::string_view text) {
    skip_spaces(text);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int eighths = 0;
    if (text.find('/') != std::string_view::npos) {
        // "3/8" or "2 3/8"
        std::string_view rest = text;
        const size_t space = rest.find(' ');
        if (space != std::string_view::npos) {
            std::string_view inches = rest.substr(0, space);
            const auto whole = whole_number(inches);
            if (!whole || !inches.empty()) return std::nullopt;
            eighths = *whole * 8;
            rest.remove_prefix(space);
            skip_spaces(rest);
        }
        const auto part = fraction_eighths(rest);
        if (!part || !rest.empty()) return std::nullopt;
        eighths += *part;
    } else {
        // "2" or "2.375": the decimals must make whole eighths.
        std::string_view rest = text;
        const auto whole = whole_number(rest);
        if (!whole) return std::nullopt;
        eighths = *whole * 8;
        if (!rest.empty()) {
            if (rest.front() != '.') return std::nullopt;
            rest.remove_prefix(1);
            long thousandths = 0;
            int places = 0;
            for (char c : rest) {
                if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
                if (places == 3) {
                    if (c != '0') return std::nullopt;
                    continue;
                }
                thousandths = thousandths * 10 + (c - '0');
                ++places;
            }
            while (places++ < 3) thousandths *= 10;
            if (thousandths % 125 != 0) return std::nullopt;
            eighths += static_cast<int>(thousandths / 125);
        }
    }
    if (eighths < 1 || eighths > most_eighths) return std::nullopt;
    return eighths;
}

std::string format_eighths(int eighths) {
    const int inches = eighths / 8;
    const int rest = eighths % 8;
    if (rest == 0) return std::to_string(inches);
    const std::string fraction = std::to_string(rest) + "/8";
    return inches == 0 ? fraction : std::to_string(inches) + " " + fraction;
}

DotSize size_at_width(const SourcePicture& picture, int width) {
    const double height = width * picture.aspect_height / picture.aspect_width;
    DotSize size{width, 1};
    if (height > 1) size.height = height > 1e9 ? 1000000000 : static_cast<int>(std::lround(height));
    return size;
}

unsigned long converted_image_bytes(DotSize size) {
    return static_cast<unsigned long>(one_bit_pcx_bytes_per_line(size.width)) *
           static_cast<unsigned long>(size.height);
}

Fit fit_of(DotSize size, Envelope envelope) {
    // The envelope first: its reason is the one a user sees at once. The placement box is the
    // padded width, as the menu's size and the editor's box are.
    if (envelope.width > 0 &&
        (static_cast<long>(one_bit_pcx_bytes_per_line(size.width)) * 8 > envelope.width ||
         size.height > envelope.height))
        return Fit::larger_than_envelope;
    // A size over the PCX header's 16 bits is more than any limit allows.
    if (size.width < 1 || size.height < 1 || size.width > 65535 || size.height > 65535)
        return Fit::too_large_for_pcx;
    const std::vector<uint8_t> header = one_bit_pcx_header(size.width, size.height);
    if (check_picture_header(header.data(), header.size()).status != picture_accepted)
        return Fit::too_large_for_pcx;
    return Fit::fits;
}

int largest_fitting_eighths(const SourcePicture& picture, Envelope envelope) {
    for (int e = most_eighths; e >= 1; --e)
        if (fit_of(size_at_width(picture, eighths_to_dots(e)), envelope) == Fit::fits) return e;
    return 0;
}

Fit refusal_reason(const SourcePicture& picture, DotSize size, Envelope envelope) {
    const Fit on_envelope = fit_of(size, envelope);
    const Fit file_alone = fit_of(size, Envelope{});
    if (on_envelope == Fit::fits || file_alone == Fit::fits) return on_envelope;
    return largest_fitting_eighths(picture, Envelope{}) <=
                   largest_fitting_eighths(picture, envelope)
               ? Fit::too_large_for_pcx
               : Fit::larger_than_envelope;
}

WidthOffer offered_width(const SourcePicture& picture, Envelope envelope) {
    WidthOffer offer;
    const int own = static_cast<int>(std::lround(picture.own_width));
    if (own >= 1 && fit_of(size_at_width(picture, own), envelope) == Fit::fits) {
        offer.own_size = true;
        offer.own_width = own;
        offer.eighths = std::max(1, static_cast<int>(std::lround(own / 37.5)));
    } else if (fit_of(size_at_width(picture, eighths_to_dots(two_inches)), envelope) == Fit::fits) {
        offer.eighths = two_inches;
    } else {
        offer.eighths = largest_fitting_eighths(picture, envelope);
    }
    return offer;
}

int answered_width(const WidthOffer& offer, int answer_eighths) {
    if (offer.own_size && answer_eighths == offer.eighths) return offer.own_width;
    return eighths_to_dots(answer_eighths);
}

std::string converted_file_name(std::string_view source_path,
                                const std::function<bool(const std::string&)>& taken) {
    constexpr size_t stem_limit = 8;
    std::string_view name = source_path;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    std::string stem;
    for (char c : name) {
        if (stem.size() == stem_limit) break;
        const auto u = static_cast<unsigned char>(c);
        stem += std::isalnum(u) && u < 0x80 ? static_cast<char>(std::toupper(u))
                : c == '-'                  ? '-'
                                            : '_';
    }
    if (stem.empty()) stem = "PICTURE";
    std::string candidate = stem + ".PCX";
    for (int n = 1; taken(candidate); ++n) {
        if (n > 9999) return {};
        const std::string number = std::to_string(n);
        candidate =
            stem.substr(0, std::min(stem.size(), stem_limit - number.size())) + number + ".PCX";
    }
    return candidate;
}

namespace {

void refuse(const char* text) { timed_message(message_row, text, refused_ms); }

const char* damaged_message(PictureFormat format) {
    switch (format) {
        case PictureFormat::png: return " ERROR: YOUR .PNG FILE IS DAMAGED - NOTHING CHANGED ";
        case PictureFormat::svg: return " ERROR: YOUR .SVG FILE IS DAMAGED - NOTHING CHANGED ";
        default: return " ERROR: YOUR .PCX FILE IS DAMAGED - NOTHING CHANGED ";
    }
}

// The answer to the width question in eighths; nothing when the user declined.
std::optional<int> ask_width(const WidthOffer& offer, PictureFormat format) {
    char field[12];
    std::snprintf(field, sizeof field, "%s", format_eighths(offer.eighths).c_str());
    int n = -1;
    {
        const KeepWindowPlace keep_window(WINDOW_NUMBER_ENTRY);
        const KeepValue typing_over(typing_replaces, 1);
        const char* title = format == PictureFormat::pcx
                                ? " MAKE A 1-BIT COPY? WIDTH IN INCHES AND EIGHTHS (Esc: NO) "
                                : " PRINTED WIDTH IN INCHES AND EIGHTHS (LIKE 2 3/8) ";
        n = input_window(WINDOW_NUMBER_ENTRY, title, field, 10, 1);
    }
    if (n > 0) {
        if (const auto eighths = parse_width_eighths(field)) return eighths;
        refuse(" ERROR: TYPE THE WIDTH IN INCHES AND EIGHTHS, LIKE 2 3/8 ");
        return std::nullopt;
    }
    if (format != PictureFormat::pcx) refuse(" NO PICTURE WAS CONVERTED ");
    return std::nullopt;
}

}  // namespace

bool import_picture(int k, const std::string& path, PictureFormat format) {
    if (k < 0 || k >= picture_count) return false;
    // A PCX file that cannot be offered the conversion is refused by the caller, as before.
    const bool quiet = format == PictureFormat::pcx;
    std::vector<uint8_t> bytes;
    const long long length = platform::file_length(path);
    if (length > source_file_limit) {
        if (!quiet) refuse(" ERROR: THIS PICTURE FILE IS TOO LARGE TO CONVERT ");
        return false;
    }
    if (length < 0 || !platform::read_file(path, bytes)) {
        if (!quiet) refuse(" ERROR: CANNOT OPEN YOUR PICTURE FILE ");
        return false;
    }
    const SourceResult source = read_source_picture(format, bytes);
    if (source.error != SourceError::none && quiet) return false;
    switch (source.error) {
        case SourceError::none: break;
        case SourceError::too_large:
            refuse(" ERROR: THIS PICTURE HAS TOO MANY PIXELS TO CONVERT ");
            return false;
        case SourceError::too_complex:
            refuse(" ERROR: THIS DRAWING HAS TOO MANY PARTS TO CONVERT ");
            return false;
        case SourceError::no_size:
            refuse(" ERROR: YOUR .SVG FILE GIVES NO SIZE - NOTHING CHANGED ");
            return false;
        default: refuse(damaged_message(format)); return false;
    }
    const SourcePicture& picture = *source.picture;
    const Placement placement = place_envelope(setup);
    const Envelope envelope{placement.current_envelope_width, placement.current_envelope_height};

    const WidthOffer offer = offered_width(picture, envelope);
    if (offer.eighths == 0) {
        refuse(" ERROR: THIS PICTURE IS TOO TALL FOR THE ENVELOPE AT ANY WIDTH ");
        return false;
    }
    const auto answer = ask_width(offer, format);
    if (!answer) return false;
    const DotSize size = size_at_width(picture, answered_width(offer, *answer));
    const Fit fit = refusal_reason(picture, size, envelope);
    if (fit != Fit::fits) {
        const std::string max = format_eighths(largest_fitting_eighths(picture, envelope));
        char text[100];
        if (fit == Fit::larger_than_envelope) {
            std::snprintf(text, sizeof text,
                          " ERROR: AT %s IN. WIDE IT IS LARGER THAN THE ENVELOPE - %s IN. max ",
                          format_eighths(*answer).c_str(), max.c_str());
        } else {
            std::snprintf(
                text, sizeof text, " ERROR: AT %s IN. WIDE IT MAKES A %lu BYTE .PCX - %s IN. max ",
                format_eighths(*answer).c_str(), converted_image_bytes(size), max.c_str());
        }
        refuse(text);
        return false;
    }

    const std::string& directory = platform::program_directory();
    const std::string name = converted_file_name(path, [&directory](const std::string& n) {
        return platform::file_length(directory + n) >= 0 ||
               !platform::find_files(directory, n).empty();
    });
    if (name.empty()) {
        refuse(" ERROR: NO NAME IS FREE FOR THE NEW .PCX FILE ");
        return false;
    }
    const std::string target = directory + name;
    if (!fits_field(target, picture_path_size)) {
        PictureCheck check;
        check.status = picture_path_too_long;
        refuse(picture_status_message(check).c_str());
        return false;
    }
    SourceError why = SourceError::none;
    const auto bitmap = convert_picture(picture, size.width, size.height, &why);
    if (!bitmap) {
        if (why == SourceError::too_slow)
            refuse(" ERROR: THIS DRAWING TAKES TOO LONG TO CONVERT ");
        else
            refuse(damaged_message(format));
        return false;
    }
    if (!platform::write_file_replacing(target, one_bit_pcx(*bitmap))) {
        const std::string text = " ERROR: CANNOT WRITE " + name + " - NOTHING CHANGED ";
        refuse(text.c_str());
        return false;
    }
    forget_printer_resources();
    store_name(setup.picture_file[k], picture_path_size, target);
    refresh_picture_size(k);
    const std::string text = " YOUR PICTURE IS SAVED AS " + name + " AND WILL BE PRINTED ";
    timed_message(message_row, text.c_str(), done_ms);
    return true;
}
