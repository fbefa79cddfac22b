// The users of a device or service, the user groups with their rights and the rights of
// anonymous access. A right is an authority number from 0 to 29 with a fixed bit value; groups
// keep both forms, so that archives holding only the numbers (older) or only the bit values
// (newer) read back alike.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

// The password is kept and stored as the plain text the format holds; the record never puts
// it into its text form.
class UserConfigUser : public Q7Object {
public:
    UserConfigUser() = default;
    UserConfigUser(const UserConfigUser&) = default;
    UserConfigUser& operator=(const UserConfigUser&) = default;
    ~UserConfigUser() override = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint32_t GroupId = 0xFFFFFFFFu;
    Q7String Name;
    Q7String Password;
    bool NoPasswordWarning = false;

    static constexpr auto fields = std::tuple{
        record::field(&UserConfigUser::GroupId, 1, u"GroupId"),
        record::field(&UserConfigUser::Name, 2, u"Name"),
        record::field(&UserConfigUser::Password, 3, u"Password"),
        record::field(&UserConfigUser::NoPasswordWarning, 4, u"NoPasswordWarning"),
    };
};

class UserConfigGroup : public Q7Object {
public:
    // One authority number and its bit value.
    struct AuthorityBit {
        uint8_t number;
        uint32_t bit;
    };
    static const std::array<AuthorityBit, 30> authorityTable;
    // The bit value that means every right.
    static constexpr int32_t allRightsBit = static_cast<int32_t>(0x80000000u);

    UserConfigGroup() = default;
    UserConfigGroup(const UserConfigGroup&) = default;
    UserConfigGroup& operator=(const UserConfigGroup&) = default;
    ~UserConfigGroup() override = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    // The bit value of an authority number; none above 29.
    static std::optional<uint32_t> authorityBit(uint32_t number);
    // Authority becomes the numbers of the mask's bits that have one, and their bit values
    // are added to AuthoritiesI32.
    void setAuthoritiesFromMask(uint32_t mask);
    // HasAllMask or the all-rights bit, together with application right 0.
    bool hasEveryRight() const;

    uint32_t Id = 0xFFFFFFFFu;
    Q7String Name;
    std::set<uint8_t> Authority;
    std::set<uint16_t> AppAuthority;
    // Ordered as signed numbers, so the all-rights bit comes first.
    std::set<int32_t> AuthoritiesI32;
    bool HasAllMask = false;

    // Reading the rights is a hook: the two stored forms depend on each other.
    static constexpr auto fields = std::tuple{
        record::field(&UserConfigGroup::Id, 1, u"Id"),
        record::field(&UserConfigGroup::Name, 2, u"Name"),
        setup::emptyInTree(record::row(&UserConfigGroup::Authority, 3, u"Authority").readByHook()),
        setup::emptyInTree(record::row(&UserConfigGroup::AppAuthority, 4, u"AppAuthority").readByHook()),
        setup::emptyInTree(record::row(&UserConfigGroup::AuthoritiesI32, 5, u"AuthoritiesI32").readByHook()),
        record::row(&UserConfigGroup::HasAllMask, 6, u"HasAllMask").readByHook(),
    };

private:
    void unarchiveRights(Q7Archive& archive);
};

class UserConfigGeneral : public Q7Object {
public:
    UserConfigGeneral() = default;
    UserConfigGeneral(const UserConfigGeneral&) = default;
    UserConfigGeneral& operator=(const UserConfigGeneral&) = default;
    ~UserConfigGeneral() override = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::set<uint16_t> AnonymousAuthority;

    static constexpr auto fields = std::tuple{
        setup::emptyInTree(record::row(&UserConfigGeneral::AnonymousAuthority, 1, u"AnonymousAuthority").keepWhenAbsent()),
    };
};

// The record of category 6. It stores all its parts whatever its bound list says.
class UserConfig : public Q7Object, public BaseConfig {
public:
    UserConfig() : BaseConfig(1) {}
    UserConfig(const UserConfig&) = default;
    UserConfig& operator=(const UserConfig&) = default;
    ~UserConfig() override = default;

    // The tree (XML) form leaves out the first all-rights group's users and every all-rights
    // group; the binary form holds the lists as they are.
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    std::vector<UserConfigUser> User;
    std::vector<UserConfigGroup> UserGroup;
    UserConfigGeneral General;

    static constexpr auto fields = std::tuple{
        setup::list(&UserConfig::User, 1, u"User"),
        setup::list(&UserConfig::UserGroup, 2, u"UserGroup"),
        record::field(&UserConfig::General, 3, u"General"),
    };
};

}  // namespace Morv
