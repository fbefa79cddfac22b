/*
 * Implements a sorted set of channel numbers and two small records, a spot and a scope made of two
 * spots. Channels enter the set through insert, which keeps the blocks ascending and without
 * duplicates; iteration, comparison, text and both stored forms rely on that order. The set writes
 * its own archive and stream layout, while the records pass their field tables to shared record
 * helpers.
 */
#include "Q7Foundation/Q7ChannelSet.h"

#include <iterator>
#include <vector>

namespace Morv {

// ---- Channel set ----

int32_t Q7ChannelSet::baseOf(int32_t channel) {
    if (channel >= 0) return channel & ~31;
    // Division rounds toward zero, so negative channels need the shift by one: -1 and -32 both
    // give -32, and -33 gives -64.
    return ((channel + 1) / 32) * 32 - 32;
}

Q7ChannelSet::~Q7ChannelSet() = default;

void Q7ChannelSet::insert(int32_t channel) {
    const int32_t base = baseOf(channel);
    // The first block whose range ends above the channel; the end of a block is computed in
    // 64 bits, since the last block's end lies beyond the 32-bit range.
    // Stored sets come in ascending order: a channel at or past the last block is found
    // there without walking the list, so reading n channels does not cost n² steps.
    auto it = m_blocks.begin();
    if (!m_blocks.empty() && m_blocks.back().base <= channel) it = std::prev(m_blocks.end());
    while (it != m_blocks.end() && static_cast<int64_t>(it->base) + 32 <= channel) ++it;
    // The walk stopped where the block belongs, so inserting before it keeps the order. With
    // blocks 0 and 96, channel 70 stops at 96 and block 64 goes in between.
    if (it == m_blocks.end() || it->base != base) {
        it = m_blocks.insert(it, Block{base, 0});
        ++m_blockCount;
    }
    // The difference is 0 to 31 because base is the channel's own block; channel 70 sets bit 6 of
    // block 64. Setting a bit twice changes nothing, so duplicates are harmless.
    it->mask |= 1u << (channel - base);
}

void Q7ChannelSet::insertRange(const uint16_t* channels, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) insert(channels[i]);
}

void Q7ChannelSet::insertRange(const int32_t* channels, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) insert(channels[i]);
}

uint32_t Q7ChannelSet::count() const {
    uint32_t n = 0;
    for (const Block& block : m_blocks) n += static_cast<uint32_t>(__builtin_popcount(block.mask));
    return n;
}

void Q7ChannelSet::clear() {
    m_blocks.clear();
    m_blockCount = 0;
}

void Q7ChannelSet::Iterator::first() {
    m_block = m_set->m_blocks.begin();
    // Starting one before bit 0 lets next() find the first channel with the same search that it
    // uses for later ones.
    m_bit = -1;
    next();
}

void Q7ChannelSet::Iterator::next() {
    while (m_block != m_set->m_blocks.end()) {
        for (int32_t bit = m_bit + 1; bit < 32; ++bit) {
            if (m_block->mask & (1u << bit)) {
                m_bit = bit;
                m_channel = m_block->base + bit;
                return;
            }
        }
        ++m_block;
        // Restarts the search at bit 0 of the next block. After the last block it leaves the same
        // state as end(), which the comparison with end() needs.
        m_bit = -1;
    }
}

Q7ChannelSet::Iterator Q7ChannelSet::begin() const {
    Iterator it(*this);
    it.first();
    return it;
}

bool Q7ChannelSet::operator==(const Q7ChannelSet& other) const {
    Iterator a = begin(), b = other.begin();
    const Iterator aEnd = end(), bEnd = other.end();
    for (; !(a == aEnd) && !(b == bEnd); ++a, ++b)
        if (*a != *b) return false;
    // Both walks must finish together: {1, 2} and {1, 2, 5} agree on every compared pair but are
    // not equal.
    return a == aEnd && b == bEnd;
}

