// Which postal bar code the envelopes carry, POSTNET or the Intelligent Mail barcode (IMb),
// and the IMb's tracking code, as the settings file keeps them:
//   BARCODE=POSTNET or BARCODE=IMB   (no line: POSTNET)
//   IMB_BARCODE_ID=00                two digits, the second 0 to 4
//   IMB_SERVICE_TYPE=300             three digits
//   IMB_MAILER_ID=123456             six or nine digits
//   IMB_SERIAL=000000001             the serial number the next piece gets
// Also the checks of the tracking code's fields and of a routing code, which the encoder, the
// dialog and the file's reading all use.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup/settings_file.h"

enum class BarcodeKind { postnet, imb };

// The tracking code's fields as digit texts. The serial number fills the 15 places that the
// mailer ID leaves: 9 digits beside a 6-digit mailer ID, 6 beside a 9-digit one.
struct ImbTracking {
    std::string barcode_id;
    std::string service_type;
    std::string mailer_id;
    std::string serial;
    bool operator==(const ImbTracking&) const = default;
};

// The checks. Each gives the reason a field is refused, in capitals for the screen, or an
// empty text for a good field.
std::string imb_barcode_id_problem(std::string_view id);
std::string imb_service_type_problem(std::string_view type);
std::string imb_mailer_id_problem(std::string_view mailer_id);
// The serial number for a mailer ID of mailer_id_digits digits (6 or 9).
std::string imb_serial_problem(std::string_view serial, size_t mailer_id_digits);
// All four fields, in the order above: the first reason found.
std::string imb_tracking_problem(const ImbTracking& t);
// A routing code: none, or 5, 9 or 11 digits.
std::string imb_routing_problem(std::string_view routing);
// The serial number's places beside a mailer ID of that many digits (6 or 9): 9 or 6.
size_t imb_serial_digits(size_t mailer_id_digits);
// Number n as a serial of `digits` places; n past the largest such serial starts again at 0.
std::string imb_serial_text(uint64_t n, size_t digits);

// The settings as the program's copy of the settings file holds them; a damaged value counts
// as its factory value (no mailer ID, so no IMb can print until one is typed).
BarcodeKind barcode_kind();
// The tracking code, the serial made as long as the mailer ID asks (a shorter number gets
// leading zeros).
ImbTracking imb_tracking();
// The same, from a text of the file (the one on the disk now, say).
ImbTracking imb_tracking_in(const SettingsText& file);

// A block of serial numbers for a job of `pieces` pieces that print the IMb, taken from the
// file's text (as it stands on the disk, read under its lock). The serials run from the file's
// IMB_SERIAL (none: 0) up; `next`, the number after the block, is the counter to write before
// the first piece is sent, so that no number is given twice, not even by a job that is killed.
// The counter never passes the largest serial of its places (999999999 or 999999), so it never
// starts again at 0: that number itself is never printed.
struct ImbSerialBlock {
    ImbTracking tracking;  // the fields; serial: the block's first number
    uint64_t first = 0;
    uint64_t next = 0;
    // A field other than the serial fails its check: the pieces print no IMb and take no
    // number (the reason, for the screen).
    std::string unusable;
    // The job must not print at all: the IMB_SERIAL line is damaged (it stays as it is), or
    // the serials would run out. The reason, as a message.
    std::string refusal;
};
ImbSerialBlock imb_serial_block(const SettingsText& file, uint64_t pieces);
// The rules of the bar-code settings, for the start-up report of damaged values.
const std::vector<SettingRule>& barcode_setting_rules();
// Saves the code and, for the IMb, its tracking code with the next serial number. False when
// the file could not be written (the user has been told). A serial that is the one the
// program's copy holds (the dialog showed it and the user kept it) does not replace the file's
// own for the same mailer ID: jobs of other programs may have moved it on meanwhile.
bool save_barcode_choice(BarcodeKind kind, const ImbTracking& t);
// Saves the serial number the next piece gets.
bool save_imb_serial(const std::string& next_serial);
