// Masks: named regions of a video image, stored under a type code so that a reader can rebuild
// the right class from an archive item.
#pragma once

#include <cstdint>
#include <tuple>

#include "Q7Foundation/Q7Record.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7Mask : public record::RecordOf<Q7Mask> {
public:
    enum Code : uint8_t {
        RectangleCode = 0,
        Rectangle64Code = 1,
        // A mask whose kind has not been read yet.
        UnreadCode = 255,
    };

    explicit Q7Mask(uint8_t type = UnreadCode) : Type(type) {}
    Q7Mask(const Q7Mask& other) = default;
    Q7Mask& operator=(const Q7Mask& other) = default;
    ~Q7Mask() override;

    Q7Object* clone() const override;
    // Slot 15: clears the region; the type and the name stay.
    virtual void reset();

    // A new mask of the class that the object item at key names by its type code, read from
    // that item; null when the item is absent, names no known class or cannot be read. The
    // caller owns the result.
    static Q7Mask* unarchiveMask(Q7Archive& archive, uint8_t key);

    uint8_t Type;
    Q7String Name;

    static constexpr auto fields = std::tuple{
        record::field(&Q7Mask::Type, 200, u"Type"),
        record::field(&Q7Mask::Name, 5, u"Name"),
    };
};

// A rectangle mask: 32-bit values (type 0) or 64-bit ones with a signed position (type 1).
template <typename Position, typename Size, uint8_t TypeCode>
class Q7BasicRectangleMask : public record::RecordOf<Q7BasicRectangleMask<Position, Size, TypeCode>, Q7Mask> {
    using Base = record::RecordOf<Q7BasicRectangleMask, Q7Mask>;

public:
    Q7BasicRectangleMask() : Base(TypeCode) {}
    Q7BasicRectangleMask(const Q7BasicRectangleMask& other) = default;
    Q7BasicRectangleMask& operator=(const Q7BasicRectangleMask& other) = default;
    ~Q7BasicRectangleMask() override = default;

    Q7Object* clone() const override { return new Q7BasicRectangleMask(*this); }
    void reset() override {
        Left = Top = 0;
        Width = Height = 0;
    }

    Position Left = 0;
    Position Top = 0;
    Size Width = 0;
    Size Height = 0;

    static constexpr auto fields = std::tuple{
        record::field(&Q7BasicRectangleMask::Left, 1, u"Left"),
        record::field(&Q7BasicRectangleMask::Top, 2, u"Top"),
        record::field(&Q7BasicRectangleMask::Width, 3, u"Width"),
        record::field(&Q7BasicRectangleMask::Height, 4, u"Height"),
    };
};

using Q7RectangleMask = Q7BasicRectangleMask<uint32_t, uint32_t, Q7Mask::RectangleCode>;
using Q7RectangleMask64 = Q7BasicRectangleMask<int64_t, uint64_t, Q7Mask::Rectangle64Code>;

}  // namespace Morv
