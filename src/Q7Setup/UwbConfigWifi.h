// The Wi-Fi settings and the users of a UWB sensing device: the networks it has seen, the one
// it joins, its network interface, and the people who may use it with their contact data and
// mobile-app identities. Passwords, e-mail addresses and phone numbers are stored as plain
// texts, as the stored form has them; nothing here prints, traces or logs them.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/NetworkConfig.h"
#include "Q7Setup/VAConfigLists.h"

namespace Morv::setup {

// A fixed array of numbers set to zero before it is read: a stored array with fewer elements
// leaves the rest zero, one with more gives only its leading elements, and an absent one
// leaves all zero.
template <typename R>
struct ZeroedFirstRow : record::Wrapped<R> {};

template <typename R>
constexpr auto zeroedFirst(R row) {
    return ZeroedFirstRow<R>{{row, row.key}};
}

template <typename O, typename C, typename M, typename S>
bool unarchiveField(Q7Archive& archive, O& object, const ZeroedFirstRow<record::Field<C, M, S>>& r) {
    (static_cast<C&>(object).*r.row.member).fill(0);
    return record::unarchiveField(archive, object, r.row);
}

// A byte vector that, when empty, is written as the UTF-8 bytes of a text member instead, so
// that a reader always finds the raw form. Read as a plain byte vector: emptied, then filled
// from the stored array when there is one.
template <typename Class>
struct BytesOrTextRow {
    std::vector<uint8_t> Class::*member;
    Q7String Class::*text;
    uint8_t key;
    const char16_t* name;
};

template <typename Class>
constexpr auto bytesOrText(std::vector<uint8_t> Class::*member, Q7String Class::*text, uint8_t key,
                           const char16_t* name) {
    return BytesOrTextRow<Class>{member, text, key, name};
}

template <typename O, typename C>
void archiveField(Q7Archive& archive, const O& object, const BytesOrTextRow<C>& r) {
    const C& owner = static_cast<const C&>(object);
    const std::vector<uint8_t>& bytes = owner.*r.member;
    if (!bytes.empty()) {
        record::archiveList<uint8_t>(archive, r.key, bytes, r.name);
        return;
    }
    const std::string text = (owner.*r.text).encode(*utf8Locale);
    record::archiveList<uint8_t>(archive, r.key, std::vector<uint8_t>(text.begin(), text.end()), r.name);
}

template <typename O, typename C>
bool unarchiveField(Q7Archive& archive, O& object, const BytesOrTextRow<C>& r) {
    return record::unarchiveField(archive, object, record::row(r.member, r.key, r.name));
}

}  // namespace Morv::setup

namespace Morv {

// The Wi-Fi side of the device.
class UwbWifi : public Q7Object {
public:
    // One network.
    class SsId : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        Q7String Id;
        // The network's name as the radio gave it; empty when it is just Id's UTF-8 bytes.
        std::vector<uint8_t> RawId;
        std::array<uint8_t, 6> MacAddress{};
        Q7String CipherType;
        uint8_t SignalLevel = 0;

        // In the written order. The MAC address is always six bytes; of a stored array of
        // another length at most six bytes are taken, the rest staying zero.
        static constexpr auto fields = std::tuple{
            record::field(&SsId::Id, 1, u"Id"),
            setup::zeroedFirst(record::field(&SsId::MacAddress, 2, u"MacAddress")),
            record::field(&SsId::CipherType, 3, u"CipherType"),
            record::field(&SsId::SignalLevel, 4, u"SignalLevel"),
            setup::bytesOrText(&SsId::RawId, &SsId::Id, 5, u"RawId"),
        };
    };

    // The network to join. The member Info below hides the class's name: outside the class
    // it is named `class UwbWifi::Info`.
    class Info : public Q7Object {
    public:
        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        UwbWifi::SsId SsId;
        Q7String Password;

        static constexpr auto fields = std::tuple{
            record::field(&Info::SsId, 1, u"SsId"),
            record::field(&Info::Password, 2, u"Password"),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::vector<SsId> SsIdList;
    UwbWifi::Info Info;
    NetworkConfig::Lan::NetworkInterface InterfaceConfig;

    static constexpr auto fields = std::tuple{
        va::list<va::Empty::Listed, va::Reading::KeptWhenAbsent>(&UwbWifi::SsIdList, 1, u"SsIdList"),
        record::field(&UwbWifi::Info, 2, u"Info"),
        record::field(&UwbWifi::InterfaceConfig, 3, u"InterfaceConfig"),
    };
};

// One user of the device.
class UwbUser : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    Q7String Id;
    Q7String Password;
    Q7String Email;
    Q7String Phone;
    int32_t AuthCam = 0;
    int32_t AuthPush = 0;
    std::vector<uint8_t> DeviceId;
    std::vector<uint8_t> AppId;
    int32_t MobileType = 0;
    uint32_t RefreshTime = 0;
    int8_t AuthInfo = 0;

    // In the written order; keys 11 and 12 are not used. The authorisations and the mobile
    // type read as 0 when absent; the identities keep what they held.
    static constexpr auto fields = std::tuple{
        record::field(&UwbUser::Id, 1, u"Id"),
        record::field(&UwbUser::Password, 2, u"Password"),
        record::field(&UwbUser::Email, 3, u"Email"),
        record::field(&UwbUser::Phone, 4, u"Phone"),
        record::row(&UwbUser::AuthCam, 5, u"AuthCam"),
        record::row(&UwbUser::AuthPush, 6, u"AuthPush"),
        setup::emptyInTree(record::row(&UwbUser::DeviceId, 7, u"DeviceId").keepWhenAbsent()),
        setup::emptyInTree(record::row(&UwbUser::AppId, 8, u"AppId").keepWhenAbsent()),
        record::row(&UwbUser::MobileType, 9, u"MobileType"),
        record::field(&UwbUser::RefreshTime, 10, u"RefreshTime"),
        record::field(&UwbUser::AuthInfo, 13, u"AuthInfo"),
    };
};

// The users and the two contract numbers.
class UwbUserList : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::vector<UwbUser> UserList;
    std::vector<uint8_t> CrtNo;
    std::vector<uint8_t> ContractNo;

    static constexpr auto fields = std::tuple{
        va::list<va::Empty::Listed, va::Reading::KeptWhenAbsent>(&UwbUserList::UserList, 1, u"UserList"),
        setup::emptyInTree(record::row(&UwbUserList::CrtNo, 2, u"CrtNo").keepWhenAbsent()),
        setup::emptyInTree(record::row(&UwbUserList::ContractNo, 3, u"ContractNo").keepWhenAbsent()),
    };
};

}  // namespace Morv
