// Rendered printer jobs: "tarvinel --render JOB.pcl OUT.pdf" (or OUT.png) converts a saved job,
// and the pdf: and print: printer ports get their renderer from here at start-up.
//
// OUT.pdf holds every printed page at its paper size, each repeated for its copies. OUT.png
// gives one-bit pictures of the sheets at 300 dpi, one per page (copies are not repeated):
// OUT.png itself for a job of one page, else OUT-1.png, OUT-2.png, ..., at most 1000 of them. A
// saved job is untrusted input: a file over 256 MB is refused before it is read, and the
// renderer's bounds stop the rest (the pages before a bound are written, with a message, and
// the status is 0). The job is read a piece at a time and each sheet written as it comes out.
// With envelope, each sheet is cut to the envelope of the setup the program opens at its next
// start (size, tray and feed position), as a pdf: or print: port cuts an envelope job: the
// page is the envelope itself.
// A one-line summary goes to standard output, errors to standard error; on an error (a job
// that cannot be read, one that prints no page, an output that cannot be written) nothing is
// written.
#pragma once
#include <cstdio>
#include <string>

// The exit status: 0 done, 1 error.
int run_render(const std::string& job, const std::string& output, bool envelope = false,
               std::FILE* out = stdout, std::FILE* err = stderr);

// Makes every job sent to a pdf: or print: port a PDF of its pages.
void install_job_renderer();
