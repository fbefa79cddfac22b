#include "Q7Setup/NetworkConfig.h"

namespace Morv {

namespace {

constexpr auto keyAtMost(uint8_t last) {
    return [last](uint8_t key) { return key <= last; };
}
constexpr auto keyAtLeast(uint8_t first) {
    return [first](uint8_t key) { return key >= first; };
}

}  // namespace

// ---- LAN ----

// The IPv4 address goes out twice: as its record and, for readers that predate the record, as
// items of the interface itself.
void NetworkConfig::Lan::NetworkInterface::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, headFields);
    record::archiveFields(archive, Ipv4Address, Lan::Ipv4Address::interfaceFields);
    record::archiveFields(archive, *this, tailFields);
}

// Without "IpVersion" the data predates IPv6, so the IPv6 address and aliases keep what they
// held; without the address record the address comes from the interface's own items.
void NetworkConfig::Lan::NetworkInterface::unarchive(Q7Archive& archive) {
    const record::Presence head = record::unarchiveRows(archive, *this, headFields);
    if (!head[17]) record::unarchiveFields(archive, Ipv4Address, Lan::Ipv4Address::interfaceFields);
    record::unarchiveFieldsWhere(archive, *this, tailFields, [](uint8_t key) { return key >= 5 && key <= 15; });
    if (head[16])
        record::unarchiveFieldsWhere(archive, *this, tailFields, [](uint8_t key) { return key == 18 || key == 19; });
    record::unarchiveFieldsWhere(archive, *this, tailFields, keyAtLeast(20));
}

uint32_t NetworkConfig::Lan::portValue(uint32_t portType) const {
    const auto found = PortMap.find(portType);
    return found == PortMap.end() ? 0 : found->second;
}

void NetworkConfig::Lan::setServicePort(int32_t port) {
    PortMap[servicePortType] = static_cast<uint32_t>(port);
}

// ---- Name registration and remote access ----

void NetworkConfig::CallbackServer::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

// Data that predates the address types gets type 0 for every accepted address.
void NetworkConfig::CallbackServer::unarchive(Q7Archive& archive) {
    if (!record::unarchiveRows(archive, *this, fields)[6]) AddressTypes.resize(AcceptIp.size(), 0);
}

void NetworkConfig::Rtsp::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

// Data without the video group's address predates the multicast groups: they keep their values.
void NetworkConfig::Rtsp::unarchive(Q7Archive& archive) {
    record::unarchiveFieldsWhere(archive, *this, fields, keyAtMost(7));
    if (archive.itemInfo(8)) record::unarchiveFieldsWhere(archive, *this, fields, keyAtLeast(8));
}

// The first paired address also goes out alone, for readers that know only one.
void NetworkConfig::KoreLink::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, headFields);
    record::archiveFields(archive, *this, pairedFields);
    if (!PairedMacSet.empty()) archive.writeObject(3, *PairedMacSet.begin(), u"PairedMac");
    record::archiveFields(archive, *this, tailFields);
}

void NetworkConfig::KoreLink::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, headFields);
    PairedMacSet.clear();
    if (!record::unarchiveRows(archive, *this, pairedFields)[4]) {
        Q7String paired;
        if (archive.readObject(3, paired, u"PairedMac")) PairedMacSet.insert(paired);
    }
    record::unarchiveFields(archive, *this, tailFields);
}

// ---- Mail and upload ----

// Item 3 is the older TLS flag, written for readers that do not know the connection type.
void NetworkConfig::Mail::archive(Q7Archive& archive) const {
    record::archiveFieldsWhere(archive, *this, fields, keyAtMost(2));
    archive.write<bool>(3, EncryptedConnectionType == 1, u"UseSmtpTls");
    record::archiveFieldsWhere(archive, *this, fields, keyAtLeast(4));
}

void NetworkConfig::Mail::unarchive(Q7Archive& archive) {
    record::unarchiveFieldsWhere(archive, *this, fields, keyAtMost(2));
    bool useTls = false;
    archive.read<bool>(3, useTls, u"UseSmtpTls");
    record::unarchiveFieldsWhere(archive, *this, fields, keyAtLeast(4));
    if (!archive.itemInfo(10)) EncryptedConnectionType = useTls ? 1 : 0;
}