void Q7ChannelSet::archive(Q7Archive& archive) const {
    std::vector<uint16_t> narrow;
    std::vector<int32_t> wide;
    for (Iterator it = begin(); !(it == end()); ++it) {
        // The cast keeps only the low 16 bits, so channel 70000 becomes 4464 here; the 32-bit
        // array holds the full number.
        narrow.push_back(static_cast<uint16_t>(*it));
        wide.push_back(*it);
    }
    // An empty set stores no item, and unarchive turns the absence of both arrays back into an
    // empty set.
    if (wide.empty()) return;
    const uint32_t n = static_cast<uint32_t>(wide.size());
    archive.writeArray<uint16_t>(1, narrow.data(), n, u"Uint16Channels");
    archive.writeArray<int32_t>(2, wide.data(), n, u"Int32Channels");
}

namespace {

// The stored channels of one array item; readArrayCount bounds the count by the stream.
template <typename T>
void readChannels(Q7Archive& archive, uint8_t key, const char16_t* name, Q7ChannelSet& set) {
    std::vector<T> channels(archive.readArrayCount(key, name));
    if (channels.empty()) return;
    archive.readArray<T>(key, channels.data(), name);
    set.insertRange(channels.data(), static_cast<uint32_t>(channels.size()));
}

}  // namespace

void Q7ChannelSet::unarchive(Q7Archive& archive) {
    clear();
    // The 32-bit array comes first because it holds the channels unshortened. The 16-bit one is
    // read only when the other is absent; reading both could add shortened numbers as extra
    // channels.
    if (archive.itemInfo(2)) readChannels<int32_t>(archive, 2, u"Int32Channels", *this);
    else if (archive.itemInfo(1)) readChannels<uint16_t>(archive, 1, u"Uint16Channels", *this);
}

void Q7ChannelSet::write(Q7Stream& stream) const {
    const uint32_t n = count();
    // The count goes first because read() uses it to know how many channels follow.
    stream.writeInt32(static_cast<int32_t>(n));
    for (Iterator it = begin(); !(it == end()); ++it) stream.writeInt32(*it);
}

void Q7ChannelSet::read(Q7Stream& stream) {
    clear();
    // Channels are read one by one, so a count beyond the data ends at the stream's end
    // without anything allocated for it.
    const uint32_t n = static_cast<uint32_t>(stream.readInt32());
    for (uint32_t i = 0; i < n; ++i) insert(stream.readInt32());
}

Q7String Q7ChannelSet::toString() const {
    Q7String text(u"{");
    bool firstChannel = true;
    for (Iterator it = begin(); !(it == end()); ++it) {
        if (!firstChannel) text.append(u", ");
        text.appendFormat(u"%d", *it);
        firstChannel = false;
    }
    text.append(u"}");
    return text;
}

// ---- Spot ----

Q7Spot::Q7Spot() : time(Q7Time::fromPacked(Q7Time::invalidValue, Q7Time::invalidAddedValue)) {}

Q7Spot::~Q7Spot() = default;

// The archive and stream methods share one field table with operator==, so a member added to the
// table takes part in all of them.
void Q7Spot::archive(Q7Archive& archive) const { record::archiveFields(archive, *this, fields); }

void Q7Spot::unarchive(Q7Archive& archive) { record::unarchiveFields(archive, *this, fields); }

void Q7Spot::write(Q7Stream& stream) const { record::writeFields(stream, *this, fields); }

void Q7Spot::read(Q7Stream& stream) { record::readFields(stream, *this, fields); }

Q7String Q7Spot::toString() const { return withFormat(u"(%u) %@ %u", id, &time, value); }

// Both parts are required: an id with an invalid time does not make a valid spot.
bool Q7Spot::isValid() const { return id != noId && time.isValid(); }

void Q7Spot::reset() {
    id = noId;
    time.setInvalid();
}

// ---- Scope ----

Q7Scope::~Q7Scope() = default;

void Q7Scope::archive(Q7Archive& archive) const { record::archiveFields(archive, *this, fields); }

void Q7Scope::unarchive(Q7Archive& archive) { record::unarchiveFields(archive, *this, fields); }

void Q7Scope::write(Q7Stream& stream) const { record::writeFields(stream, *this, fields); }

void Q7Scope::read(Q7Stream& stream) { record::readFields(stream, *this, fields); }

Q7String Q7Scope::toString() const { return withFormat(u"%@ ~ %@", &begin, &end); }

// Each spot keeps its value, so a reset scope can still differ from a newly made one under
// operator==.
void Q7Scope::reset() {
    begin.reset();
    end.reset();
}

}  // namespace Morv
