/*
 * Produces the target, detail and name texts for the setup branch. Kinds without a detailText of
 * their own share the general setup table, while user, backup, storage and system records look in
 * their own tables and pass the text through withCommentTail. Lookups here use 0 as the "not
 * found" id, which works because no table row has text id 0; an unlisted code gives an empty
 * detail.
 */
#include "auditlog/AuditLogService.h"

#include "auditlog/AuditLogCodeTexts.h"

namespace Morv {

namespace {

constexpr AuditLogCodeText setupTexts[] = {
    {301101, 1467}, {301102, 1473}, {301103, 1474}, {301110, 7223}, {301111, 7224}, {301201, 1468},
    {301202, 1470}, {301203, 1471}, {301204, 1469}, {301205, 1472}, {301301, 1475}, {301302, 1476},
    {301303, 1477}, {301401, 1480}, {301402, 1481}, {301403, 1482}, {301501, 1479}, {301502, 1483},
    {301503, 1484}, {301601, 2104}, {301602, 2105}, {301603, 2106}, {301701, 4192}, {301702, 4193},
    {301703, 4194}, {301801, 1512}, {301802, 1513}, {301803, 1514},
};
constexpr AuditLogCodeText backupTexts[] = {{306101, 3487}, {306102, 3416}};
constexpr AuditLogCodeText storageTexts[] = {{306201, 1573}, {306202, 1587}};
constexpr AuditLogCodeText systemTexts[] = {
    {306301, 492}, {306302, 4242}, {306303, 5784}, {306304, 2146},
    {306305, 2184}, {306306, 3289}, {306307, 3291}, {306308, 3107},
};
// Codes 301904 and 301905 share detail text 409; the target text tells them apart.
constexpr AuditLogCodeText userTexts[] = {{301901, 1511}, {301902, 1518}, {301903, 1519}, {301904, 409}, {301905, 409}};

}  // namespace

// The texts read the current language's string table at each call, so a language switch
// reaches records made before it.

Q7String AuditLogServiceSetup::targetText() const { return setupName; }

Q7String AuditLogServiceSetup::detailText() const {
    const int32_t id = textIdOf(code, setupTexts, 0);
    return id ? text(id) : Q7String();
}

Q7String AuditLogServiceSetupDevice::targetText() const {
    // The parentheses stay even when the qualifier is empty: "Door" with no qualifier gives
    // "Door()".
    return Q7String().format(u"%@(%@)", &setupName, &qualifier);
}

Q7String AuditLogServiceSetupDeviceGroup::targetText() const {
    // Built from the inside out: setup name "G", first "A" and second "B" give "G-B(A)". Without a
    // second name it is "G-(A)", and with neither name just "G", so no stray dash or brackets
    // appear.
    Q7String second = secondNameText();
    const Q7String first = firstNameText();
    if (!first.isEmpty()) second.appendFormat(u"(%@)", &first);
    Q7String result = setupName;
    if (!second.isEmpty()) result.appendFormat(u"-%@", &second);
    return result;
}

Q7String AuditLogServiceSetupUser::targetText() const {
    // These two codes show a fixed text as target and ignore the stored setup name.
    if (code == 301904) return text(7368);
    if (code == 301905) return text(7369);
    return setupName;
}

Q7String AuditLogServiceSetupUser::detailText() const {
    const int32_t id = textIdOf(code, userTexts, 0);
    return id ? withCommentTail(text(id)) : Q7String();
}

Q7String AuditLogServiceSetupBackup::detailText() const {
    const int32_t id = textIdOf(code, backupTexts, 0);
    return id ? withCommentTail(text(id)) : Q7String();
}

Q7String AuditLogServiceSetupStorage::detailText() const {
    const int32_t id = textIdOf(code, storageTexts, 0);
    return id ? withCommentTail(text(id)) : Q7String();
}

Q7String AuditLogServiceSetupSystem::detailText() const {
    const int32_t id = textIdOf(code, systemTexts, 0);
    return id ? withCommentTail(text(id)) : Q7String();
}

Q7String AuditLogServiceSetupSystem::nameText() const {
    Q7String result = AuditLogServiceSetupKind::nameText();
    // Operations started on the server itself carry no address: they name the local machine.
    const bool local = code == 306302 || code == 306305 || code == 306306 || code == 306307 || code == 306308;
    if (local && userAddress.isEmpty()) result.append(result.isEmpty() ? u"127.0.0.1" : u"(127.0.0.1)");
    return result;
}

}  // namespace Morv
