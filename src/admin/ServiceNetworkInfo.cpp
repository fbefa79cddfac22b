/*
 * Stores, reads, compares and prints a service's network record and its address items. Most fields
 * pass through the field tables of the classes; the code here adds what differs, such as the
 * shortened port list in the archive. Both ways of reading a record end in the same renumbering of
 * item kinds when its version is the older one.
 */
#include "admin/ServiceNetworkInfo.h"
#include "Quarnel/SecretMemory.h"

#include <algorithm>

namespace Morv {

namespace {

constexpr uint8_t portsKey = 4;

using Item = ServiceNetworkInfo::NetworkInfoItem;

// The first pair that differs decides, by lesser; equal ranges are not less.
template <typename T>
bool lessRange(const T* a, const T* b, size_t n) {
    return std::lexicographical_compare(a, a + n, b, b + n);
}

}  // namespace

const ServiceNetworkInfo defaultServiceNetworkInfo;

// ---- Items ----

Item::~NetworkInfoItem() = default;

void Item::archive(Q7Archive& archive) const {
    // Key 4 is left out of the table's pass because the next call writes it, with 11 of the 13
    // ports.
    record::archiveFieldsWhere(archive, *this, fields, [](uint8_t key) { return key != portsKey; });
    archive.writeArray<uint16_t>(portsKey, ports.data(), archivedPortCount, u"");
}

void Item::unarchive(Q7Archive& archive) {
    // At most six MAC bytes and eleven ports are taken; the last two ports keep their values.
    record::unarchiveFieldsWhere(archive, *this, fields, [](uint8_t key) { return key != portsKey; });
    record::readArrayPrefix(archive, portsKey, ports.data(), archivedPortCount, u"");
}

void Item::write(Q7Stream& stream) const {
    record::writeFields(stream, *this, fields);
}

void Item::read(Q7Stream& stream) {
    record::readFields(stream, *this, fields);
}

Q7String Item::toString() const {
    Q7String text;
    // With ports[2] = 0 and ports[0] = 80 the text shows 80; once ports[2] is 8080 it shows 8080.
    const uint32_t port = ports[2] != 0 ? ports[2] : ports[0];
    text.format(u"%@:%u(%d)", &address, port, kind);
    return text;
}

bool Item::equals(const NetworkInfoItem& other) const {
    // The last two ports do not count here or in less, so both agree on which items are equal.
    return kind == other.kind && address == other.address && macAddress == other.macAddress &&
           std::equal(ports.begin(), ports.begin() + archivedPortCount, other.ports.begin());
}

bool Item::less(const NetworkInfoItem& other) const {
    if (kind != other.kind) return kind < other.kind;
    if (address != other.address) return address < other.address;
    if (macAddress != other.macAddress) return lessRange(macAddress.data(), other.macAddress.data(), 6);
    return lessRange(ports.data(), other.ports.data(), archivedPortCount);
}

// ---- The record ----

ServiceNetworkInfo::~ServiceNetworkInfo() {
    // Runs before the members' own destructors, while the password texts are still held.
    cleanse(text2);
    cleanse(text3);
}

void ServiceNetworkInfo::unarchive(Q7Archive& archive) {
    RecordOf::unarchive(archive);
    // Must follow the base call, which fills the version and the items tested here.
    if (version.value == olderKindsVersion) renumberOlderKinds();
}

void ServiceNetworkInfo::read(Q7Stream& stream) {
    RecordOf::read(stream);
    if (version.value == olderKindsVersion) renumberOlderKinds();
}

// Meant for one pass over freshly read items: an older 7 becomes 3, but a second pass would turn
// that 3 into 0.
void ServiceNetworkInfo::renumberOlderKinds() {
    for (Item& item : items) {
        switch (item.kind) {
        case 1:
        case 2:
            break;
        case 7:
            item.kind = 3;
            break;
        default:
            item.kind = 0;
            break;
        }
    }
}

Q7String ServiceNetworkInfo::toString() const {
    Q7String text;
    text.format(u"[namvo:%@]", &nameServiceAddress);
    for (const Item& item : items) text.appendFormat(u"[%@]", &item);
    return text;
}

bool ServiceNetworkInfo::less(const ServiceNetworkInfo& other) const {
    if (version.value != other.version.value) return version.value < other.version.value;
    if (text2 != other.text2) return text2 < other.text2;
    if (text3 != other.text3) return text3 < other.text3;
    // A shorter list sorts first whatever it holds; equal sizes also keep the index below within
    // both lists.
    if (items.size() != other.items.size()) return items.size() < other.items.size();
    // Equal items are skipped, and the first unequal pair settles the order.
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].equals(other.items[i])) return items[i].less(other.items[i]);
    if (nameServiceAddress != other.nameServiceAddress) return nameServiceAddress < other.nameServiceAddress;
    if (nameServicePort != other.nameServicePort) return nameServicePort < other.nameServicePort;
    if (value7 != other.value7) return value7 < other.value7;
    return lessLoginElements(loginElement, other.loginElement);
}

}  // namespace Morv
