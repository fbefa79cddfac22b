// How the suite reaches one device or service over the network: its address and how to resolve
// it, credentials, ports, the protocols used for commands, live streaming, recording and search,
// the ONVIF service paths, the RTSP addresses of its media profiles and a few security
// settings. The archive form carries a format version; archives of older versions read with
// the fields they lacked filled by fixed rules.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7Record.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7NetworkInfo : public Q7Object {
public:
    static constexpr uint32_t currentVersion = 772;  // 0x0304

    // The format version of the stored form.
    class Version : public Q7Object {
    public:
        Version() = default;
        explicit Version(uint32_t v) : value(v) {}
        ~Version() override;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;
        void write(Q7Stream& stream) const override;
        void read(Q7Stream& stream) override;

        bool operator==(const Version& other) const { return value == other.value; }

        uint32_t value = currentVersion;

        static constexpr auto fields = std::tuple{
            record::field<int32_t>(&Version::value, 1, u"version"),
        };
    };

    // The RTSP addresses of one media profile.
    class Uri : public Q7Object {
    public:
        Uri() = default;
        Uri(const Q7String& rtspTcp, const Q7String& httpRtsp, const Q7String& token)
            : rtspTcpUri(rtspTcp), httpRtspUri(httpRtsp), profileToken(token) {}
        Uri(const Uri& other) = default;
        Uri& operator=(const Uri& other) = default;
        ~Uri() override;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;
        void write(Q7Stream& stream) const override;
        void read(Q7Stream& stream) override;

        bool operator==(const Uri& other) const { return record::equalFields(*this, other, fields); }

        Q7String rtspTcpUri;
        Q7String httpRtspUri;
        Q7String profileToken;

        static constexpr auto fields = std::tuple{
            record::field(&Uri::rtspTcpUri, 1, u"rtspTcpUri"),
            record::field(&Uri::httpRtspUri, 2, u"httpRtspUri"),
            record::field(&Uri::profileToken, 3, u"profileToken"),
        };
    };

    using UriGroup = std::vector<Uri>;

    Q7NetworkInfo();
    // Copies every field, the version included.
    Q7NetworkInfo(const Q7NetworkInfo& other) = default;
    // Copies every field except the version, which stays the record's own.
    Q7NetworkInfo& operator=(const Q7NetworkInfo& other);
    // Moves every field, the version included (the copy assignment is built on it).
    Q7NetworkInfo(Q7NetworkInfo&& other) = default;
    Q7NetworkInfo& operator=(Q7NetworkInfo&& other) = default;
    ~Q7NetworkInfo() override;

    Q7Object* clone() const override;
    // Writes the current format; reads every older one.
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;

    // Every field, the version included.
    bool operator==(const Q7NetworkInfo& other) const;

    // The format version. Named in lower case: the class Version is its type.
    Version version;
    int32_t AddressType = -1;
    int32_t ResolveAddressType = -1;
    // -1: not set.
    int32_t CommandProtocolType = -1;
    int32_t MediaStreamingProtocolType = -1;
    int32_t MediaRecordProtocolType = -1;
    int32_t MediaSearchProtocolType = -1;
    Q7String Address;
    Q7String UserId;
    Q7String Password;
    Q7String ExtraServerAddress;
    std::array<uint8_t, 6> MacAddress{};
    // Entry 12 takes entry 6's value whenever a reading finds it 0.
    std::array<uint16_t, 13> Port{};
    Q7String ProfileToken;
    Q7String RtrpUri;
    Q7String HttpRtspUri;
    // Always exactly 4.
    std::vector<Q7String> OnvifServicePath;
    std::vector<Q7String> OnvifExtraServicePath;
    Q7String ResolvedAddress;
    // Ordered; a reading never produces an empty group.
    std::vector<UriGroup> UriGroups;
    std::array<uint32_t, 4> UriIndex{};
    uint8_t EncryptionType = 0;
    bool IsControlCenterId = false;
    uint32_t OnvifAuthType = 0;
    uint8_t MorvProtoTlsType = 0;

private:
    // The groups flattened into one list, and the start of each group in it as one byte.
    void flatten(std::vector<Uri>& uris, std::vector<uint8_t>& separators) const;
    // Appends the groups that the separators cut from the flattened list; empty ones are
    // dropped.
    void appendGroups(const std::vector<Uri>& uris, const std::vector<uint8_t>& separators);
    void applyPortRule();
    void applyProtocolRule();
};

}  // namespace Morv
