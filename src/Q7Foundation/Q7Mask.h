// Masks: named regions of a video image, stored under a type code so that a reader can rebuild
// the right class from an archive item.
#pragma once

#include <cstdint>
#include <tuple>

#include "Q7Foundation/Q7Record.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7Mask : public Q7Object {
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
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    // Slot 15: clears the region; the type and the name stay.
    virtual void reset();

    // A new mask of the class that the object item at key names by its type code, read from
    // that item; null when the item is absent, names no known class or cannot be read. The
    // caller owns the result.
    static Q7Mask* unarchiveMask(Q7Archive& archive, uint8_t key);

    bool operator==(const Q7Mask& other) const { return record::equalFields(*this, other, fields); }

    uint8_t Type;
    Q7String Name;

    static constexpr auto fields = std::tuple{
        record::field(&Q7Mask::Type, 200, u"Type"),
        record::field(&Q7Mask::Name, 5, u"Name"),
    };
};

class Q7RectangleMask : public Q7Mask {
public:
    Q7RectangleMask() : Q7Mask(RectangleCode) {}
    Q7RectangleMask(const Q7RectangleMask& other) = default;
    Q7RectangleMask& operator=(const Q7RectangleMask& other) = default;
    ~Q7RectangleMask() override;

    Q7Object* clone() const override;
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    void reset() override;

    bool operator==(const Q7RectangleMask& other) const {
        return Q7Mask::operator==(other) && record::equalFields(*this, other, fields);
    }

    uint32_t Left = 0;
    uint32_t Top = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;

    static constexpr auto fields = std::tuple{
        record::field(&Q7RectangleMask::Left, 1, u"Left"),
        record::field(&Q7RectangleMask::Top, 2, u"Top"),
        record::field(&Q7RectangleMask::Width, 3, u"Width"),
        record::field(&Q7RectangleMask::Height, 4, u"Height"),
    };
};

class Q7RectangleMask64 : public Q7Mask {
public:
    Q7RectangleMask64() : Q7Mask(Rectangle64Code) {}
    Q7RectangleMask64(const Q7RectangleMask64& other) = default;
    Q7RectangleMask64& operator=(const Q7RectangleMask64& other) = default;
    ~Q7RectangleMask64() override;

    Q7Object* clone() const override;
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    void reset() override;

    bool operator==(const Q7RectangleMask64& other) const {
        return Q7Mask::operator==(other) && record::equalFields(*this, other, fields);
    }

    int64_t Left = 0;
    int64_t Top = 0;
    uint64_t Width = 0;
    uint64_t Height = 0;

    static constexpr auto fields = std::tuple{
        record::field(&Q7RectangleMask64::Left, 1, u"Left"),
        record::field(&Q7RectangleMask64::Top, 2, u"Top"),
        record::field(&Q7RectangleMask64::Width, 3, u"Width"),
        record::field(&Q7RectangleMask64::Height, 4, u"Height"),
    };
};

}  // namespace Morv
