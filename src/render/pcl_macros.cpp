#include "render/pcl_macros.h"

#include <utility>

namespace render::pcl {
namespace {

// Whether a macro body is made of raster graphics commands only.
bool raster_only(const std::vector<uint8_t>& body) {
    for (std::size_t i = 0; i < body.size();) {
        if (body[i] != 27) return false;
        Command c;
        i = read_command(body, i, c);
        if (!c.well_formed || c.parameterized != '*' ||
            (c.group != 't' && c.group != 'r' && c.group != 'b'))
            return false;
    }
    return true;
}

}  // namespace

void Macros::reset() {
    id_ = 0;
    drop_macros([](const Macro& m) { return !m.permanent; });
}

Macro* Macros::selected() {
    auto m = macros_.find(id_);
    return m == macros_.end() ? nullptr : &m->second;
}

void Macros::start_definition() {
    defining_ = true;
    definition_.clear();
}

bool Macros::ends_definition(const Command& c) {
    if (c.parameterized != '&' || c.group != 'f') return false;
    for (const Param& p : c.params)
        if (p.letter == 'x' && p.value.whole() == 1) return true;
    return false;
}

void Macros::add_to_definition(std::span<const uint8_t> bytes) {
    if (!budget_.charge_image(bytes.size())) return;
    definition_.insert(definition_.end(), bytes.begin(), bytes.end());
}

void Macros::finish_definition() {
    defining_ = false;
    Macro m;
    m.body = std::make_shared<const std::vector<uint8_t>>(std::move(definition_));
    m.picture = raster_only(*m.body);
    m.charge = m.body->size();
    definition_.clear();
    if (auto old = macros_.find(id_); old != macros_.end())
        budget_.release_image(old->second.charge);
    macros_[id_] = std::move(m);
}

bool Macros::control(int n) {
    switch (n) {
        case 6: drop_macros([](const Macro&) { return true; }); return true;
        case 7: drop_macros([](const Macro& m) { return !m.permanent; }); return true;
        case 8:
            if (auto m = macros_.find(id_); m != macros_.end()) {
                budget_.release_image(m->second.charge);
                macros_.erase(m);
            }
            return true;
        case 9:
        case 10:
            if (auto m = macros_.find(id_); m != macros_.end()) m->second.permanent = n == 10;
            return true;
        default: return false;
    }
}

// Macros let go give back what they were charged to the images held.
template <class Which>
void Macros::drop_macros(Which which) {
    for (auto entry = macros_.begin(); entry != macros_.end();) {
        if (!which(entry->second)) {
            ++entry;
            continue;
        }
        budget_.release_image(entry->second.charge);
        entry = macros_.erase(entry);
    }
}

}  // namespace render::pcl
