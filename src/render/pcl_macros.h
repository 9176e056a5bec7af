// Macros: bodies of PCL defined by a job and kept by ID until deleted or, when temporary,
// until the printer is reset; the definition being read; and, for a macro that only draws a
// raster picture, the picture it drew, so that it is drawn again without reading its rows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "render/pcl_budget.h"
#include "render/pcl_lexer.h"
#include "render/pcl_raster.h"

namespace render::pcl {

struct Macro {
    std::shared_ptr<const std::vector<uint8_t>> body;
    bool permanent = false;
    std::size_t charge = 0;  // the body's, to the images held
    bool picture = false;    // the body holds raster graphics commands only
    PictureMemo memo;
};

class Macros {
public:
    explicit Macros(Budget& budget) : budget_(budget) {}

    // The printer's reset: ID 0, temporary macros gone. A definition being read goes on.
    void reset();

    void select(int id) { id_ = id; }
    // The macro of the selected ID; nullptr when there is none.
    Macro* selected();

    // Between "start" and "stop" every byte is the body's, not read.
    bool defining() const { return defining_; }
    void start_definition();
    static bool ends_definition(const Command& c);
    void add_to_definition(std::span<const uint8_t> bytes);
    // The body becomes the selected ID's macro, replacing the one it had.
    void finish_definition();

    // Deleting macros and making them temporary or permanent; false for other controls.
    bool control(int n);

private:
    template <class Which>
    void drop_macros(Which which);

    Budget& budget_;
    int id_ = 0;
    std::map<int, Macro> macros_;
    bool defining_ = false;
    std::vector<uint8_t> definition_;
};

}  // namespace render::pcl
