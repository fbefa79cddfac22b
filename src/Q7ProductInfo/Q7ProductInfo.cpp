/*
 * Implements the identity that all product classes share: copying, saving and loading, a one-line
 * text, the OEM compatibility rule and the factories for device components. Saving and loading
 * handle the identity items first and then call a virtual capability hook, so a subclass's records
 * follow the identity and can use it while loading. The OEM rule works from constant tables and
 * gives the same answer whichever code comes first.
 */
#include "Q7ProductInfo/Q7ProductInfo.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Stream.h"

namespace Morv {

// The braces make a model line with one code: model 1000 gives {1000}, whereas parentheses would
// give 1000 zeros.
Q7ProductInfo::Q7ProductInfo(uint32_t type_, uint32_t vendor_, uint32_t model, uint32_t oem_, const Q7String& name_)
    : type(type_), vendor(vendor_), modelLine{model}, oem(oem_), name(name_) {}

// Written out because version is set to 1 instead of copied. A new member must be added here and
// in the assignment below, or copies and clones lose it.
Q7ProductInfo::Q7ProductInfo(const Q7ProductInfo& other)
    : Q7Object(other),
      version(1),
      type(other.type),
      vendor(other.vendor),
      modelLine(other.modelLine),
      oem(other.oem),
      name(other.name),
      firmwareType(other.firmwareType),
      hwVersion(other.hwVersion),
      swVersion(other.swVersion),
      swBuild(other.swBuild),
      languageSet(other.languageSet),
      languages(other.languages) {}

Q7ProductInfo& Q7ProductInfo::operator=(const Q7ProductInfo& other) {
    // Assigning an object to itself changes nothing, not even version.
    if (this == &other) return *this;
    version = 1;
    type = other.type;
    vendor = other.vendor;
    modelLine = other.modelLine;
    oem = other.oem;
    name = other.name;
    firmwareType = other.firmwareType;
    hwVersion = other.hwVersion;
    swVersion = other.swVersion;
    swBuild = other.swBuild;
    languageSet = other.languageSet;
    languages = other.languages;
    return *this;
}

Q7ProductInfo::~Q7ProductInfo() = default;

// Copies the identity part only, so a subclass that must keep its class and records needs its own
// clone.
Q7Object* Q7ProductInfo::clone() const { return new Q7ProductInfo(*this); }

void Q7ProductInfo::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
    archiveCaps(archive);
}

// The numbers in the call are row positions in the field table, counted from 0, not item keys: 4
// is oem, 3 modelLine, and 6 firmwareType, read after swBuild at 9. Inserting a row shifts the
// positions behind it, so the list must be changed with the table.
void Q7ProductInfo::unarchive(Q7Archive& archive) {
    // The numbers before the model line and the texts before the firmware type, so a damaged
    // item leaves the same members read as it always has.
    record::unarchiveRowsInOrder<0, 1, 2, 4, 3, 5, 7, 8, 9, 6, 10, 11>(archive, *this, fields);
    // Runs after the identity because a hook may need it; the ONVIF camera chooses its decoder
    // type by name.
    unarchiveCaps(archive);
}

void Q7ProductInfo::write(Q7Stream& stream) const {
    record::writeFields(stream, *this, fields);
    writeCaps(stream);
}

void Q7ProductInfo::read(Q7Stream& stream) {
    // Without keys the values can only be taken in the table order that write used, so the changed
    // order of unarchive cannot be applied here.
    record::readFields(stream, *this, fields);
    readCaps(stream);
}

Q7String Q7ProductInfo::toString() const {
    Q7String text;
    text.format(u"type=%u, vendor=%u, model=[", type, vendor);
    // The comma goes before each code but the first, and an empty model line prints as [].
    for (size_t i = 0; i < modelLine.size(); ++i) text.appendFormat(i == 0 ? u"%u" : u", %u", modelLine[i]);
    text.appendFormat(u"], oem=%u, name=\"%@\", hw=\"%@\", sw=\"%@ (%@)\"", oem, static_cast<const Q7Object*>(&name),
                      static_cast<const Q7Object*>(&hwVersion), static_cast<const Q7Object*>(&swVersion),
                      static_cast<const Q7Object*>(&swBuild));
    return text;
}

// Only the OEM codes count; type, vendor and model line are not compared.
bool Q7ProductInfo::isCompatible(const Q7ProductInfo& other) const { return isOemCompatible(oem, other.oem); }

// The four hooks do nothing at this level, so a plain identity stores nothing after its own items,
// and subclass hooks can call their base without a special case.
void Q7ProductInfo::archiveCaps(Q7Archive&) const {}

