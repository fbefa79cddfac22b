// How a service of the suite is reached: its network addresses with their ports, the
// name-service address and port, two password texts and, optionally, the element that
// qualifies a login to an outside system.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7NetworkInfo.h"
#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7Foundation/Q7String.h"
#include "admin/LoginInfoExtraElement.h"

namespace Morv {

class ServiceNetworkInfo : public record::RecordOf<ServiceNetworkInfo> {
public:
    // Records of this version numbered the item kinds differently.
    static constexpr uint32_t olderKindsVersion = 256;
    static constexpr uint32_t currentVersion = 514;

    class NetworkInfoItem : public Q7Object {
    public:
        // Of the ports only the first eleven are archived; the stream keeps all of them.
        static constexpr uint32_t portCount = 13;
        static constexpr uint32_t archivedPortCount = 11;

        NetworkInfoItem() = default;
        NetworkInfoItem(const NetworkInfoItem& other) = default;
        NetworkInfoItem& operator=(const NetworkInfoItem& other) = default;
        ~NetworkInfoItem() override;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;
        void write(Q7Stream& stream) const override;
        void read(Q7Stream& stream) override;
        // "address:port(kind)", the port being the third when it is set, else the first.
        Q7String toString() const override;

        // The kind, the address, the MAC bytes and the archived ports.
        virtual bool equals(const NetworkInfoItem& other) const;
        virtual bool notEquals(const NetworkInfoItem& other) const { return !equals(other); }
        virtual bool less(const NetworkInfoItem& other) const;

        int32_t kind = -1;
        Q7String address;
        std::array<uint8_t, 6> macAddress{};
        std::array<uint16_t, portCount> ports{};

        // The least an item takes in a stream.
        static constexpr uint32_t streamSize = 4 + Q7String::streamSize + 6 + 2 * portCount;

        static constexpr auto fields = std::tuple{
            record::field(&NetworkInfoItem::kind, 1, u""),
            record::field(&NetworkInfoItem::address, 2, u""),
            record::field(&NetworkInfoItem::macAddress, 3, u""),
            record::field(&NetworkInfoItem::ports, 4, u""),
        };
    };

    ServiceNetworkInfo() = default;
    ServiceNetworkInfo(const ServiceNetworkInfo& other) = default;
    ServiceNetworkInfo& operator=(const ServiceNetworkInfo& other) = default;
    ~ServiceNetworkInfo() override;

    // The table, then the renumbering of an older record's item kinds.
    void unarchive(Q7Archive& archive) override;
    void read(Q7Stream& stream) override;
    // "[namvo:address]" and "[item]" for each item; never a password.
    Q7String toString() const override;

    // The table's fields in order, the login elements by their own comparison.
    virtual bool equals(const ServiceNetworkInfo& other) const { return sameFields(other); }
    virtual bool notEquals(const ServiceNetworkInfo& other) const { return !equals(other); }
    // The first field that differs, in the order of equals.
    virtual bool less(const ServiceNetworkInfo& other) const;

    Q7NetworkInfo::Version version{currentVersion};
    Q7String text2;
    Q7String text3;
    std::vector<NetworkInfoItem> items;
    Q7String nameServiceAddress{u"0.0.0.0"};
    uint16_t nameServicePort = 10088;
    bool value7 = false;
    LoginElementPtr loginElement;

    // text2 and text3 are passwords. The items are written even when there are none and are
    // required when reading (the archive's exception otherwise); the login element only when
    // present, an absent one emptying the pointer. Other absent items keep their fields.
    static constexpr auto fields = std::tuple{
        record::field(&ServiceNetworkInfo::version, 1, u""),
        record::passwordText(&ServiceNetworkInfo::text2, 2),
        record::passwordText(&ServiceNetworkInfo::text3, 3),
        record::objects(&ServiceNetworkInfo::items, 4, u"").required().anyLength(),
        record::field(&ServiceNetworkInfo::nameServiceAddress, 5, u""),
        record::field(&ServiceNetworkInfo::nameServicePort, 6, u""),
        record::field(&ServiceNetworkInfo::value7, 7, u""),
        record::held<LoginElementKinds>(&ServiceNetworkInfo::loginElement, 10, u""),
    };
    // The stream keeps the name-service address and port before the items.
    static constexpr auto streamFields = std::tuple{
        std::get<0>(fields), std::get<1>(fields), std::get<2>(fields), std::get<4>(fields),
        std::get<5>(fields), std::get<3>(fields), std::get<6>(fields), std::get<7>(fields),
    };

private:
    // Kinds 1, 2 and 7 of the older numbering are 1, 2 and 3; the others have no match.
    void renumberOlderKinds();
};

// The process's default record, made before the program starts.
extern const ServiceNetworkInfo defaultServiceNetworkInfo;

}  // namespace Morv
