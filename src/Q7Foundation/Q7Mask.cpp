// Masks in archives and streams, and their rebuilding by type code.
#include "Q7Foundation/Q7Mask.h"

#include <memory>

namespace Morv {

Q7Mask::~Q7Mask() = default;

Q7Object* Q7Mask::clone() const { return new Q7Mask(*this); }

void Q7Mask::archive(Q7Archive& archive) const { record::archiveFields(archive, *this, fields); }

void Q7Mask::unarchive(Q7Archive& archive) { record::unarchiveFields(archive, *this, fields); }

void Q7Mask::write(Q7Stream& stream) const { record::writeFields(stream, *this, fields); }

void Q7Mask::read(Q7Stream& stream) { record::readFields(stream, *this, fields); }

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
        while (archive.path().size() > depth) {
            const size_t before = archive.path().size();
            archive.pathOut();
            if (archive.path().size() == before) break;
        }
        return nullptr;
    }
}

Q7RectangleMask::~Q7RectangleMask() = default;

Q7Object* Q7RectangleMask::clone() const { return new Q7RectangleMask(*this); }

void Q7RectangleMask::archive(Q7Archive& archive) const {
    Q7Mask::archive(archive);
    record::archiveFields(archive, *this, fields);
}

void Q7RectangleMask::unarchive(Q7Archive& archive) {
    Q7Mask::unarchive(archive);
    record::unarchiveFields(archive, *this, fields);
}

void Q7RectangleMask::write(Q7Stream& stream) const {
    Q7Mask::write(stream);
    record::writeFields(stream, *this, fields);
}

void Q7RectangleMask::read(Q7Stream& stream) {
    Q7Mask::read(stream);
    record::readFields(stream, *this, fields);
}

void Q7RectangleMask::reset() { Left = Top = Width = Height = 0; }

Q7RectangleMask64::~Q7RectangleMask64() = default;

Q7Object* Q7RectangleMask64::clone() const { return new Q7RectangleMask64(*this); }

void Q7RectangleMask64::archive(Q7Archive& archive) const {
    Q7Mask::archive(archive);
    record::archiveFields(archive, *this, fields);
}

void Q7RectangleMask64::unarchive(Q7Archive& archive) {
    Q7Mask::unarchive(archive);
    record::unarchiveFields(archive, *this, fields);
}

void Q7RectangleMask64::write(Q7Stream& stream) const {
    Q7Mask::write(stream);
    record::writeFields(stream, *this, fields);
}

void Q7RectangleMask64::read(Q7Stream& stream) {
    Q7Mask::read(stream);
    record::readFields(stream, *this, fields);
}

void Q7RectangleMask64::reset() {
    Left = Top = 0;
    Width = Height = 0;
}

}  // namespace Morv
