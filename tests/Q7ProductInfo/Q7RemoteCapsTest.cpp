// The remote-accessable, remote-access and remote-administration capability records: their
// three stored forms against layouts built from the item tables, fresh and with every member
// set; absent items; the authority set, the rules for records stored without the newer items
// and the password-recovery set-up as tables of cases; short streams and damaged archives.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "ItemTable.h"
#include "Q7ProductInfo/Q7ProductInfoCaps.h"

namespace Morv {
namespace {

using namespace testing;
using namespace Q7ProductInfoCaps;
using Type = Q7Archive::Type;

template <typename T>
bool same(const T& a, const T& b) {
    // Only the members listed in T::fields are compared; a member outside that list needs a check
    // of its own.
    return record::equalFields(a, b, T::fields);
}

// Empty lists are in the stream (as a count of 0) but not in the archive.
std::vector<StoredItem> archived(std::vector<StoredItem> items) {
    std::erase_if(items, [](const StoredItem& i) { return i.kind == StoredItem::Array && i.values.empty(); });
    return items;
}

template <typename T>
void expectForms(const T& record, const std::vector<StoredItem>& items) {
    // Two lists are needed, since an empty array takes up a count in the stream but no item in the
    // archive. Records are read back into a default-constructed T.
    expectStoredForms(record, archived(items), streamOf(items), [] { return T(); }, same<T>);
}

// Flags must use this helper and not u8: the archive keeps the two types apart, and reading a flag
// stored as UINT8 is expected to fail.
StoredItem b(uint8_t key, const char* name, bool value) { return scalar(key, name, Type::BOOL, value); }
StoredItem u8(uint8_t key, const char* name, int64_t value) { return scalar(key, name, Type::UINT8, value); }

// ---- RemoteAccessableCaps ----

std::vector<StoredItem> accessableItems(bool full) {
    // Rows must stay in key order, as the stream has no keys and is built from the order of the
    // list. Key 27 is not used. Fresh values are not all zero: item 20 starts true, 23 and 28
    // start at 1, so the full record gives these three other values.
    const bool on = full;
    return {
        b(1, "encryptPassword", on),   b(2, "supportSSL", on),      b(3, "supportRtp", on),
        b(4, "supportRtsp", on),       b(5, "supportAdmin", on),    b(6, "supportWatch", on),
        b(7, "supportSearch", on),     b(8, "supportAudio", on),    b(9, "supportRecord", on),
        b(10, "supportPelvane", on),   b(11, "supportNamvo", on),   b(12, "supportDdns", on),
        b(13, "supportOnvif", on),     b(14, "supportVnc", on),     u8(15, "supportPush", full ? 2 : 0),
        u8(16, "supportNemlo", full ? 3 : 0), u8(17, "portType", full ? 4 : 0),
        u8(18, "saveEncryptionType", full ? 5 : 0),
        array(19, "vncEncryptionType", Type::UINT8, full ? std::vector<int64_t>{1, 7} : std::vector<int64_t>{}),
        b(20, "supportUserIdCaseSensitive", !full), b(21, "supportControlCenterNonceLogin", on),
        u8(22, "supportVoip", full ? 6 : 0), u8(23, "exceptionHandlingVersion", full ? 2 : 1),
        array(24, "exceptionHandlings", Type::UINT16, full ? std::vector<int64_t>{2, 300} : std::vector<int64_t>{}),
        array(25, "", Type::UINT16, full ? std::vector<int64_t>{0, 65535} : std::vector<int64_t>{}),
        u8(26, "supportIntercom", full ? 8 : 0), u8(28, "supportWebServer", full ? 0 : 1),
    };
}

RemoteAccessableCaps fullAccessable() {
    RemoteAccessableCaps c;
    c.encryptPassword = c.supportSSL = c.supportRtp = c.supportRtsp = c.supportAdmin = c.supportWatch = true;
    c.supportSearch = c.supportAudio = c.supportRecord = c.supportPelvane = c.supportNamvo = c.supportDdns = true;
    c.supportOnvif = c.supportVnc = true;
    c.supportPush = 2;
    c.supportNemlo = 3;
    c.portType = 4;
    c.saveEncryptionType = 5;
    // Given in descending order on purpose: the member is sorted, so the stored form is 1, 7 as in
    // the table. The same goes for the two sets further down.
    c.vncEncryptionType = {7, 1};
    c.supportUserIdCaseSensitive = false;
    c.supportControlCenterNonceLogin = true;
    c.supportVoip = 6;
    c.exceptionHandlingVersion = 2;
    c.exceptionHandlings = {300, 2};
    c.unnamedSet25 = {65535, 0};
    c.supportIntercom = 8;
    // A fresh record has 1, so 0 is the value that differs here.
    c.supportWebServer = 0;
    return c;
}

TEST(RemoteAccessableCapsTest, StoredFormsMatchTheItemTable) {
    expectForms(RemoteAccessableCaps(), accessableItems(false));
    expectForms(fullAccessable(), accessableItems(true));
    // The terms follow the item order: 18 single bytes for items 1 to 18, a 4-byte count for the
    // empty list 19, one byte each for items 20 to 23, the counts of lists 24 and 25, and one byte
    // each for items 26 and 28. That makes 36.
    EXPECT_EQ(streamBytes(RemoteAccessableCaps()).size(), 18u + 4 + 4 + 4 + 4 + 2);
}

// ---- RemoteAccessCaps ----

std::vector<StoredItem> accessItems(bool full) {
    return {
        u8(1, "adminCount", full ? 1 : 0),
        u8(2, "watchCount", full ? 2 : 0),
        u8(3, "searchCount", full ? 3 : 0),
        u8(4, "recordCount", full ? 4 : 0),
        u8(5, "audioInCount", full ? 5 : 0),
        u8(6, "audioOutCount", full ? 6 : 0),
        scalar(7, "authorities", Type::UINT32, full ? 0x80000005ll : 0),
        u8(8, "support2FA", full ? 7 : 0),
        array(9, "twoFAFunctions", Type::UINT8, full ? std::vector<int64_t>{1, 3} : std::vector<int64_t>{}),
        array(10, "allAuthorities", Type::INT32,
              full ? std::vector<int64_t>{INT32_MIN, -7, 1, 4} : std::vector<int64_t>{}),
        u8(11, "backupCount", full ? 8 : 0),
        u8(12, "fandorWizardCount", full ? 9 : 0),
    };
}

// The set already holds the values of the mask: 0x80000005 has bits 0, 2 and 31, which are 1, 4
// and INT32_MIN as signed numbers. Storing therefore adds nothing and the record still equals its
// loaded copy. The -7 belongs to no single bit and shows that other values are kept.
RemoteAccessCaps fullAccess() {
    RemoteAccessCaps c;
    c.adminCount = 1;
    c.watchCount = 2;
    c.searchCount = 3;
    c.recordCount = 4;
    c.audioInCount = 5;
    c.audioOutCount = 6;
    c.authorities = 0x80000005u;
    c.support2FA = 7;
    c.twoFAFunctions = {3, 1};
    c.allAuthorities = {-7, 1, 4, INT32_MIN};
    c.backupCount = 8;
    c.fandorWizardCount = 9;
    return c;
}

TEST(RemoteAccessCapsTest, StoredFormsMatchTheItemTable) {
    expectForms(RemoteAccessCaps(), accessItems(false));
    expectForms(fullAccess(), accessItems(true));
    // Six counts, four bytes of mask, one byte for support2FA, two empty lists of four bytes each
    // and two more counts: 6 + 4 + 1 + 8 + 2 = 21.
    EXPECT_EQ(hex(streamBytes(RemoteAccessCaps())), hex(Bytes(21, 0)));
}

// Storing is not a read-only step: it first puts the value of each mask bit into allAuthorities of
// the record itself, so mask 5 adds 1 and 4. Both the bytes written and the member afterwards are
// checked, for the archive and for the stream.
TEST(RemoteAccessCapsTest, StoringAddsTheAuthoritiesOfTheMask) {
    RemoteAccessCaps c;
    c.authorities = 5;
    auto items = accessItems(false);
    // Keys run from 1 without a gap in this table, so the index is the key minus 1: index 6 is
    // item 7 and index 9 is item 10.
    items[6] = scalar(7, "authorities", Type::UINT32, 5);
    items[9] = array(10, "allAuthorities", Type::INT32, {1, 4});
    EXPECT_EQ(hex(archiveBytes([&](Q7Archive& a) { c.archive(a); })), hex(handArchiveOf(archived(items))));
    EXPECT_EQ(c.allAuthorities, (std::set<int32_t>{1, 4}));

    RemoteAccessCaps s;
    // The top bit alone becomes INT32_MIN, and 77, which is not in the mask, stays. As the set is
    // ordered by signed value, INT32_MIN is stored first.
    s.authorities = 0x80000000u;
    s.allAuthorities = {77};
    items[6] = scalar(7, "authorities", Type::UINT32, 0x80000000ll);
    items[9] = array(10, "allAuthorities", Type::INT32, {INT32_MIN, 77});
    EXPECT_EQ(hex(streamBytes(s)), hex(streamOf(items)));
    EXPECT_EQ(s.allAuthorities, (std::set<int32_t>{INT32_MIN, 77}));

    RemoteAccessCaps x;
    // All 32 bits are set and give 32 values. The 3 is not a single bit, so it stays as an extra
    // one and the size is 33.
    x.authorities = 0xFFFFFFFFu;
    x.allAuthorities = {3};
    x.setAllAuthoritiesFromMask();
    EXPECT_EQ(x.allAuthorities.size(), 33u);
    EXPECT_TRUE(x.allAuthorities.count(3) && x.allAuthorities.count(1 << 30) && x.allAuthorities.count(INT32_MIN));
}

TEST(RemoteAccessCapsTest, ReadingRefillsTheAuthoritiesOfTheMask) {
    // Item 10 absent, or holding other values: the bits of the mask are always there after.
    auto items = accessItems(true);
    items[9] = array(10, "allAuthorities", Type::INT32, {-7});
    for (const auto& list : {without(items, {10}), items}) {
        RemoteAccessCaps c;
        // The 99 must be gone in both cases: reading replaces the old set before the values of the
        // mask are added.
        c.allAuthorities = {99};
        readArchive(handArchiveOf(list), [&](Q7Archive& a) { c.unarchive(a); });
        std::set<int32_t> expected{1, 4, INT32_MIN};
        // Equal sizes mean that item 10 was left in, and only then can -7 have come from the
        // archive.
        if (list.size() == items.size()) expected.insert(-7);
        EXPECT_EQ(c.allAuthorities, expected);
    }
    RemoteAccessCaps c;
    readStream(streamOf(items), c);
    EXPECT_EQ(c.allAuthorities, (std::set<int32_t>{INT32_MIN, -7, 1, 4}));
}

// ---- RemoteAdminCaps ----

std::vector<StoredItem> adminItems(bool full) {
    // Picks the value of the full or the fresh record for a row. The second argument is the fresh
    // value, which is not zero for items 12, 15, 20, 24, 34 and 36.
    const auto v = [full](int64_t set, int64_t fresh) { return full ? set : fresh; };
    // Fresh lists are empty, apart from item 32, which starts as {2} and is therefore written out
    // in its row.
    const auto list = [full](std::vector<int64_t> values) { return full ? values : std::vector<int64_t>{}; };
    return {
        b(1, "remotePanicRecording", full),
        u8(2, "upgradeType", v(2, 0)),
        b(3, "eventLog", full),
        b(4, "debugLog", full),
        b(5, "setupWithExclusion", full),
        b(6, "partialSetup", full),
        u8(7, "partialSetupVersion", v(3, 0)),
        u8(8, "logSearchFilter", v(4, 0)),
        array(9, "remoteResetTypes", Type::UINT8, list({0, 255})),
        b(10, "deviceInfo", full),
        u8(11, "beepControl", v(5, 0)),
        u8(12, "setupWithExcludeVersion", v(6, 1)),
        u8(13, "uPnPCheckVersion", v(7, 0)),
        scalar(14, "deviceControlVersion", Type::UINT16, v(513, 0)),
        u8(15, "dulvSetupType", v(9, 5)),
        array(16, "deviceControlTypes", Type::UINT16, list({1, 40000})),
        u8(17, "logType", v(10, 0)),
        u8(18, "crmRemoteControlType", v(11, 0)),
        u8(19, "crmRemoteDiagnosisType", v(12, 0)),
        u8(20, "setupType", v(13, 1)),
        u8(21, "instantRecordingType", v(14, 0)),
        u8(22, "dynamicValidValueProtocol", v(15, 0)),
        array(23, "passwordReissueMethods", Type::UINT8, list({3, 98, 103})),
        u8(24, "regModePasswordResetType", v(16, 1)),
        u8(25, "remoteUpgradeProtocolVersion", v(17, 0)),
        u8(26, "cameraRegMapExportVersion", v(18, 0)),
        u8(27, "registerProtocolType", v(19, 0)),
        array(28, "addressConfigurationTypes", Type::UINT8, list({2})),
        u8(29, "factoryDiagnosisSupportVersion", v(20, 0)),
        u8(30, "remoteKeyboardMouseControlVersion", v(21, 0)),
        u8(31, "troubleshootDumpSupportType", v(22, 0)),
        array(32, "mandatoryRecoveryAuthTypes", Type::INT8, full ? std::vector<int64_t>{-1, 0, 1} : std::vector<int64_t>{2}),
        u8(33, "passwordComplexityType", v(23, 0)),
        u8(34, "timeZoneDbVersion", v(24, 2)),
        u8(35, "remoteCheckProtocolType", v(25, 0)),
        u8(36, "mandatoryRecoveryAuthTypesUsage", v(26, 1)),
        u8(37, "selfGuardCommandProtocolType", v(27, 0)),
        array(38, "siProtocolSupportTypes", Type::UINT16, list({7, 8})),
        array(39, "", Type::UINT16, list({9})),
        u8(40, "", v(28, 0)),
        u8(41, "initialAccountConfigType", v(29, 0)),
        u8(42, "packageSignatureType", v(30, 0)),
        array(43, "secureBootSupportTypes", Type::UINT8, list({4, 5})),
        u8(44, "cameraWebSetupVersion", v(31, 0)),
    };
}

// Nearly every number differs from its neighbours', so that two swapped members show up. The
// values must match adminItems(true), and the sets are again given out of order to show that they
// are stored sorted.
RemoteAdminCaps fullAdmin() {
    RemoteAdminCaps c;
    c.remotePanicRecording = c.eventLog = c.debugLog = c.setupWithExclusion = c.partialSetup = c.deviceInfo = true;
    c.upgradeType = 2;
    c.partialSetupVersion = 3;
    c.logSearchFilter = 4;
    c.remoteResetTypes = {255, 0};
    c.beepControl = 5;
    c.setupWithExcludeVersion = 6;
    c.uPnPCheckVersion = 7;
    // 513 is 2 * 256 + 1, so it does not fit one byte and its two bytes differ; a lost or swapped
    // byte would be noticed.
    c.deviceControlVersion = 513;
    c.dulvSetupType = 9;
    c.deviceControlTypes = {40000, 1};
    c.logType = 10;
    c.crmRemoteControlType = 11;
    c.crmRemoteDiagnosisType = 12;
    c.setupType = 13;
    c.instantRecordingType = 14;
    c.dynamicValidValueProtocol = 15;
    c.passwordReissueMethods = {103, 98, 3};
    c.regModePasswordResetType = 16;
    c.remoteUpgradeProtocolVersion = 17;
    c.cameraRegMapExportVersion = 18;
    c.registerProtocolType = 19;
    c.addressConfigurationTypes = {2};
    c.factoryDiagnosisSupportVersion = 20;
    c.remoteKeyboardMouseControlVersion = 21;
    c.troubleshootDumpSupportType = 22;
    c.mandatoryRecoveryAuthTypes = {1, 0, -1};
    c.passwordComplexityType = 23;
    c.timeZoneDbVersion = 24;
    c.remoteCheckProtocolType = 25;
    c.mandatoryRecoveryAuthTypesUsage = 26;
    c.selfGuardCommandProtocolType = 27;
    c.siProtocolSupportTypes = {8, 7};
    c.unnamedSet39 = {9};
    c.unnamedValue40 = 28;
    c.initialAccountConfigType = 29;
    c.packageSignatureType = 30;
    c.secureBootSupportTypes = {5, 4};
    c.cameraWebSetupVersion = 31;
    return c;
}

TEST(RemoteAdminCapsTest, StoredFormsMatchTheItemTable) {
    expectForms(RemoteAdminCaps(), adminItems(false));
    expectForms(fullAdmin(), adminItems(true));
    // The table has 44 items. Eight are lists with a 4-byte count, 32 bytes in all, and item 32
    // adds one byte for its single element. Of the 36 other items, item 14 takes two bytes and the
    // rest one, which makes 37. Together 32 + 1 + 37 = 70.
    EXPECT_EQ(streamBytes(RemoteAdminCaps()).size(), 70u);
}

TEST(RemoteAdminCapsTest, CopiesCarryTheUnstoredDefault) {
    RemoteAdminCaps c = fullAdmin();
    // This member has no item in the table, so the tests of the stored forms cannot show whether a
    // copy carries it. It supplies dulvSetupType when item 15 is absent.
    c.dulvSetupTypeDefault = 11;
    const RemoteAdminCaps copy(c);
    EXPECT_TRUE(same(copy, c));
    EXPECT_EQ(copy.dulvSetupTypeDefault, 11);
    RemoteAdminCaps moved;
    // Assigns from a temporary copy, so c itself stays intact for the comparison that follows.
    moved = RemoteAdminCaps(c);
    EXPECT_TRUE(same(moved, c));
    EXPECT_EQ(moved.dulvSetupTypeDefault, 11);
}

// ---- Absent items ----

// One item left out of a full record's group, read into a full record: what the member holds
// afterwards, given as a change to the full record.
template <typename T>
struct AbsentCase {
    uint8_t key;
    // Gets a copy of the full record and changes it to what is expected after reading; leaving it
    // alone means that the old value is kept.
    std::function<void(T&)> expect;
};

template <typename T>
void expectAbsentCases(const T& full, const std::vector<StoredItem>& items, const std::vector<AbsentCase<T>>& cases) {
    // A new row in an item table needs a case as well, otherwise the test stops here before
    // reading anything.
    ASSERT_EQ(cases.size(), items.size()) << "one case per item";
    for (const auto& c : cases) {
        T expected = full;
        c.expect(expected);
        for (bool xml : {false, true}) {
            // The target is full and not fresh, so a member that reading merely skips keeps its
            // old value and can be told from one that is reset.
            T read = full;
            const auto reader = [&](Q7Archive& a) { read.unarchive(a); };
            const auto list = without(items, {c.key});
            if (xml) readXml(xmlDocumentOf(list), reader);
            else readArchive(handArchiveOf(list), reader);
            EXPECT_TRUE(same(read, expected)) << "key " << int(c.key) << (xml ? " xml" : " binary");
        }
    }
}

// Sets the member to zero, false or an empty set, which may differ from the value of a fresh
// record. These macros use the name T, so each test has to define it first.
#define ZERO(key, member) AbsentCase<T>{key, [](T& r) { r.member = {}; }}
// A value with commas, such as a set in braces, needs parentheses around it, or the preprocessor
// would split it into several arguments.
#define VALUE(key, member, value) AbsentCase<T>{key, [](T& r) { r.member = value; }}
#define KEEPS(key) AbsentCase<T>{key, [](T&) {}}

TEST(RemoteAccessableCapsTest, AbsentItems) {
    using T = RemoteAccessableCaps;
    // Absent is not the same as fresh: exceptionHandlingVersion drops to 0, although a new record
    // has 1. Without item 28 the web server value comes from supportPelvane, which is true in the
    // full record, hence 1. Without item 10 the stored item 28 still decides, so the web server
    // stays 0.
    expectAbsentCases<T>(fullAccessable(), accessableItems(true),
                         {ZERO(1, encryptPassword), ZERO(2, supportSSL), ZERO(3, supportRtp), ZERO(4, supportRtsp),
                          ZERO(5, supportAdmin), ZERO(6, supportWatch), ZERO(7, supportSearch),
                          ZERO(8, supportAudio), ZERO(9, supportRecord),
                          // Without the protocol the web server follows it as well.
                          AbsentCase<T>{10, [](T& r) { r.supportPelvane = false; }}, ZERO(11, supportNamvo),
                          ZERO(12, supportDdns), ZERO(13, supportOnvif), ZERO(14, supportVnc), ZERO(15, supportPush),
                          ZERO(16, supportNemlo), ZERO(17, portType), KEEPS(18), ZERO(19, vncEncryptionType),
                          VALUE(20, supportUserIdCaseSensitive, true), ZERO(21, supportControlCenterNonceLogin),
                          ZERO(22, supportVoip), ZERO(23, exceptionHandlingVersion), ZERO(24, exceptionHandlings),
                          ZERO(25, unnamedSet25), ZERO(26, supportIntercom), VALUE(28, supportWebServer, 1)});

    // With no items at all supportPelvane is false, and the web server value derived from it is 0
    // and not the 1 of a new record.
    RemoteAccessableCaps fresh;
    readArchive(handArchiveOf({}), [&](Q7Archive& a) { fresh.unarchive(a); });
    EXPECT_EQ(fresh.exceptionHandlingVersion, 0);
    EXPECT_EQ(fresh.supportWebServer, 0);
    EXPECT_TRUE(fresh.supportUserIdCaseSensitive);
    // The reverse: item 10 alone, read as true, is enough to bring the web server value to 1.
    RemoteAccessableCaps pelvane;
    readXml(xmlDocumentOf({b(10, "supportPelvane", true)}), [&](Q7Archive& a) { pelvane.unarchive(a); });
    EXPECT_EQ(pelvane.supportWebServer, 1);
    RemoteAccessableCaps kept;
    kept.saveEncryptionType = 1;
    readArchive(handArchiveOf({}), [&](Q7Archive& a) { kept.unarchive(a); });
    EXPECT_EQ(kept.saveEncryptionType, 1);
}

// Without item 10 the set is rebuilt from the mask alone and loses -7. Without item 7 the mask is
// 0, but the set comes from its own item and stays complete.
TEST(RemoteAccessCapsTest, AbsentItems) {
    using T = RemoteAccessCaps;
    // Without the mask, the stored set still holds its bits.
    expectAbsentCases<T>(fullAccess(), accessItems(true),
                         {ZERO(1, adminCount), ZERO(2, watchCount), ZERO(3, searchCount), ZERO(4, recordCount),
                          ZERO(5, audioInCount), ZERO(6, audioOutCount), ZERO(7, authorities), ZERO(8, support2FA),
                          ZERO(9, twoFAFunctions), VALUE(10, allAuthorities, (std::set<int32_t>{1, 4, INT32_MIN})),
                          ZERO(11, backupCount), ZERO(12, fandorWizardCount)});
}

TEST(RemoteAdminCapsTest, AbsentItems) {
    using T = RemoteAdminCaps;
    // Several results depend on a second item. Without item 5 the exclusion version remains 6,
    // because item 12 is there; without item 12 it becomes 1, because the flag of item 5 is true.
    // Item 15 falls back to dulvSetupTypeDefault, which is 5 here. Items 24, 34 and 36 go to 0,
    // not to their fresh values 1, 2 and 1.
    expectAbsentCases<T>(
        fullAdmin(), adminItems(true),
        {ZERO(1, remotePanicRecording), ZERO(2, upgradeType), ZERO(3, eventLog), ZERO(4, debugLog),
         // The exclusion version follows the exclusion flag only when its own item is absent.
         ZERO(5, setupWithExclusion), ZERO(6, partialSetup), ZERO(7, partialSetupVersion), ZERO(8, logSearchFilter),
         ZERO(9, remoteResetTypes), ZERO(10, deviceInfo), ZERO(11, beepControl), VALUE(12, setupWithExcludeVersion, 1),
         ZERO(13, uPnPCheckVersion),
         // Version 0 then, and with item 16 present the types are as stored.
         ZERO(14, deviceControlVersion), VALUE(15, dulvSetupType, 5),
         // Version 513 is neither 1 nor 2: the types are emptied.
         ZERO(16, deviceControlTypes), ZERO(17, logType), ZERO(18, crmRemoteControlType),
         ZERO(19, crmRemoteDiagnosisType), VALUE(20, setupType, 1), ZERO(21, instantRecordingType),
         ZERO(22, dynamicValidValueProtocol), ZERO(23, passwordReissueMethods), ZERO(24, regModePasswordResetType),
         ZERO(25, remoteUpgradeProtocolVersion), ZERO(26, cameraRegMapExportVersion), ZERO(27, registerProtocolType),
         ZERO(28, addressConfigurationTypes), ZERO(29, factoryDiagnosisSupportVersion),
         ZERO(30, remoteKeyboardMouseControlVersion), ZERO(31, troubleshootDumpSupportType),
         ZERO(32, mandatoryRecoveryAuthTypes), ZERO(33, passwordComplexityType), ZERO(34, timeZoneDbVersion),
         ZERO(35, remoteCheckProtocolType), ZERO(36, mandatoryRecoveryAuthTypesUsage),
         ZERO(37, selfGuardCommandProtocolType), ZERO(38, siProtocolSupportTypes), ZERO(39, unnamedSet39),
         ZERO(40, unnamedValue40), ZERO(41, initialAccountConfigType), ZERO(42, packageSignatureType),
         ZERO(43, secureBootSupportTypes), ZERO(44, cameraWebSetupVersion)});

    // Reading an archive without items into a new record still changes it: only the two setup
    // types keep their non-zero start values, while the others checked here drop to 0 or become
    // empty.
    RemoteAdminCaps fresh;
    readArchive(handArchiveOf({}), [&](Q7Archive& a) { fresh.unarchive(a); });
    EXPECT_EQ(fresh.dulvSetupType, 5);
    EXPECT_EQ(fresh.setupType, 1);
    EXPECT_EQ(fresh.setupWithExcludeVersion, 0);
    EXPECT_EQ(fresh.timeZoneDbVersion, 0);
    EXPECT_EQ(fresh.regModePasswordResetType, 0);
    EXPECT_EQ(fresh.mandatoryRecoveryAuthTypesUsage, 0);
    EXPECT_TRUE(fresh.mandatoryRecoveryAuthTypes.empty());
}

#undef ZERO
#undef VALUE
#undef KEEPS

// ---- Rules for records stored without the newer items ----

TEST(RemoteAdminCapsTest, LegacyReadRules) {
    struct Case {
        const char* what;
        std::vector<StoredItem> items;
        // The device control types held by the record before reading; they show whether reading
        // adds to them, replaces them or clears them.
        std::set<uint16_t> before;
        uint8_t defaultSetupType;
        std::function<bool(const RemoteAdminCaps&)> holds;
    };
    const auto version = [](int64_t v) { return scalar(14, "deviceControlVersion", Type::UINT16, v); };
    const auto types = [](std::vector<int64_t> v) { return array(16, "deviceControlTypes", Type::UINT16, v); };
    // The set is captured by value, since the returned check is called long after this helper's
    // argument is gone.
    const auto typesAre = [](std::set<uint16_t> s) {
        return [s](const RemoteAdminCaps& r) { return r.deviceControlTypes == s; };
    };
    // Stored types always win and replace the old set, with the repeated 7 stored once. Without
    // them, version 2 adds type 1 to what is there, so {9} becomes {1, 9}, while version 1 or no
    // version leaves the set empty. The other rows cover the exclusion version and the setup type,
    // which are derived only when their own items are absent.
    const Case cases[] = {
        {"version 2 without types", {version(2)}, {}, 5, typesAre({1})},
        {"version 2 without types keeps the others", {version(2)}, {9}, 5, typesAre({1, 9})},
        {"version 1 without types", {version(1)}, {9}, 5, typesAre({})},
        {"no version, no types", {}, {9}, 5, typesAre({})},
        {"version 1 with types", {version(1), types({5, 7})}, {9}, 5, typesAre({5, 7})},
        {"version 2 with types", {version(2), types({7, 5, 7})}, {9}, 5, typesAre({5, 7})},
        {"types without version", {types({5})}, {9}, 5, typesAre({5})},
        {"exclusion without its version", {b(5, "setupWithExclusion", true)}, {}, 5,
         [](const RemoteAdminCaps& r) { return r.setupWithExcludeVersion == 1; }},
        {"no exclusion, no version", {b(5, "setupWithExclusion", false)}, {}, 5,
         [](const RemoteAdminCaps& r) { return r.setupWithExcludeVersion == 0; }},
        {"setup type from the record's default", {}, {}, 9,
         [](const RemoteAdminCaps& r) { return r.dulvSetupType == 9; }},
        {"stored setup type", {u8(15, "dulvSetupType", 3)}, {}, 9,
         [](const RemoteAdminCaps& r) { return r.dulvSetupType == 3; }},
    };
    for (const auto& c : cases) {
        for (bool xml : {false, true}) {
            RemoteAdminCaps r;
            r.deviceControlTypes = c.before;
            // Set before reading, because unarchive takes the fallback for item 15 from the record
            // itself.
            r.dulvSetupTypeDefault = c.defaultSetupType;
            const auto reader = [&](Q7Archive& a) { r.unarchive(a); };
            if (xml) readXml(xmlDocumentOf(c.items), reader);
            else readArchive(handArchiveOf(c.items), reader);
            EXPECT_TRUE(c.holds(r)) << c.what << (xml ? " xml" : " binary");
        }
    }
}

// A damaged item 16 keeps the types read before it, and the record's holder goes on reading
// in its own group.
TEST(RemoteAdminCapsTest, ADamagedDeviceControlListKeepsTheTypesBeforeIt) {
    struct Case {
        const char* what;
        HandItem item16;
        int64_t version;
        std::set<uint16_t> expected;
    };
    // An array is a group with its count under key 1 and its data under key 2, and each row breaks
    // one part of that. In the last row four bytes hold two 16-bit elements, but the count says 4.
    // The record starts with {9}: the rows with version 3 keep it, those with version 1 end with
    // {0}.
    const Case cases[] = {
        {"a scalar", scalarItem<uint16_t>(16, 5), 1, {0}},
        {"a count without data", groupItem(16, {scalarItem<uint32_t>(1, 3)}), 3, {9}},
        {"a count beyond the archive", groupItem(16, {scalarItem<uint32_t>(1, 0xFFFFFF00u)}), 1, {0}},
        {"a count of another type", groupItem(16, {scalarItem<uint8_t>(1, 3)}), 3, {9}},
        {"data shorter than the count",
         groupItem(16, {scalarItem<uint32_t>(1, 4), {2, Type::BINARY, Bytes{1, 0, 2, 0}, {}}}), 1, {0}},
    };
    for (const auto& c : cases) {
        auto items = adminItems(true);
        // Index 13 is item 14, as the keys run from 1 without a gap. The version is stored ahead
        // of item 16.
        items[13] = scalar(14, "deviceControlVersion", Type::UINT16, c.version);
        std::vector<HandItem> hand;
        // Only item 16 is swapped for the damaged one; the other items remain valid, so the last
        // one, item 44, can prove that reading went on.
        for (const auto& item : items) hand.push_back(item.key == 16 ? c.item16 : handItemOf(item));
        // The record sits in a group of its holder, followed by an item of the holder's own.
        const Bytes bytes = handArchive({groupItem(73, hand), scalarItem<uint32_t>(74, 1234)});
        RemoteAdminCaps r;
        r.deviceControlTypes = {9};
        readArchive(bytes, [&](Q7Archive& a) {
            // The damage must stay inside the list: readObject still reports success, and item 74
            // can only be found if the archive has left the record's group properly.
            EXPECT_TRUE(a.readObject(73, r));
            uint32_t after = 0;
            EXPECT_TRUE(a.read(74, after)) << c.what;
            EXPECT_EQ(after, 1234u) << c.what;
        });
        EXPECT_EQ(r.deviceControlTypes, c.expected) << c.what;
        EXPECT_EQ(r.cameraWebSetupVersion, 31) << c.what;
    }
}

// ---- Password recovery ----

TEST(RemoteAdminCapsTest, PasswordRecoverySetUp) {
    // The first five members are the arguments of initPasswordRecoveryCaps, the other five the
    // results expected in the record.
    struct Case {
        int32_t oem;
        int32_t firmwareType;
        uint8_t resetClass;
        bool unrestricted;
        bool withMethod103;
        std::set<uint8_t> methods;
        uint8_t regMode;
        uint8_t complexity;
        std::set<int8_t> mandatory;
        uint8_t usage;
    };
    // Some rows differ in a single argument: with oem 1, firmware 0 and reset class 2, setting
    // unrestricted widens the methods from {103} to {1, 98, 99, 103}. In all rows regMode is 2
    // exactly when method 98 is present, and complexity is 0 exactly when there are no methods.
    // Clearing withMethod103 leaves 103 out.
    const Case cases[] = {
        {200, 0, 2, false, true, {0, 1, 3, 98, 99, 103}, 2, 1, {0, 1, 2}, 2},
        {1, 0, 2, false, true, {103}, 1, 1, {2}, 1},
        {520, 0, 8, false, true, {3, 98, 103}, 2, 1, {2}, 1},
        {620, 0, 8, true, true, {}, 1, 0, {2}, 1},
        {220, 3, 2, false, true, {}, 1, 0, {2}, 1},
        {1, 3, 2, false, true, {3, 98, 103}, 2, 2, {2}, 1},
        {1, 1, 8, false, true, {0, 1, 3, 98, 99, 103}, 2, 1, {0, 2}, 1},
        {200, 0, 8, false, true, {0, 1, 3, 98, 99, 103}, 2, 1, {0, 1, 2}, 2},
        {1, 0, 2, true, true, {1, 98, 99, 103}, 2, 1, {2}, 1},
        {1, 0, 0, true, true, {103}, 1, 1, {2}, 1},
        {1, 0, 8, false, false, {1, 3, 98, 99}, 2, 1, {2}, 1},
        {22, 10, 0, false, true, {0, 1, 98, 99, 103}, 2, 1, {0, 2}, 1},
        {3, 3, 8, false, true, {3, 98, 103}, 2, 2, {2}, 1},
        {610, 0, 2, false, false, {0, 1, 3, 98, 99}, 2, 1, {0, 2}, 1},
    };
    for (const auto& c : cases) {
        RemoteAdminCaps r;
        // These start values differ from the expected 1 and 0, so the row shows that the set-up
        // writes both members even when it offers no methods.
        if (c.oem == 220) {
            r.regModePasswordResetType = 2;
            r.passwordComplexityType = 3;
        }
        RemoteAdminCaps::initPasswordRecoveryCaps(r, c.oem, c.firmwareType, c.resetClass, c.unrestricted,
                                                  c.withMethod103);
        const std::string what = "oem " + std::to_string(c.oem) + " firmware " + std::to_string(c.firmwareType) +
                                 " reset " + std::to_string(c.resetClass);
        EXPECT_EQ(r.passwordReissueMethods, c.methods) << what;
        EXPECT_EQ(r.regModePasswordResetType, c.regMode) << what;
        EXPECT_EQ(r.passwordComplexityType, c.complexity) << what;
        EXPECT_EQ(r.mandatoryRecoveryAuthTypes, c.mandatory) << what;
        EXPECT_EQ(r.mandatoryRecoveryAuthTypesUsage, c.usage) << what;
    }
}

// ---- Bad input ----

template <typename T>
void expectShortStreamsFail(const T& full) {
    // Each length from 0 to one byte short of the whole stream is tried with a new record, so
    // every field and every list count gets cut at some point. A shortened stream has to end in
    // the range failure and not in some other exception.
    const Bytes bytes = streamBytes(full);
    for (size_t n = 0; n < bytes.size(); ++n) {
        T r;
        EXPECT_THROW(readExactStream(Bytes(bytes.begin(), bytes.begin() + n), r), Q7RangeException) << n;
    }
}

TEST(RemoteCapsBadInputTest, StreamsThatEndEarlyFail) {
    expectShortStreamsFail(fullAccessable());
    expectShortStreamsFail(fullAccess());
    expectShortStreamsFail(fullAdmin());
    // The fresh record is tried as well, because its lists are almost all empty and the cuts fall
    // on counts without elements.
    expectShortStreamsFail(RemoteAdminCaps());
}

TEST(RemoteCapsBadInputTest, StreamCountsBeyondTheDataFailBeforeAllocating) {
    // The count of vncEncryptionType, after the first 18 bytes.
    for (uint32_t count : {0xFFFFFFFFu, 0x10000000u, 20u}) {
        Bytes bytes(18, 0);
        append32(bytes, count);
        // Sixteen bytes follow the count, so even the smallest count of 20 asks for more one-byte
        // elements than there are.
        bytes.resize(bytes.size() + 16, 0);
        RemoteAccessableCaps r;
        EXPECT_THROW(readStream(bytes, r), Q7RangeException) << count;
    }
    // Eleven bytes cover the six counts, the 4-byte mask and support2FA. Then comes an empty
    // twoFAFunctions, and the large count stands at the very end with no data behind it.
    Bytes bytes(11, 0);
    append32(bytes, 0);
    append32(bytes, 0x7FFFFFFF);  // allAuthorities
    RemoteAccessCaps r;
    EXPECT_THROW(readStream(bytes, r), Q7RangeException);
}

TEST(RemoteCapsBadInputTest, ItemsOfAnotherTypeRaiseTheArchiveFailure) {
    struct Case {
        const char* what;
        std::function<void(Q7Archive&)> read;
        std::vector<StoredItem> items;
        // A binary array keeps no element type, only the elements' width.
        bool binaryTellsIt = true;
    };
    const auto accessable = [](Q7Archive& a) { RemoteAccessableCaps r; r.unarchive(a); };
    const auto access = [](Q7Archive& a) { RemoteAccessCaps r; r.unarchive(a); };
    const auto admin = [](Q7Archive& a) { RemoteAdminCaps r; r.unarchive(a); };
    // Each row stores one item with a type other than the one its reader asks for. Rows marked
    // false have elements of the same width, such as UINT32 for INT32, which a binary array cannot
    // tell apart.
    const Case cases[] = {
        {"flag as uint8", accessable, {u8(1, "encryptPassword", 1)}},
        {"set as a scalar", accessable, {u8(19, "vncEncryptionType", 1)}},
        {"set of another element type", accessable, {array(24, "exceptionHandlings", Type::UINT8, {1})}},
        {"mask as int32", access, {scalar(7, "authorities", Type::INT32, 5)}},
        {"authorities as uint32", access, {array(10, "allAuthorities", Type::UINT32, {1})}, false},
        {"version as uint8", admin, {u8(14, "deviceControlVersion", 2)}},
        {"recovery types as uint8", admin, {array(32, "mandatoryRecoveryAuthTypes", Type::UINT8, {1})}, false},
    };
    for (const auto& c : cases) {
        for (bool xml : {false, true}) {
            // Such a row would be read without an error from the binary form, so it is run as XML
            // only.
            if (!xml && !c.binaryTellsIt) continue;
            try {
                if (xml) readXml(xmlDocumentOf(c.items), c.read);
                else readArchive(handArchiveOf(c.items), c.read);
                // Reached only when reading did not throw, which means the wrong type was
                // accepted.
                ADD_FAILURE() << c.what << " read";
            } catch (const Q7RangeException&) {
                // Handled separately from the general failure, so that a type mismatch reported as
                // a range failure counts as an error.
                ADD_FAILURE() << c.what << ": a range failure";
            } catch (const Q7Exception& e) {
                // Elements of another width make a binary data item of another size.
                EXPECT_TRUE(e.code() == Q7Archive::WrongType || (!xml && e.code() == Q7Archive::WrongSize))
                    << c.what << (xml ? " xml" : " binary") << " code " << e.code();
            }
        }
    }
}

// A shortened archive may be read, with items absent, or may raise Q7Exception; both are accepted.
// Any other exception leaves the loop and fails the test.
TEST(RemoteCapsBadInputTest, TruncatedArchivesFailCleanly) {
    const Bytes bytes = handArchiveOf(archived(adminItems(true)));
    for (size_t n = 0; n < bytes.size(); ++n) {
        RemoteAdminCaps r;
        try {
            readArchive(Bytes(bytes.begin(), bytes.begin() + n), [&](Q7Archive& a) { r.unarchive(a); });
        } catch (const Q7Exception&) {
        }
    }
    // An array count beyond the archive is refused as damage.
    std::vector<HandItem> hand{groupItem(9, {scalarItem<uint32_t>(1, 0xFFFFFFFFu)})};
    RemoteAccessCaps r;
    try {
        readArchive(handArchive(hand), [&](Q7Archive& a) { r.unarchive(a); });
        ADD_FAILURE() << "a hostile count read";
    } catch (const Q7Exception& e) {
        // Unlike item 16 of RemoteAdminCaps, where a damaged list is tolerated, a bad count in
        // this list has to stop the reading.
        EXPECT_EQ(e.code(), Q7Archive::Corrupt);
    }
}

}  // namespace
}  // namespace Morv
