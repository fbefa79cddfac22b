// MAC addresses, and the elements that qualify a login to an outside system: its type, the MAC
// addresses bound to it and, in the two known variants, the values that system needs. The
// elements are made by type, held through shared pointers and read back as the class their
// stored type names.
#pragma once

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7Foundation/Q7String.h"
#include "admin/PasswordString.h"

namespace Morv {

class MacAddress : public record::RecordOf<MacAddress> {
public:
    MacAddress() = default;
    explicit MacAddress(std::vector<uint8_t> b) : bytes(std::move(b)) {}
    MacAddress(const MacAddress& other) = default;
    MacAddress& operator=(const MacAddress& other) = default;
    ~MacAddress() override;

    Q7Object* clone() const override;
    // The bytes' hash with the classic combining step, in 32-bit arithmetic from seed 0, so
    // that every build gives the same numbers.
    uint32_t hash() const override;
    // The first six bytes as "01-23-45-67-89-AB"; empty for fewer than six.
    Q7String toString() const override;

    std::vector<uint8_t> bytes;

    // The least a MAC address takes in a stream: its byte count.
    static constexpr uint32_t streamSize = 4;

    // Only when there are bytes; an absent item empties them.
    static constexpr auto fields = std::tuple{record::row(&MacAddress::bytes, 1, u"").whenNotEmpty()};
};

class LoginInfoExtraElement : public record::RecordOf<LoginInfoExtraElement> {
public:
    enum Type : int32_t { genericType = -1, issType = 0, ruvekType = 1 };

    LoginInfoExtraElement() = default;
    LoginInfoExtraElement(const LoginInfoExtraElement& other) = default;
    LoginInfoExtraElement& operator=(const LoginInfoExtraElement& other) = default;
    ~LoginInfoExtraElement() override;

    Q7Object* clone() const override;

    // By type only.
    virtual bool equals(const LoginInfoExtraElement& other) const;
    virtual bool less(const LoginInfoExtraElement& other) const;

    int32_t type = genericType;
    std::vector<MacAddress> macAddresses;

    // The type at key 1 and the MAC list, only when there are addresses, under key 1 of group
    // 2, which reading requires; an absent type keeps the field and an absent list empties it.
    static constexpr auto fields = std::tuple{
        record::field(&LoginInfoExtraElement::type, 1, u""),
        record::group(2, record::objects(&LoginInfoExtraElement::macAddresses, 1, u"").whenNotEmpty().anyLength()),
    };

protected:
    explicit LoginInfoExtraElement(int32_t t) : type(t) {}
};

// What both known variants share: their values in group 3 after the base's items, in the
// stream after the base's form, compared in table order after the type. The MAC lists are
// not compared.
template <typename Derived>
class LoginInfoExtraElementVariant : public LoginInfoExtraElement {
public:
    Q7Object* clone() const override { return new Derived(derived()); }

    void archive(Q7Archive& archive) const override {
        LoginInfoExtraElement::archive(archive);
        if (!archive.itemInfo(valueGroupKey)) archive.createGroup(valueGroupKey);
        archive.pathInto(valueGroupKey);
        record::archiveFields(archive, derived(), Derived::fields);
        archive.pathOut();
    }
    // Group 3 is required.
    void unarchive(Q7Archive& archive) override {
        LoginInfoExtraElement::unarchive(archive);
        archive.pathInto(valueGroupKey);
        const record::Presence present = record::unarchiveRows(archive, derived(), Derived::fields);
        derived().readOlderValues(archive, present);
        archive.pathOut();
    }
    void write(Q7Stream& stream) const override {
        LoginInfoExtraElement::write(stream);
        record::writeFields(stream, derived(), Derived::fields);
    }
    void read(Q7Stream& stream) override {
        LoginInfoExtraElement::read(stream);
        record::readFields(stream, derived(), Derived::fields);
    }

    bool equals(const LoginInfoExtraElement& other) const override {
        const auto* same = dynamic_cast<const Derived*>(&other);
        return same != nullptr && type == other.type && record::equalFields(derived(), *same, Derived::fields);
    }
    // Another type orders by type; otherwise the first value that differs decides.
    bool less(const LoginInfoExtraElement& other) const override {
        const auto* same = dynamic_cast<const Derived*>(&other);
        if (type != other.type || same == nullptr) return LoginInfoExtraElement::less(other);
        return std::apply(
            [&](const auto&... r) {
                bool decided = false;
                bool result = false;
                ((decided ? void() : decide(derived().*r.member, same->*r.member, decided, result)), ...);
                return result;
            },
            Derived::fields);
    }

