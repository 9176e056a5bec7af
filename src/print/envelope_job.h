// The envelope print job: one envelope (or the full-size test sheet) of the live setup, with
// its job set-up, the once-per-printer-load download of fonts and pictures, and the items.
// The mail-list runs reuse printer_job_setup, download_job_resources and print_envelope_items.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/printer_port.h"
#include "setup/placement.h"
#include "setup/setup.h"

// The page an envelope job makes on a pdf: or print: port: the envelope of setup s, its size
// from the setup (named or custom), cut from where the feed position and tray put it on the
// printed sheet (the alignment offsets move the print on it, not the envelope), with the print
// system's standard name for a named size ("na_number-10_4.125x9.5in", "iso_dl_110x220mm")
// and a custom size in inches otherwise ("Custom.4.375x11.875in").
platform::PageCut envelope_page_cut(const Setup& s);

// The whole job; false when the printer was not ready (nothing sent) or did not take the job.
bool print_envelope(bool test_sheet);
// The bytes the whole job would send to a printer that holds none of our fonts or pictures,
// downloads included, without sending anything: no port is asked or written, nothing waits.
// What the printer is known to hold, and so the bytes of the jobs that follow, stay as they
// were, however the capture ends.
std::vector<uint8_t> capture_envelope_job(bool test_sheet);
// Paper source or envelope page size, copies, margins.
void printer_job_setup();
// Whether the envelopes of the live setup carry the Intelligent Mail barcode.
bool envelopes_carry_imb();
// How many pages each envelope is sent as. The printer's own copies of a page would all carry
// one Intelligent Mail barcode, so with the IMb the copies are sent as pages of their own, each
// with the next serial number (and the printer is asked for one copy of each); otherwise 1.
int envelope_pages();
// The line metrics, then the soft fonts (IDs 200..204, one download per file), the bar-code
// font and the pictures (macros 207..210); no bytes while printer_resources_loaded is non-zero.
// The envelope job keeps a record of what it downloaded: when the live setup asks for other
// fonts, pictures or another port, the next envelope resets the printer and downloads again.
void download_job_resources();
// Run state back to start-up: no record of a download.
void reset_envelope_job_state();
// The contents of one envelope without reset or page eject, at the places the job worked out
// from the live setup at its start: both address blocks, bar code and FIM, pictures, attention
// line, and for the test sheet the envelope's outline.
void print_envelope_items(const Placement& placement, bool test_sheet);
// Selects font group g's font: its downloaded soft font, or its internal font's PCL text.
void printer_select_group_font(int g);
