/*
 * Turns access-right records into display text by mapping a leaf code or a stored authority code
 * to a string-table id. The base class supplies the right's name and a sentence for the action;
 * the derived records add a device pair, a list of authorities or a list of address ranges. A code
 * without a text id gives an empty string.
 */
#include "auditlog/AuditLogAccessRight.h"

#include <algorithm>

#include "auditlog/AuditLogCodeTexts.h"
#include "auditlog/AuditLogTextTables.h"
#include "ui/ProductIdentity.h"

namespace Morv {

namespace {

constexpr AuditLogCodeText accessRightTexts[] = {
    {302101, 4205},  // "Device Access Authority has been added."
    {302102, 4206},  // "Device Access Authority has been deleted."
    {302201, 4207},  // "Permission has been added."
    {302202, 4208},  // "Permission has been deleted."
    {302301, 4209},  // "IP Access has been set."
    {302302, 4210},  // "IP Access has been removed."
};

// The right that carries the product's name in its text.
constexpr int32_t setupConnectionRight = 10;
constexpr int32_t allowTextId = 736;
constexpr int32_t denyTextId = 869;

}  // namespace

Q7String AuditLogServiceAccessRight::rightNameText() const { return guidNameOr(rightGuid, rightName); }

Q7String AuditLogServiceAccessRight::detailText() const {
    // The class codes themselves, such as 302100, have no row, so a record built with one gets -1
    // here.
    const int32_t id = textIdOf(code, accessRightTexts);
    return id < 0 ? Q7String() : text(id);
}

Q7String AuditLogServiceAccessRightDevice::targetText() const {
    const Q7String first = firstNameText();
    const Q7String second = secondNameText();
    return Q7String().format(u"%@-%@", &first, &second);
}

Q7String AuditLogServiceAccessRightAuth::authorityText(int32_t authority) {
    const int32_t id = authorityNameTextId(authority);
    // Tested first, so that neither text call below receives a negative id.
    if (id < 0) return Q7String();
    if (authority != setupConnectionRight) return text(id);
    const char16_t* product =
        productDisplayName(productIdentity.oemCode, productIdentity.productType, productIdentity.certFlags);
    return textWithName(id, product);
}

Q7String AuditLogServiceAccessRightAuth::targetText() const {
    Q7String result;
    for (int32_t authority : authorities) {
        const Q7String line = authorityText(authority);
        if (!line.isEmpty()) appendIndentedLine(result, line);
    }
    return result;
}

Q7String AuditLogServiceAccessRightAddress::detailText() const {
    // Entries past the shortest list are dropped: 3 flags, 3 starts and 2 ends give two lines, and
    // no index runs past a list.
    const size_t n = std::min({allowFlags.size(), startAddresses.size(), endAddresses.size()});
    Q7String lines;
    for (size_t i = 0; i < n; ++i) {
        const Q7String verdict = text(allowFlags[i] ? allowTextId : denyTextId);
        Q7String line;
        line.format(u"\t%S-%@~%@", verdict.c_str(), &startAddresses[i], &endAddresses[i]);
        appendIndentedLine(lines, line);
    }
    // The call is qualified because a plain detailText() would enter this override again.
    Q7String result = AuditLogServiceAccessRight::detailText();
    result.append(u"\n");
    result.append(lines);
    return result;
}

}  // namespace Morv
