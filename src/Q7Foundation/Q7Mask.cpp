// Masks in archives and streams, and their rebuilding by type code.
#include "Q7Foundation/Q7Mask.h"

#include <memory>

namespace Morv {

Q7Mask::~Q7Mask() = default;

Q7Object* Q7Mask::clone() const { return new Q7Mask(*this); }

void Q7Mask::reset() {}

Q7Mask* Q7Mask::unarchiveMask(Q7Archive& archive, uint8_t key) {
    const size_t depth = archive.path().size();
    try {
        if (!archive.itemInfo(key)) return nullptr;
        Q7Mask probe(UnreadCode);
        archive.readObject(key, probe);
        std::unique_ptr<Q7Mask> mask;
        switch (probe.Type) {
            case RectangleCode: mask = std::make_unique<Q7RectangleMask>(); break;
            case Rectangle64Code: mask = std::make_unique<Q7RectangleMask64>(); break;
            default: return nullptr;
        }
        archive.readObject(key, *mask);
        return mask.release();
    } catch (...) {
        // A damaged item is no mask, and the caller goes on reading its other members, so
        // the archive is taken back out of the groups the failed read had entered.
        archive.pathOutTo(depth);
        return nullptr;
    }
}

}  // namespace Morv
