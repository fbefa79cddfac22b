/*
 * Rebuilds login elements as the class their stored type calls for. Both readers work in two
 * passes: they peek at the type, make an element of the matching class, then let it read itself
 * from the same place, type included. The pointer comparisons settle null pointers first and leave
 * the rest to the element's virtual methods.
 */
#include "admin/LoginInfoExtraElement.h"

#include "Q7Foundation/Q7NetworkHelpers.h"
#include "Quarnel/SecretMemory.h"

namespace Morv {

namespace {

constexpr uint8_t typeKey = 1;
// Older ISS elements: value19 as a switch, before key 19 existed.
constexpr uint8_t olderValue19Key = 18;

}  // namespace

// ---- MacAddress ----

MacAddress::~MacAddress() = default;

Q7Object* MacAddress::clone() const {
    return new MacAddress(*this);
}

uint32_t MacAddress::hash() const {
    uint32_t seed = 0;
    // The seed feeds its own shifts, so byte order matters. No bytes give 0; the single byte 1
    // gives 0x9e3779ba.
    for (uint8_t byte : bytes) seed ^= byte + 0x9e3779b9u + (seed << 6) + (seed >> 2);
    return seed;
}

Q7String MacAddress::toString() const {
    // The formatter receives a bare pointer without a length, so short input must be stopped here.
    if (bytes.size() < 6) return Q7String();
    return formatMacAddress(bytes.data(), Q7String(u"-"), true);
}

// ---- LoginInfoExtraElement ----

LoginInfoExtraElement::~LoginInfoExtraElement() = default;

Q7Object* LoginInfoExtraElement::clone() const {
    return new LoginInfoExtraElement(*this);
}

bool LoginInfoExtraElement::equals(const LoginInfoExtraElement& other) const {
    return type == other.type;
}

bool LoginInfoExtraElement::less(const LoginInfoExtraElement& other) const {
    return type < other.type;
}

// ---- The ISS element ----

LoginInfoExtraElementISS::~LoginInfoExtraElementISS() {
    // Must happen here, before the member's own destructor releases the text.
    cleanse(text17);
}

// Called while the archive is still inside group 3, so key 18 is looked up there.
void LoginInfoExtraElementISS::readOlderValues(Q7Archive& archive, const record::Presence& present) {
    if (!present[19]) {
        bool on = false;
        archive.read<bool>(olderValue19Key, on, u"");
        value19 = on ? 1 : 0;
    }
    // Comes after value19 is settled, since it derives from it: a stored 3 gives 1, while an older
    // switch gives 0 or 1 and so always 0 here.
    if (!present[20]) value20 = value19 == 3 ? 1 : 0;
}

// ---- Made by type ----

LoginElementPtr createLoginInfoExtraElement(int32_t type) {
    switch (type) {
    case LoginInfoExtraElement::issType:
        return std::make_shared<LoginInfoExtraElementISS>();
    case LoginInfoExtraElement::ruvekType:
        return std::make_shared<LoginInfoExtraElementRuvek>();
    default:
        // An unknown type such as 7 is not refused; the element's own read then puts the stored 7
        // in its type field.
        return std::make_shared<LoginInfoExtraElement>();
    }
}

LoginElementPtr readLoginInfoExtraElement(Q7Archive& archive, uint8_t key) {
    int32_t type = LoginInfoExtraElement::genericType;
    archive.pathInto(key);
    archive.read<int32_t>(typeKey, type, u"");
    // Back to the outer level, because readObject looks up the same key from there.
    archive.pathOut();
    LoginElementPtr element = createLoginInfoExtraElement(type);
    archive.readObject(key, *element, u"");
    return element;
}

LoginElementPtr readLoginInfoExtraElement(Q7Stream& stream) {
    const uint32_t start = stream.position();
    int32_t type = LoginInfoExtraElement::genericType;
    try {
        type = stream.readInt32();
    } catch (const Q7Exception&) {
        // The element's own read reports the short stream.
    }
    LoginElementPtr element = createLoginInfoExtraElement(type);
    // The type is part of the element's own stream form; without going back, the four bytes after
    // it would be taken for the type.
    stream.seek(start);
    element->read(stream);
    return element;
}

LoginElementPtr LoginElementKinds::fromArchive(Q7Archive& archive, uint8_t key) {
    return readLoginInfoExtraElement(archive, key);
}

LoginElementPtr LoginElementKinds::fromStream(Q7Stream& stream) {
    return readLoginInfoExtraElement(stream);
}

bool LoginElementKinds::equal(const LoginElementPtr& a, const LoginElementPtr& b) {
    return equalLoginElements(a, b);
}

bool equalLoginElements(const LoginElementPtr& a, const LoginElementPtr& b) {
    if (!a || !b) return !a && !b;
    return a->equals(*b);
}

bool lessLoginElements(const LoginElementPtr& a, const LoginElementPtr& b) {
    // Two null pointers give false in either order, as a strict ordering requires.
    if (!a || !b) return !a && b;
    return a->less(*b);
}

}  // namespace Morv
