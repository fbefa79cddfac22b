/*
 * Both clones copy every field through the defaulted copy constructor, and the caller gets a new
 * heap object.
 */
#include "admin/ServiceOsdWatermark.h"

namespace Morv {

DulvOsdWatermark::~DulvOsdWatermark() = default;

Q7Object* DulvOsdWatermark::clone() const {
    return new DulvOsdWatermark(*this);
}

bool DulvOsdWatermark::equals(const DulvOsdWatermark& other) const {
    // Written out by hand, so a field added to the class must be added here too.
    return kind == other.kind && integer2 == other.integer2 && real2 == other.real2 && real1 == other.real1 &&
           option == other.option && integer1 == other.integer1 && colour2 == other.colour2 &&
           colour1 == other.colour1 && text == other.text;
}

ServiceOsdWatermark::~ServiceOsdWatermark() = default;

Q7Object* ServiceOsdWatermark::clone() const {
    return new ServiceOsdWatermark(*this);
}

}  // namespace Morv