    static constexpr uint8_t valueGroupKey = 3;

protected:
    explicit LoginInfoExtraElementVariant(int32_t t) : LoginInfoExtraElement(t) {}
    // Values of older elements; none unless a variant says so.
    void readOlderValues(Q7Archive&, const record::Presence&) {}

private:
    template <typename T>
    static void decide(const T& a, const T& b, bool& decided, bool& result) {
        if (a == b) return;
        decided = true;
        result = a < b;
    }
    const Derived& derived() const { return static_cast<const Derived&>(*this); }
    Derived& derived() { return static_cast<Derived&>(*this); }
};

class LoginInfoExtraElementISS : public LoginInfoExtraElementVariant<LoginInfoExtraElementISS> {
public:
    LoginInfoExtraElementISS() : LoginInfoExtraElementVariant(issType) {}
    LoginInfoExtraElementISS(const LoginInfoExtraElementISS&) = default;
    LoginInfoExtraElementISS& operator=(const LoginInfoExtraElementISS&) = default;
    // Wipes the password.
    ~LoginInfoExtraElementISS() override;

    bool operator==(const LoginInfoExtraElementISS& other) const { return equals(other); }

    int32_t value1 = 1;
    int32_t value16 = 200;
    // A password.
    Q7String text17;
    int32_t value19 = 0;
    int32_t value20 = 0;

    // The least an ISS element takes in a stream: type, MAC count, four numbers and a text.
    static constexpr uint32_t streamSize = 4 + 4 + 4 * 4 + Q7String::streamSize;

    static constexpr auto fields = std::tuple{
        record::field(&LoginInfoExtraElementISS::value1, 1, u""),
        record::field(&LoginInfoExtraElementISS::value16, 16, u""),
        record::passwordText(&LoginInfoExtraElementISS::text17, 17),
        record::field(&LoginInfoExtraElementISS::value19, 19, u""),
        record::field(&LoginInfoExtraElementISS::value20, 20, u""),
    };

private:
    friend class LoginInfoExtraElementVariant<LoginInfoExtraElementISS>;
    // Older elements kept value19 as a switch under key 18 and had no value20.
    void readOlderValues(Q7Archive& archive, const record::Presence& present);
};

class LoginInfoExtraElementRuvek : public LoginInfoExtraElementVariant<LoginInfoExtraElementRuvek> {
public:
    LoginInfoExtraElementRuvek() : LoginInfoExtraElementVariant(ruvekType) {}

    int32_t value1 = 1;
    int32_t value16 = 200;
    Q7String text17;
    Q7String text18;

    static constexpr auto fields = std::tuple{
        record::field(&LoginInfoExtraElementRuvek::value1, 1, u""),
        record::field(&LoginInfoExtraElementRuvek::value16, 16, u""),
        record::field(&LoginInfoExtraElementRuvek::text17, 17, u""),
        record::field(&LoginInfoExtraElementRuvek::text18, 18, u""),
    };
};

using LoginElementPtr = std::shared_ptr<LoginInfoExtraElement>;

// How a record's table holds a login element: made by the type it stores.
struct LoginElementKinds {
    static LoginElementPtr fromArchive(Q7Archive& archive, uint8_t key);
    static LoginElementPtr fromStream(Q7Stream& stream);
    static bool equal(const LoginElementPtr& a, const LoginElementPtr& b);
};

// Type 0 an ISS element, 1 a Ruvek element, any other a generic element of type -1.
LoginElementPtr createLoginInfoExtraElement(int32_t type);
// The element stored in the group under key, made by the type it holds; the caller has made
// sure the key is there.
LoginElementPtr readLoginInfoExtraElement(Q7Archive& archive, uint8_t key);
// The element at the stream's position, made by the type it starts with (-1 when the type
// cannot be read).
LoginElementPtr readLoginInfoExtraElement(Q7Stream& stream);

// Two empty pointers are equal and an empty one orders first; otherwise the elements decide.
bool equalLoginElements(const LoginElementPtr& a, const LoginElementPtr& b);
bool lessLoginElements(const LoginElementPtr& a, const LoginElementPtr& b);

}  // namespace Morv
