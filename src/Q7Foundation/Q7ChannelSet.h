// Channel sets, spots and scopes: small values that audit-log and configuration records carry.
#pragma once

#include <cstdint>
#include <list>
#include <tuple>

#include "Q7Foundation/Q7Record.h"
#include "Q7Foundation/Q7Time.h"

namespace Morv {

// A set of channel numbers kept as a sorted list of 32-channel bit blocks, so that a handful
// of channels spread over a large range costs a few blocks.
class Q7ChannelSet : public Q7Object {
public:
    struct Block {
        // A multiple of 32.
        int32_t base;
        // Bit i set: channel base + i is in the set.
        uint32_t mask;
    };
    using Blocks = std::list<Block>;

    // Walks the channels in ascending order.
    class Iterator {
    public:
        // The end iterator of the set.
        explicit Iterator(const Q7ChannelSet& set) : m_set(&set), m_block(set.m_blocks.end()) {}

        // Onto the lowest channel, or the end for an empty set.
        void first();
        // Onto the following channel, or the end.
        void next();

        int32_t operator*() const { return m_channel; }
        Iterator& operator++() {
            next();
            return *this;
        }
        bool operator==(const Iterator& other) const {
            return m_set == other.m_set && m_block == other.m_block && m_bit == other.m_bit;
        }

    private:
        const Q7ChannelSet* m_set;
        Blocks::const_iterator m_block;
        // -1 before the first bit of a block and at the end.
        int32_t m_bit = -1;
        int32_t m_channel = 0;
    };

    Q7ChannelSet() = default;
    Q7ChannelSet(const Q7ChannelSet& other) = default;
    Q7ChannelSet& operator=(const Q7ChannelSet& other) = default;
    ~Q7ChannelSet() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    // "{1, 2, 5}"; "{}" when empty.
    Q7String toString() const override;

    void insert(int32_t channel);
    // Every channel of an array, 16-bit or 32-bit.
    void insertRange(const uint16_t* channels, uint32_t count);
    void insertRange(const int32_t* channels, uint32_t count);
    // The number of channels.
    uint32_t count() const;
    void clear();

    Iterator begin() const;
    Iterator end() const { return Iterator(*this); }

    const Blocks& blocks() const { return m_blocks; }
    uint32_t blockCount() const { return m_blockCount; }

    // The largest multiple of 32 not above the channel.
    static int32_t baseOf(int32_t channel);

    // Same channels, whatever empty blocks either holds.
    bool operator==(const Q7ChannelSet& other) const;

private:
    Blocks m_blocks;
    uint32_t m_blockCount = 0;
};

// One point in time with an identifier and a value.
class Q7Spot : public Q7Object {
public:
    // The id that means none.
    static constexpr uint32_t noId = 0xFFFFFFFFu;

    Q7Spot();
    Q7Spot(const Q7Spot& other) = default;
    Q7Spot& operator=(const Q7Spot& other) = default;
    ~Q7Spot() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    // "(id) time value".
    Q7String toString() const override;

    // An id and a valid time.
    bool isValid() const;
    // No id and the invalid time; the value stays.
    void reset();

    bool operator==(const Q7Spot& other) const { return record::equalFields(*this, other, fields); }

    uint32_t id = noId;
    Q7Time time;
    uint32_t value = 0;

    static constexpr auto fields = std::tuple{
        record::field(&Q7Spot::id, 1, u""),
        record::field(&Q7Spot::time, 2, u""),
        record::field(&Q7Spot::value, 3, u""),
    };
};

// A span between two spots.
class Q7Scope : public Q7Object {
public:
    Q7Scope() = default;
    Q7Scope(const Q7Scope& other) = default;
    Q7Scope& operator=(const Q7Scope& other) = default;
    ~Q7Scope() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    // The two spots' texts joined by " ~ ".
    Q7String toString() const override;

    void reset();

    bool operator==(const Q7Scope& other) const { return record::equalFields(*this, other, fields); }

    Q7Spot begin;
    Q7Spot end;

    static constexpr auto fields = std::tuple{
        record::field(&Q7Scope::begin, 1, u""),
        record::field(&Q7Scope::end, 2, u""),
    };
};

}  // namespace Morv
