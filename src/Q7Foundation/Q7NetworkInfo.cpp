/*
 * Stores and restores a connection record in two forms: an archive of keyed items and a flat
 * stream whose fields follow one fixed order. The field rows are bundled into tuples, which
 * archive, write, read and operator== walk in the same sequence, with the lists handled by hand
 * between them. Only unarchive branches on a stored format version, filling what older archives
 * lack from values already read. Both writers flatten the Uri groups into one list plus start
 * indexes, and both readers cut that list up again as their last step. The port and protocol rules
 * run in both readers, after the fields they depend on.
 */
#include "Q7Foundation/Q7NetworkInfo.h"

#include <algorithm>

namespace Morv {

namespace {

using Info = Q7NetworkInfo;

// The stored fields: key, item name and type of each. Both forms begin with the version and
// the next eleven; the lists and the Uri groups are written by code, since their reading
// depends on the stored version.
constexpr auto versionRow = record::field(&Info::version, 1, u"Version");
constexpr auto addressTypeRow = record::field(&Info::AddressType, 2, u"AddressType");
constexpr auto addressRow = record::field(&Info::Address, 3, u"Address");
constexpr auto userIdRow = record::field(&Info::UserId, 4, u"UserId");
constexpr auto passwordRow = record::field(&Info::Password, 5, u"Password");
constexpr auto extraServerAddressRow = record::field(&Info::ExtraServerAddress, 6, u"ExtraServerAddress");
constexpr auto macAddressRow = record::field(&Info::MacAddress, 7, u"MacAddress");
constexpr auto portRow = record::field(&Info::Port, 8, u"Port");
constexpr auto commandProtocolRow = record::field(&Info::CommandProtocolType, 9, u"CommandProtocolType");
constexpr auto streamingProtocolRow =
    record::field(&Info::MediaStreamingProtocolType, 10, u"MediaStreamingProtocolType");
constexpr auto profileTokenRow = record::field(&Info::ProfileToken, 11, u"ProfileToken");
constexpr auto rtrpUriRow = record::field(&Info::RtrpUri, 12, u"RtrpUri");
// The keys without a row belong to items that archive and unarchive handle by hand. They share one
// number space with the rows, so a new field needs a key that neither uses.
constexpr uint8_t servicePathKey = 13;
constexpr auto recordProtocolRow = record::field(&Info::MediaRecordProtocolType, 14, u"MediaRecordProtocolType");
constexpr auto searchProtocolRow = record::field(&Info::MediaSearchProtocolType, 15, u"MediaSearchProtocolType");
constexpr uint8_t extraServicePathKey = 16;
constexpr auto resolvedAddressRow = record::field(&Info::ResolvedAddress, 17, u"ResolvedAddress");
constexpr auto httpRtspUriRow = record::field(&Info::HttpRtspUri, 18, u"HttpRtspUri");
constexpr uint8_t uriKey = 19;
constexpr auto uriIndexRow = record::field(&Info::UriIndex, 20, u"UriIndex");
constexpr auto encryptionTypeRow = record::field(&Info::EncryptionType, 21, u"EncryptionType");
constexpr auto resolveAddressTypeRow = record::field(&Info::ResolveAddressType, 22, u"ResolveAddressType");
constexpr uint8_t separatorKey = 23;
constexpr auto onvifAuthTypeRow = record::field(&Info::OnvifAuthType, 24, u"OnvifAuthType");
constexpr auto controlCenterRow = record::field(&Info::IsControlCenterId, 25, u"IsControlCenterId");
constexpr auto protoTlsTypeRow = record::field(&Info::MorvProtoTlsType, 26, u"MorvProtoTlsType");

// The order here is the stream layout, so moving or inserting a row changes what write produces
// and read expects. unarchive doesn't use this tuple but names its rows itself, so a row added
// here must be added there too.
constexpr auto head = std::tuple{addressTypeRow, addressRow,         userIdRow,           passwordRow,
                                 extraServerAddressRow, macAddressRow, portRow,         commandProtocolRow,
                                 streamingProtocolRow,  profileTokenRow, rtrpUriRow};
// The remaining rows are split into four tuples because hand-written lists or rules come between
// them in the stored order.
constexpr auto recordAndSearch = std::tuple{recordProtocolRow, searchProtocolRow};
constexpr auto addresses = std::tuple{resolvedAddressRow, httpRtspUriRow};
constexpr auto indexAndEncryption = std::tuple{uriIndexRow, encryptionTypeRow, resolveAddressTypeRow};
constexpr auto security = std::tuple{onvifAuthTypeRow, controlCenterRow, protoTlsTypeRow};

constexpr uint32_t servicePathCount = 4;

// Versions of the stored form at which fields were added.
constexpr uint32_t firstVersion = 256;      // AddressType codes of its own
// Tested with >= for the two protocols but with > for the extra service paths: an archive of
// version 513 has the protocols read and the extra paths left alone.
constexpr uint32_t recordVersion = 513;     // recording and search protocols
constexpr uint32_t uriListVersion = 769;    // above it: the Uri list
constexpr uint32_t uriIndexVersion = 771;   // the Uri index

// The smallest stream forms, which bound what a stored count can claim.
constexpr uint32_t stringStreamSize = 2;
// A Uri is three strings in the stream, so it takes at least 3 * 2 = 6 bytes.
constexpr uint32_t uriStreamSize = 3 * stringStreamSize;
const char16_t* const streamListWhere = u"Q7Stream::readObjects";

// Writes no count; the caller must have written it just before, as read takes the count first.
void writeStrings(Q7Stream& stream, const std::vector<Q7String>& strings) {
    for (const Q7String& text : strings) text.write(stream);
}

}  // namespace

// ---- Version and Uri ----

Q7NetworkInfo::Version::~Version() = default;

Q7NetworkInfo::Uri::~Uri() = default;

// ---- The record ----

Q7NetworkInfo::Q7NetworkInfo() : OnvifServicePath(servicePathCount), OnvifExtraServicePath(servicePathCount) {}

Q7NetworkInfo::~Q7NetworkInfo() = default;

// The right-hand side is copied into a temporary and then moved in, which selects the move
// assignment and so doesn't recurse. That move also overwrites the version, hence the saved one is
// put back: a record at 772 assigned from one at 513 gets its fields and stays at 772.
Q7NetworkInfo& Q7NetworkInfo::operator=(const Q7NetworkInfo& other) {
    if (this == &other) return *this;
    const Version own = version;
    *this = Q7NetworkInfo(other);
    version = own;
    return *this;
}

// Goes through the copy constructor, so unlike an assigned record the clone carries the source's
// version. The caller owns the new object.
Q7Object* Q7NetworkInfo::clone() const { return new Q7NetworkInfo(*this); }

// As assignment keeps the target's version, a record assigned from another still compares unequal
// to it when their versions differ.
bool Q7NetworkInfo::operator==(const Q7NetworkInfo& other) const {
    return version == other.version && record::equalFields(*this, other, head) &&
           record::equalFields(*this, other, recordAndSearch) &&
           record::equalFields(*this, other, addresses) && record::equalFields(*this, other, indexAndEncryption) &&
           record::equalFields(*this, other, security) && OnvifServicePath == other.OnvifServicePath &&
           OnvifExtraServicePath == other.OnvifExtraServicePath && UriGroups == other.UriGroups;
}

// Groups of 2, 3 and 1 Uris give a list of six and the separators 0, 2, 5. The first separator is
// 0 because the callers pass empty vectors. An empty group repeats the start of the next one, and
// appendGroups drops it.
void Q7NetworkInfo::flatten(std::vector<Uri>& uris, std::vector<uint8_t>& separators) const {
    for (const UriGroup& group : UriGroups) {
        // One byte per group: beyond 255 Uris in all the start indexes wrap.
        separators.push_back(static_cast<uint8_t>(uris.size() % 256));
        uris.insert(uris.end(), group.begin(), group.end());
    }
}

// Each separator closes the range opened by the one before it. With six Uris and separators 0, 2,
// 5 the ranges are 0 to 2, 2 to 5 and, from the final call, 5 to 6.
void Q7NetworkInfo::appendGroups(const std::vector<Uri>& uris, const std::vector<uint8_t>& separators) {
    if (uris.empty()) return;
    const size_t n = uris.size();
    const auto append = [&](size_t from, size_t to) {
        // Damaged separators may point past the list or backwards; such ranges give nothing.
        to = std::min(to, n);
        if (from < to) UriGroups.emplace_back(uris.begin() + static_cast<ptrdiff_t>(from),
                                              uris.begin() + static_cast<ptrdiff_t>(to));
    };
    size_t start = 0;
    // 255 stands for "no separator yet", so the first separator only sets a start and closes
    // nothing.
    uint32_t previous = 255;
    for (const uint8_t separator : separators) {
        if (previous != 255) append(start, separator);
        start = separator;
        previous = separator;
    }
    // The last group has no separator after it, so the end of the list closes it. With no
    // separators at all, start is still 0 and the whole list becomes one group.
    append(start, n);
}

// Must run after the ports are read. A nonzero entry 12 is kept; if entry 6 is 0 as well, entry 12
// stays 0.
void Q7NetworkInfo::applyPortRule() {
    if (Port[12] == 0) Port[12] = Port[6];
}

// With a command protocol of 0, the other three can't stay unset: streaming 2, recording -1,
// search -1 becomes 2, 0, 0. With any other command protocol, -1 included, nothing changes.
void Q7NetworkInfo::applyProtocolRule() {
    if (CommandProtocolType != 0) return;
    for (int32_t* type : {&MediaStreamingProtocolType, &MediaRecordProtocolType, &MediaSearchProtocolType})
        if (*type == -1) *type = 0;
}

void Q7NetworkInfo::archive(Q7Archive& archive) const {
    // The items below are the current form, so the version stored with them is the current
    // one, whatever the record's own says: a record that took an older version from a stream
    // would otherwise store a form its readers take for that older one, and lose fields.
    archive.writeObject(versionRow.key, Version(currentVersion), versionRow.name);
    record::archiveFields(archive, *this, head);
    archive.writeObjects(servicePathKey, OnvifServicePath.data(), static_cast<uint32_t>(OnvifServicePath.size()),
                         u"OnvifServicePath");
    record::archiveFields(archive, *this, recordAndSearch);
    archive.writeObjects(extraServicePathKey, OnvifExtraServicePath.data(),
                         static_cast<uint32_t>(OnvifExtraServicePath.size()), u"OnvifExtraServicePath");
    record::archiveFields(archive, *this, addresses);
    record::archiveFields(archive, *this, indexAndEncryption);
    std::vector<Uri> uris;
    std::vector<uint8_t> separators;
    flatten(uris, separators);
    archive.writeObjects(uriKey, uris.data(), static_cast<uint32_t>(uris.size()), u"Uri");
    // With no groups the item is left out altogether, which is why unarchive asks for its presence
    // before reading it.
    if (!separators.empty())
        archive.writeArray<uint8_t>(separatorKey, separators.data(), static_cast<uint32_t>(separators.size()),
                                    u"UriSeparatorIndex");
    record::archiveFields(archive, *this, security);
}

void Q7NetworkInfo::unarchive(Q7Archive& archive) {
    // The stored version decides how the rest reads; the record keeps its own.
    Version stored;
    // stored starts out as currentVersion, so if this read leaves it untouched, the rest is read
    // as the current form.
    archive.readObject(versionRow.key, stored, versionRow.name);
    const uint32_t v = stored.value;

    // In version 256, types 1 and 2 keep their meaning, 7 becomes 3 and anything else becomes 0.
    // Later versions are taken as stored.
    int32_t addressType = 0;
    if (archive.read<int32_t>(addressTypeRow.key, addressType, addressTypeRow.name)) {
        // The first version numbered address types its own way.
        if (v == firstVersion && addressType != 1 && addressType != 2) addressType = addressType == 7 ? 3 : 0;
        AddressType = addressType;
    }
    // These rows are read apart from the rest of head because the port rule must follow the ports,
    // and the last four rows are read only above version 256.
    record::unarchiveFields(archive, *this, std::tuple{addressRow, userIdRow, passwordRow, extraServerAddressRow,
                                                       macAddressRow});
    if (record::unarchiveField(archive, *this, portRow)) applyPortRule();

    if (v > firstVersion) {
        record::unarchiveFields(archive, *this,
                                std::tuple{commandProtocolRow, streamingProtocolRow, profileTokenRow, rtrpUriRow});
        // Starting from four empty strings keeps the list at exactly four: two stored paths leave
        // the last two empty, and a missing item leaves all four empty.
        std::vector<Q7String> paths(servicePathCount);
        if (archive.itemInfo(servicePathKey)) {
            // Stored paths beyond the four are not kept.
            const uint32_t n = std::min(archive.readArrayCount(servicePathKey), servicePathCount);
            if (n != 0) archive.readObjects(servicePathKey, paths.data(), 0, n, u"OnvifServicePath");
        }
        OnvifServicePath = std::move(paths);
    }
    // Versions from 513 on store both protocols, and up to 256 all four protocol fields are set to
    // 0. In between, the two are derived from the streaming protocol.
    if (v >= recordVersion) {
        record::unarchiveFields(archive, *this, recordAndSearch);
    } else if (v <= firstVersion) {
        CommandProtocolType = MediaStreamingProtocolType = MediaRecordProtocolType = MediaSearchProtocolType = 0;
    } else {
        // A streaming protocol of 2 gives recording 2 and search -1, while 0 gives 0 for both.
        MediaRecordProtocolType = MediaStreamingProtocolType;
        MediaSearchProtocolType = MediaStreamingProtocolType == 0 ? 0 : -1;
    }
    if (v > recordVersion) {
        const uint32_t n = record::readListCount(archive, extraServicePathKey);
        OnvifExtraServicePath.assign(n, Q7String());
        if (n != 0) archive.readVector(extraServicePathKey, OnvifExtraServicePath);
    }
    record::unarchiveField(archive, *this, resolvedAddressRow);
    // Comes after the version cases because it can still change their result: at version 400 with
    // command protocol 0 and streaming protocol 2, the search protocol derived as -1 becomes 0
    // here.
    applyProtocolRule();
    record::unarchiveField(archive, *this, httpRtspUriRow);
    // Relies on RtrpUri having been read above. The stream reader has no such fallback and keeps
    // an empty HttpRtspUri.
    if (HttpRtspUri.isEmpty()) HttpRtspUri = RtrpUri;

    std::vector<Uri> uris;
    // At version 769 or below, uris stays empty, and appendGroups then adds no group whatever the
    // separators hold.
    if (v > uriListVersion && record::readListCount(archive, uriKey) != 0) archive.readVector(uriKey, uris);
    if (v >= uriIndexVersion) {
        // UriIndex is a fixed array of four, so a larger stored count is cut to four; with a
        // smaller one the remaining entries keep their values.
        const uint32_t n = std::min<uint32_t>(archive.readArrayCount(uriIndexRow.key, uriIndexRow.name),
                                              static_cast<uint32_t>(UriIndex.size()));
        if (n != 0) archive.readArray<uint32_t>(uriIndexRow.key, UriIndex.data(), 0, n, uriIndexRow.name);
    } else {
        // Older archives get the indexes 0 and 1; entries 2 and 3 are left as they were.
        UriIndex[0] = 0;
        UriIndex[1] = 1;
    }
    record::unarchiveFields(archive, *this, std::tuple{encryptionTypeRow, resolveAddressTypeRow});
    std::vector<uint8_t> separators;
    if (archive.itemInfo(separatorKey)) {
        separators.resize(archive.readArrayCount(separatorKey, u"UriSeparatorIndex"));
        if (!separators.empty()) archive.readArray<uint8_t>(separatorKey, separators.data(), u"UriSeparatorIndex");
    }
    record::unarchiveFields(archive, *this, security);
    appendGroups(uris, separators);
}

// The stream has no keys, so every item must go out in exactly the order in which read takes it.
// The version written is the record's own, not currentVersion as in archive.
void Q7NetworkInfo::write(Q7Stream& stream) const {
    record::writeField(stream, *this, versionRow);
    record::writeFields(stream, *this, head);
    // Four paths go out without a count, so a shorter list is padded with empty strings and a
    // longer one is cut.
    for (uint32_t i = 0; i < servicePathCount; ++i)
        (i < OnvifServicePath.size() ? OnvifServicePath[i] : Q7String()).write(stream);
    record::writeFields(stream, *this, recordAndSearch);
    stream.writeInt32(static_cast<int32_t>(OnvifExtraServicePath.size()));
    writeStrings(stream, OnvifExtraServicePath);
    record::writeFields(stream, *this, addresses);
    std::vector<Uri> uris;
    std::vector<uint8_t> separators;
    flatten(uris, separators);
    stream.writeInt32(static_cast<int32_t>(uris.size()));
    for (const Uri& uri : uris) uri.write(stream);
    record::writeFields(stream, *this, indexAndEncryption);
    // The count is written even when it is 0, since a stream reader can't ask whether an item is
    // there.
    stream.writeInt32(static_cast<int32_t>(separators.size()));
    if (!separators.empty()) stream.writeBytes(separators.data(), static_cast<uint32_t>(separators.size()));
    record::writeFields(stream, *this, security);
}

void Q7NetworkInfo::read(Q7Stream& stream) {
    // Replaces the record's own version, which unarchive leaves alone. The value doesn't steer the
    // rest: the same layout is expected whatever it says.
    record::readField(stream, *this, versionRow);
    record::readFields(stream, *this, head);
    applyPortRule();
    // The vector is public and may have another length by now; exactly four strings must be
    // consumed here or all later fields would be read from the wrong place.
    OnvifServicePath.resize(servicePathCount);
    for (Q7String& path : OnvifServicePath) path.read(stream);
    record::readFields(stream, *this, recordAndSearch);
    std::vector<Q7String> extra(record::readStreamCount(stream, stringStreamSize, streamListWhere));
    for (Q7String& path : extra) path.read(stream);
    OnvifExtraServicePath = std::move(extra);
    record::readFields(stream, *this, addresses);
    // Needs all four protocols: command and streaming came with head, recording and search with
    // recordAndSearch.
    applyProtocolRule();
    std::vector<Uri> uris(record::readStreamCount(stream, uriStreamSize, streamListWhere));
    for (Uri& uri : uris) uri.read(stream);
    record::readFields(stream, *this, indexAndEncryption);
    // A separator takes one byte, hence the smallest element size of 1.
    std::vector<uint8_t> separators(record::readStreamCount(stream, 1, streamListWhere));
    if (!separators.empty()) stream.readExactly(separators.data(), static_cast<uint32_t>(separators.size()));
    record::readFields(stream, *this, security);
    // Cutting waits until here because the separators come later in the stream than the Uris they
    // divide.
    appendGroups(uris, separators);
}

}  // namespace Morv
