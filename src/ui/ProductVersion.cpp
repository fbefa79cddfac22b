#include "ui/ProductVersion.h"

#include "Q7Foundation/Q7Exception.h"

namespace Morv {

constinit const Q7ConstString productLineCodeQWB(u"QWB");
constinit const Q7ConstString productLineCodeQWR(u"QWR");
constinit const Q7ConstString productLineCodeQWX(u"QWX");

namespace {

struct VersionRow {
    const char16_t* version;
    const Q7ConstString* lineCode;
    const char16_t* build;
    const char16_t* date;
};

// The beta line of product type 0.
const VersionRow betaRow = {u"4.1.0", &productLineCodeQWB, u"4100BETA", u"20220915"};
// Every other product but the client and the players.
const VersionRow releaseRow = {u"5.1.4", &productLineCodeQWX, u"5132", u"20260901"};

// Product types 7 to 9 (the remote-access client among them) carry no version of their own.
const VersionRow* rowFor(uint32_t productType) {
    switch (productType) {
    case 0: return &betaRow;
    case 7:
    case 8:
    case 9: return nullptr;
    default: return &releaseRow;
    }
}

bool isDigit(char16_t unit) {
    return unit >= u'0' && unit <= u'9';
}

}  // namespace

ProductVersion::ProductVersion(const ProductIdentity& identity) {
    setProduct(identity.oemCode, identity.productType, identity.certFlags);
}

void ProductVersion::setProduct(int32_t oem, uint32_t type, uint32_t flags) {
    oemCode = oem;
    productType = type;
    certFlags = flags;
    if (const VersionRow* row = rowFor(type)) {
        version = Q7String(row->version);
        lineCode = row->lineCode->toString();
        build = Q7String(row->build);
        date = Q7String(row->date);
    } else {
        version.clear();
        lineCode.clear();
        build.clear();
        date.clear();
    }
    displayText = displayString();
    versionNumber = versionNumberOf(version);
}

Q7String ProductVersion::displayString() const {
    return withFormat(u"%S %S%S %S", version.c_str(), lineCode.c_str(), build.c_str(), date.c_str());
}

uint64_t versionNumberOf(const Q7String& text) {
    Q7String digits = text;
    digits.replace(Q7String(u"."), Q7String(), true);
    if (digits.length() != 3) return 0;
    // The integer conversion would take a sign; only digits make a version.
    for (uint32_t i = 0; i < 3; ++i)
        if (!isDigit(digits.at(i))) return 0;
    try {
        const uint64_t high = digits.substring(0, 2).toUint32();
        const uint64_t low = digits.substring(2, 1).toUint32();
        return (high << 32) | low;
    } catch (const Q7Exception&) {
        return 0;
    }
}

}  // namespace Morv
