/*
 * Compares the stored forms of an HTTP send target with archives and streams laid out by hand,
 * then reads those bytes back into new targets. Most tests turn on the password: it is written as
 * a group at key 6, still accepted as plain text at key 4, and put under the archive's own key
 * when passwordArchiveEncryption is on. Expected bytes are built from the tested target's own
 * cipher text and salt, because enciphering the same text again gives another salt.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PasswordTestSupport.h"
#include "StreamTestSupport.h"
#include "Q7Foundation/Q7ArchiveLists.h"
#include "admin/HttpSendAction.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

using Target = HttpSendAction::HttpSendTarget;

class HttpTargetTest : public PasswordTest {};

// Takes kind, cipher text and salt as they stand in the password, so the caller must pass the very
// object whose archive is being checked.
HandItem passwordItem(uint8_t key, const PasswordString& password) {
    return groupItem(key, {scalarItem<uint8_t>(1, password.kind), stringItem(2, password.cipherText.toStdString()),
                           stringItem(3, password.salt.toStdString())});
}

// The items in the order the target writes them. Key 4 is absent on purpose: it is read from older
// archives but not written.
std::vector<HandItem> targetItems(const std::string& address, const std::string& user, uint16_t port,
                                  const PasswordString& password) {
    return {stringItem(1, address), stringItem(3, user), scalarItem<uint16_t>(5, port), passwordItem(6, password)};
}

// Port 65535 is the largest UINT16, so a signed or narrower conversion on the way would change it.
Target sample() {
    Target t;
    t.address = Q7String(u"10.1.2.3");
    t.userName = Q7String(u"notifier");
    t.port = 65535;
    t.password.set(Q7String(u"s3cret pw"));
    return t;
}

// An empty password is not left out: key 6 still holds a group with kind 0 and two empty texts.
TEST_F(HttpTargetTest, ADefaultTargetWritesKeysOneThreeFiveAndAnEmptyPassword) {
    const Target t;
    EXPECT_EQ(t.password.kind, 0);
    EXPECT_TRUE(t.password.cipherText.isEmpty());
    EXPECT_TRUE(t.password.salt.isEmpty());
    const Bytes expected = handArchive(targetItems("127.0.0.1", "", 80, PasswordString()));
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { t.archive(a); }), expected);
}

TEST_F(HttpTargetTest, ATargetWithAPasswordByteForByteAndBackFromEachForm) {
    const Target t = sample();
    const Bytes expected = handArchive(targetItems("10.1.2.3", "notifier", 65535, t.password));
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { t.archive(a); }), expected);
    // The stream has no keys, so order alone identifies the fields: address, user name, port, then
    // the password's kind, cipher text and salt.
    Bytes stream;
    appendText(stream, "10.1.2.3");
    appendText(stream, "notifier");
    // Port 65535 as two bytes, followed by one byte for password kind 0.
    stream.push_back(0xFF);
    stream.push_back(0xFF);
    stream.push_back(0);
    appendText(stream, t.password.cipherText.toStdString());
    appendText(stream, t.password.salt.toStdString());
    EXPECT_EQ(streamBytes(t), stream);

    Target fromBinary, fromXml, fromStream;
    readArchive(expected, [&](Q7Archive& a) { fromBinary.unarchive(a); });
    roundTripXml(t, fromXml);
    readStream(stream, fromStream);
    for (const Target* back : {&fromBinary, &fromXml, &fromStream}) {
        EXPECT_EQ(back->address, t.address);
        EXPECT_EQ(back->userName, t.userName);
        EXPECT_EQ(back->port, 65535);
        // The qualified name selects the base class's comparison; the deciphered text is checked
        // separately below.
        EXPECT_TRUE(back->password.PasswordStringBase::equals(t.password));
        EXPECT_EQ(back->password.get(), Q7String(u"s3cret pw"));
    }
    // The caller owns what clone returns. The cast fails if the copy is not a full Target.
    std::unique_ptr<Q7Object> copy(t.clone());
    auto* cloned = dynamic_cast<Target*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->address, t.address);
    EXPECT_EQ(cloned->port, t.port);
    EXPECT_TRUE(cloned->password.PasswordStringBase::equals(t.password));
}

// With both forms present, the plain text at key 4 decides: "old pw" is the result although key 6
// holds "stale".
TEST_F(HttpTargetTest, AnOlderPlainPasswordIsEncipheredAfreshAndWinsOverKeySix) {
    PasswordString stale;
    stale.set(Q7String(u"stale"));
    const Bytes older = handArchive({stringItem(1, "10.0.0.9"), stringItem(3, "admin"), stringItem(4, "old pw"),
                                     scalarItem<uint16_t>(5, 8080), passwordItem(6, stale)});
    Target t;
    readArchive(older, [&](Q7Archive& a) { t.unarchive(a); });
    EXPECT_EQ(t.address, Q7String(u"10.0.0.9"));
    EXPECT_EQ(t.port, 8080);
    EXPECT_EQ(t.password.kind, 0);
    EXPECT_EQ(t.password.get(), Q7String(u"old pw"));
    EXPECT_EQ(t.password.salt.length(), 16u);
    // A salt equal to the stale one would mean that the group at key 6 had been taken over.
    EXPECT_NE(t.password.salt, stale.salt);
    // Written again, the password is key 6 only.
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { t.archive(a); }),
              handArchive(targetItems("10.0.0.9", "admin", 8080, t.password)));
    // Read twice, the same text gets a new salt each time.
    Target again;
    readArchive(older, [&](Q7Archive& a) { again.unarchive(a); });
    EXPECT_NE(again.password.salt, t.password.salt);
}

// Reading changes only the members whose items are present. Here the port goes from 65535 to 81
// while address and password stay, so a target that is reused keeps old values for whatever the
// archive lacks.
TEST_F(HttpTargetTest, WithoutAPasswordItemThePasswordStays) {
    Target t = sample();
    const PasswordString before = t.password;
    readArchive(handArchive({scalarItem<uint16_t>(5, 81)}), [&](Q7Archive& a) { t.unarchive(a); });
    EXPECT_TRUE(t.password.PasswordStringBase::equals(before));
    EXPECT_EQ(t.address, Q7String(u"10.1.2.3"));
    EXPECT_EQ(t.port, 81);
    Target fresh;
    // An archive without items is accepted and leaves the defaults.
    readArchive(handArchive({}), [&](Q7Archive& a) { fresh.unarchive(a); });
    EXPECT_TRUE(fresh.password.PasswordStringBase::equals(PasswordString()));
    EXPECT_EQ(fresh.address, Q7String(u"127.0.0.1"));
    // A port item of another width is the archive's exception.
    EXPECT_THROW(readArchive(handArchive({scalarItem<uint32_t>(5, 81)}), [&](Q7Archive& a) { fresh.unarchive(a); }),
                 Q7Exception);
}

TEST_F(HttpTargetTest, WithTheSwitchOnAKeyedArchiveHoldsThePasswordUnderItsOwnKey) {
    const Q7String key(testKey);
    const Target t = sample();
    passwordArchiveEncryption = true;
    const Bytes bytes = keyedBytes(key, [&](Q7Archive& a) { t.archive(a); });
    // Opened without the key on purpose, to see the password record as stored; it then deciphers
    // with the archive's key passed to get.
    readArchive(bytes, [&](Q7Archive& a) {
        PasswordString stored;
        ASSERT_TRUE(a.readObject(6, stored));
        EXPECT_EQ(stored.get(&key), Q7String(u"s3cret pw"));
    });
    Target back;
    // Reading with the key enciphers the password anew for use in memory: get works without a key
    // argument, and the salt differs from the one in the source target.
    readKeyed(key, bytes, [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_EQ(back.password.get(), Q7String(u"s3cret pw"));
    EXPECT_NE(back.password.salt, t.password.salt);
}

TEST_F(HttpTargetTest, AListOfThreeReadIntoFiveLeavesThreeInStoredOrder) {
    std::vector<Target> stored(3);
    // Ports 1000, 1001 and 1002 tell the elements apart, so a change of order would be noticed.
    for (size_t i = 0; i < stored.size(); ++i) stored[i].port = static_cast<uint16_t>(1000 + i);
    const Bytes bytes = archiveBytes([&](Q7Archive& a) {
        a.writeObjects(7, stored.begin(), stored.end(), static_cast<uint32_t>(stored.size()));
    });
    // Two elements more than are stored; readVector has to drop the surplus and not just overwrite
    // the first three.
    std::vector<Target> list(5);
    readArchive(bytes, [&](Q7Archive& a) { a.readVector(7, list); });
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].port, 1000 + i);
}

TEST_F(HttpTargetTest, ThePlainPasswordNeverShowsInTheTextFormOrAFailure) {
    const Target t = sample();
    EXPECT_EQ(t.toString().find(Q7String(u"s3cret")), Q7String::npos);
    // A damaged older item: the failure names the archive, not the password.
    Bytes older = handArchive({stringItem(4, "old pw damaged")});
    // Cutting off the last four bytes leaves an incomplete archive whose remaining bytes still
    // contain the start of the password text.
    older.resize(older.size() - 4);
    Target back;
    try {
        readArchive(older, [&](Q7Archive& a) { back.unarchive(a); });
    } catch (const Q7Exception& e) {
        EXPECT_EQ(e.toString().find(Q7String(u"old pw")), Q7String::npos);
    }
    // A stream count beyond the data is refused.
    Bytes stream;
    // The address comes first in the stream, so these two bytes stand where its length begins,
    // with no text behind them.
    stream.push_back(0xFF);
    stream.push_back(0xFF);
    EXPECT_THROW(readStream(stream, back), Q7Exception);
}

}  // namespace