void Q7ProductInfo::writeCaps(Q7Stream&) const {}

void Q7ProductInfo::unarchiveCaps(Q7Archive&) {}

void Q7ProductInfo::readCaps(Q7Stream&) {}

// ---------------------------------------------------------------------------------------
// The OEM rule

namespace {

template <size_t N>
bool isOneOf(uint32_t code, const std::array<uint32_t, N>& codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Matches in either order: 550 and 510 fit the pair {510, 550} just as 510 and 550 do.
bool isPair(uint32_t a, uint32_t b, uint32_t x, uint32_t y) { return (a == x && b == y) || (a == y && b == x); }

constexpr std::array<uint32_t, 13> restrictedOems = {140, 141, 150, 170, 171, 240, 270, 280, 480, 510, 511, 520, 550};
// Pairs of restricted codes that work with each other.
constexpr std::array<std::array<uint32_t, 2>, 3> restrictedPairs = {{{510, 550}, {140, 141}, {510, 511}}};
// Pairs of one restricted and one unrestricted code that work with each other.
constexpr std::array<std::array<uint32_t, 2>, 3> mixedPairs = {{{490, 170}, {240, 241}, {240, 242}}};
constexpr uint32_t openRestrictedOem = 171;
// These are all unrestricted codes. A restricted one added here would have no effect, because two
// restricted codes are settled before this list is looked at.
constexpr std::array<uint32_t, 16> compatibleWith171 = {1, 2, 3, 4, 5, 6, 7, 20, 21, 22, 23, 24, 25, 26, 410, 411};

template <size_t N>
bool isOnePairOf(uint32_t a, uint32_t b, const std::array<std::array<uint32_t, 2>, N>& pairs) {
    return std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return isPair(a, b, p[0], p[1]); });
}

}  // namespace

bool Q7ProductInfo::isRestrictedOem(uint32_t oem) { return isOneOf(oem, restrictedOems); }

bool Q7ProductInfo::isOemCompatible(uint32_t a, uint32_t b) {
    const bool restrictedA = isRestrictedOem(a);
    const bool restrictedB = isRestrictedOem(b);
    if (!restrictedA && !restrictedB) return true;
    // Being partners does not carry over: 550 works with 510 and 510 with 511, but 550 does not
    // work with 511.
    if (restrictedA && restrictedB) return a == b || isOnePairOf(a, b, restrictedPairs);
    // From here on exactly one of the two codes is restricted. 240 with 241 passes here.
    if (isOnePairOf(a, b, mixedPairs)) return true;
    // Either argument may be the 171, so both ways round are tried. 171 with 410 passes, 171 with
    // 0 fails, and 140 with 410 fails because only 171 has this list.
    return (a == openRestrictedOem && isOneOf(b, compatibleWith171)) ||
           (b == openRestrictedOem && isOneOf(a, compatibleWith171));
}

// The groups are separate from the compatibility rule and overlap: 3 is in all three, 31 in B and
// C, and 520 is in A although it is also restricted.
bool Q7ProductInfo::isOemGroupA(uint32_t oem) {
    return isOneOf(oem, std::array<uint32_t, 7>{3, 22, 200, 411, 520, 590, 610});
}

bool Q7ProductInfo::isOemGroupB(uint32_t oem) { return isOneOf(oem, std::array<uint32_t, 3>{3, 31, 33}); }

bool Q7ProductInfo::isOemGroupC(uint32_t oem) { return isOneOf(oem, std::array<uint32_t, 2>{3, 31}); }

// ---------------------------------------------------------------------------------------
// Rebuilding a stored product information

std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createCamera(const std::vector<uint32_t>&) {
    // The new object has its component type, vendor and OEM 0, model line {0} and an empty name;
    // the codes passed in are not carried over. The other five factories work alike.
    return std::make_unique<Q7ProductInfo_Camera>();
}

std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createAudioIn(const std::vector<uint32_t>&) {
    return std::make_unique<Q7ProductInfo_AudioIn>();
}

std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createAudioOut(const std::vector<uint32_t>&) {
    return std::make_unique<Q7ProductInfo_AudioOut>();
}

std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createAlarmIn(const std::vector<uint32_t>&) {
    return std::make_unique<Q7ProductInfo_AlarmIn>();
}

std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createAlarmOut(const std::vector<uint32_t>&) {
    return std::make_unique<Q7ProductInfo_AlarmOut>();
}

std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createTextIn(const std::vector<uint32_t>&) {
    return std::make_unique<Q7ProductInfo_TextIn>();
}

}  // namespace Morv
