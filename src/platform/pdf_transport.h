// Jobs made into PDFs as they go (JobPdf: a job's bytes fed to the renderer the program
// installed, each page going into the PDF when it ends), and the port that writes each job's
// PDF to a file (pdf:FILE), replacing what an earlier job left there once the job is whole.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/port_transport.h"

namespace platform {

// The program has installed the job renderer (set_job_renderer).
bool job_renderer_installed();

// One job's PDF while it is made.
class JobPdf {
public:
    // A job is being rendered.
    bool active() const { return rendering_ != nullptr; }
    // Starts the job's PDF, its bytes going to sink, each sheet cut as *cut says when the sheet
    // ends. False when no renderer is installed or it made no rendering.
    bool start(PdfSink sink, const std::optional<PageCut>* cut);
    // One byte of the job; the bytes are fed to the rendering in pieces.
    void take(uint8_t byte) {
        job_.push_back(byte);
        if (job_.size() >= rendered_piece_bytes) feed();
    }
    // What the job has so far goes to the rendering.
    void feed();
    // The job ends: the number of pages in its PDF (JobRendering::finish), job_render_failed
    // when no job was being rendered.
    int finish();
    // The rendering is given up.
    void drop();

private:
    std::vector<uint8_t> job_;  // bytes not yet fed
    std::unique_ptr<JobRendering> rendering_;
};

std::unique_ptr<PortTransport> make_pdf_file_transport(const std::string& path);

}  // namespace platform
