#include "pictures/picture_check.h"

#include <cstdio>

#include "pictures/pcx.h"

PictureCheck check_picture_header(const uint8_t* data, size_t size) {
    const PcxHeader h = read_pcx_header(data, size);
    const int bits_per_pixel = size > 3 ? data[3] : 0;
    PictureCheck check;
    // A header the picture reader cannot use (wrong maker, no run-length encoding, an end
    // before its start, no bytes per line) would fail at every job: refused now.
    if (!pcx_header_standard(h)) check.status = picture_not_pcx;
    // Printed as one bit per pixel, a picture of more bits or planes would be garbage.
    if (h.planes != 1) check.status = picture_not_black_white;
    if (check.status == picture_accepted && bits_per_pixel > 1)
        check.status = picture_not_black_white;
    if (check.status != picture_accepted) return check;
    check.rows = static_cast<uint64_t>(pcx_height(h));
    check.width = static_cast<uint64_t>(h.bytes_per_line) * 8;
    check.image_bytes = check.rows * check.width / 8;
    // The first limit passed is the one reported.
    if (check.image_bytes > picture_size_limit)
        check.status = picture_too_large;
    else if (check.rows > picture_dots_limit)
        check.status = picture_too_many_rows;
    else if (check.width > picture_dots_limit)
        check.status = picture_too_wide;
    return check;
}

std::string picture_status_message(const PictureCheck& check) {
    switch (check.status) {
        case picture_accepted: return " YOUR .PCX FILE WILL BE PRINTED ";
        case picture_not_pcx: return " ERROR: FILE IS NOT IN PROPER .PCX FORMAT ";
        case picture_not_black_white: return " ERROR: .PCX MUST BE A BLACK & WHITE IMAGE ";
        case picture_cancelled: return " NO .PCX FILE WILL BE PRINTED ";
        case picture_path_too_long: return " ERROR: THE PATH OF THIS .PCX FILE IS TOO LONG ";
        default: break;
    }
    char text[80];
    if (check.status == picture_too_many_rows) {
        std::snprintf(text, sizeof text, " ERROR: YOUR .PCX HAS %lu ROWS - 32767 max ",
                      static_cast<unsigned long>(check.rows));
    } else if (check.status == picture_too_wide) {
        std::snprintf(text, sizeof text, " ERROR: YOUR .PCX IS %lu DOTS WIDE - 32767 max ",
                      static_cast<unsigned long>(check.width));
    } else {
        std::snprintf(text, sizeof text, " ERROR: YOUR %lu BYTE .PCX IS TOO LARGE - 65534 max ",
                      static_cast<unsigned long>(check.image_bytes));
    }
    return text;
}