// Items 1 to 9 hold the first channel for readers that predate the channel list; a record
// without channels writes a new channel's values there.
void NetworkConfig::Ftp::archive(Q7Archive& archive) const {
    const VideoChannel none;
    record::archiveFields(archive, VideoChannels.empty() ? none : VideoChannels.front(), VideoChannel::fields);
    record::archiveFields(archive, *this, fields);
}

void NetworkConfig::Ftp::unarchive(Q7Archive& archive) {
    VideoChannels.clear();
    if (record::unarchiveRows(archive, *this, fields)[11]) return;
    VideoChannels.resize(1);
    record::unarchiveFields(archive, VideoChannels.front(), VideoChannel::fields);
}

// ---- The category ----

const std::array<setup::SubRecord<NetworkConfig>, 25> NetworkConfig::subRecords{{
    {1, u"Common", [](NetworkConfig& r) -> Q7Object& { return r.common; }},
    {2, u"Lan", [](NetworkConfig& r) -> Q7Object& { return r.lan; }},
    {3, u"Modem", [](NetworkConfig& r) -> Q7Object& { return r.modem; }},
    {4, u"Namvo", [](NetworkConfig& r) -> Q7Object& { return r.namvo; }},
    {5, u"Pelvane", [](NetworkConfig& r) -> Q7Object& { return r.pelvane; }},
    {6, u"CallbackServer", [](NetworkConfig& r) -> Q7Object& { return r.callbackServer; }},
    {7, u"Ddns", [](NetworkConfig& r) -> Q7Object& { return r.ddns; }},
    {8, u"Dashboard", [](NetworkConfig& r) -> Q7Object& { return r.dashboard; }},
    {9, u"Rtsp", [](NetworkConfig& r) -> Q7Object& { return r.rtsp; }},
    {10, u"IpFiltering", [](NetworkConfig& r) -> Q7Object& { return r.ipFiltering; }},
    {12, u"Ieee8021x", [](NetworkConfig& r) -> Q7Object& { return r.ieee8021x; }},
    {14, u"Mail", [](NetworkConfig& r) -> Q7Object& { return r.mail; }},
    {13, u"UpgradeServer", [](NetworkConfig& r) -> Q7Object& { return r.upgradeServer; }},
    {15, u"Ftp", [](NetworkConfig& r) -> Q7Object& { return r.ftp; }},
    {16, u"MasterSlave", [](NetworkConfig& r) -> Q7Object& { return r.masterSlave; }},
    {17, u"Sns", [](NetworkConfig& r) -> Q7Object& { return r.sns; }},
    {18, u"KoreLink", [](NetworkConfig& r) -> Q7Object& { return r.koreLink; }},
    {19, u"ImageTransfer", [](NetworkConfig& r) -> Q7Object& { return r.imageTransfer; }},
    {20, u"Texting", [](NetworkConfig& r) -> Q7Object& { return r.texting; }},
    {21, u"Gps", [](NetworkConfig& r) -> Q7Object& { return r.gps; }},
    {22, u"PushServer", [](NetworkConfig& r) -> Q7Object& { return r.pushServer; }},
    {23, u"Cloud", [](NetworkConfig& r) -> Q7Object& { return r.cloud; }},
    {24, u"Discovery", [](NetworkConfig& r) -> Q7Object& { return r.discovery; }},
    {25, u"VoIP", [](NetworkConfig& r) -> Q7Object& { return r.voip; }},
    {26, u"Rtmp", [](NetworkConfig& r) -> Q7Object& { return r.rtmp; }},
}};

void NetworkConfig::archive(Q7Archive& archive) const {
    setup::archiveSelective<NetworkConfig>(archive, *this, subRecords);
}

void NetworkConfig::unarchive(Q7Archive& archive) {
    setup::unarchiveSelective<NetworkConfig>(archive, *this, subRecords);
}

}  // namespace Morv
