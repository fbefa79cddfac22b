/*
 * Takes a service's version text apart and decides from the pieces whether the service knows the
 * event configuration. A VersionChecker copies the version record and parses its text once, on
 * construction; supportsEventConfig builds a temporary checker and looks only at the parsed
 * product line and digits.
 */
#include "admin/VersionInfo.h"

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7StringTokenizer.h"

namespace Morv {

namespace {

// The line whose version digits are five long.
const Q7String fiveDigitLine(u"QWR");

}  // namespace

VersionInfo::~VersionInfo() = default;

void VersionInfo::write(Q7Stream& stream) const {
    // Only a Q7Exception ends here; the caller gets no sign of it, and other exceptions pass on.
    try {
        RecordOf::write(stream);
    } catch (const Q7Exception&) {
    }
}

void VersionInfo::read(Q7Stream& stream) {
    try {
        RecordOf::read(stream);
    } catch (const Q7Exception&) {
    }
}

Q7String VersionInfo::toString() const {
    return withFormat(u"%d %d %@ %d", number1, number2, &versionText, number3);
}

VersionChecker::VersionString::VersionString(const Q7String& text) {
    parse(text);
}

VersionChecker::VersionString::~VersionString() = default;

Q7Object* VersionChecker::VersionString::clone() const {
    return new VersionString(*this);
}

bool VersionChecker::VersionString::equals(const VersionString& other) const {
    return sameFields(other);
}

bool VersionChecker::VersionString::differs(const VersionString& other) const {
    return !equals(other);
}

bool VersionChecker::VersionString::parse(const Q7String& text) {
    if (text.isEmpty()) return false;
    // Runs of blanks separate like one blank.
    Q7String tokens[3];
    // The first token is skipped below: "Server ABC2004R 117" gives version "ABC2004R" and build
    // "117".
    Q7StringTokenizer tokenizer(text, u" ", true);
    for (Q7String& token : tokens)
        if (!tokenizer.nextToken(token)) break;
    const Q7String& version = tokens[1];
    Q7String rest;
    // Every field is set anew from here on, so nothing of an earlier parse survives.
    productLine.clear();
    // A version of six characters or fewer leaves the line, digits and revision empty.
    if (version.length() > 6) {
        productLine = version.substring(0, 3);
        rest = version.substring(3);
    }
    build = tokens[2];
    const uint32_t digits = productLine == fiveDigitLine ? 5 : 4;
    // With "ABC2004R" the rest is "2004R": digits "2004", revision "R", no extra. A rest of
    // "2004RX" leaves the revision empty and sets hasExtra.
    versionDigits = rest.length() >= digits ? rest.substring(0, digits) : Q7String();
    revision = rest.length() == digits + 1 ? rest.substring(digits, 1) : Q7String();
    hasExtra = rest.length() > digits + 1;
    return true;
}

// The text is parsed only here; changing versionInfo later does not update versionString.
VersionChecker::VersionChecker(const VersionInfo& info) : versionInfo(info), versionString(info.versionText) {}

VersionChecker::~VersionChecker() = default;

Q7Object* VersionChecker::clone() const {
    return new VersionChecker(*this);
}

Q7String VersionChecker::toString() const {
    return versionInfo.toString();
}

bool VersionChecker::supportsEventConfig(const VersionInfo& version) {
    const VersionChecker checker(version);
    // Digits missing after a failed parse are empty and sort below "2004", so the answer is false.
    if (checker.versionString.productLine == fiveDigitLine) return false;
    // Code units compared in order; of two equal prefixes the longer is the greater.
    return checker.versionString.versionDigits.str() >= std::u16string(u"2004");
}

}  // namespace Morv
