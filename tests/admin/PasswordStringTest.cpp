/*
 * Checks the password cipher and the objects and archive fields built on it. Expected cipher texts
 * come from a separate AES routine that calls OpenSSL directly, so encryptText and decryptText are
 * compared with something other than themselves. On that base the cases move up to PasswordString,
 * then to its archive, XML and stream forms, then to the archive helpers, whose key depends on the
 * archive and on the passwordArchiveEncryption switch. The last cases cover the secrets' required
 * form and the drawing of salts, including in a forked child. Fixture cases expect the
 * installation's secrets to be those of testSecrets().
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Quarnel/EncryptionArchive.h"
#include "RecordTestSupport.h"
#include "admin/PasswordCipherSettings.h"
#include "admin/PasswordString.h"
#include "PasswordTestSupport.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// Two upper-case digits a byte, high half first, so 0xAF gives "AF". The case matters, since the
// result is compared as text with what encryptText writes.
std::string hexOf(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (uint8_t b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

// AES-256-CBC of the text as the stored form pads it (PKCS#7 unless the text is a non-empty
// whole number of blocks), made with the library directly and no padding of its own.
std::string referenceCipher(const std::string& key, const std::string& iv, const std::string& text) {
    std::vector<uint8_t> padded(text.begin(), text.end());
    // Six bytes get ten of 0x0A and 16 bytes get none. The empty text needs its own check: 0 % 16
    // is 0, yet it is stored as one block of sixteen 0x10 bytes.
    if (text.empty() || text.size() % 16 != 0) {
        const uint8_t pad = static_cast<uint8_t>(16 - text.size() % 16);
        // The first pad is the count, the second the value.
        padded.insert(padded.end(), pad, pad);
    }
    // A short IV is filled up with zero bytes and a long one is cut at 16, which is how the cipher
    // treats its IV text.
    uint8_t ivBlock[16] = {};
    for (size_t i = 0; i < iv.size() && i < 16; ++i) ivBlock[i] = static_cast<uint8_t>(iv[i]);
    // One block more than the input, the room EVP_EncryptUpdate may ask for.
    std::vector<uint8_t> out(padded.size() + 16);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int n = 0, last = 0;
    EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const uint8_t*>(key.data()), ivBlock);
    // With the library's own padding left on, a 16-byte text would gain a second block and give 64
    // digits instead of 32.
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_EncryptUpdate(context, out.data(), &n, padded.data(), static_cast<int>(padded.size()));
    // The input is whole blocks and padding is off, so nothing is left to write here and last
    // stays 0.
    EVP_EncryptFinal_ex(context, out.data() + n, &last);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<size_t>(n + last));
    return hexOf(out);
}

// Passes a bare pointer without a length, so a text with a zero byte inside would end there.
Q7String utf8Text(const std::string& bytes) {
    Q7String text;
    text.assignNarrow(bytes.c_str());
    return text;
}

// Text and readBack are kept apart because whole-block texts carry no padding, so some last bytes
// cannot be told from padding. The digits are two for each byte of the padded text.
struct CipherCase {
    const char* what;
    std::string text;  // UTF-8
    size_t digits;
    std::string readBack;  // what deciphering gives
};

// Lengths count UTF-8 bytes: the non-ASCII row has 9 characters in 15 bytes, so one byte of
// padding fills its block. Its literals are split before the "e", which would otherwise be read as
// part of the hex escape.
std::vector<CipherCase> cipherCases() {
    const std::string sixteen = "Sixteen bytes!!!";
    return {
        {"empty", "", 32, ""},
        {"one byte", "x", 32, "x"},
        {"15 bytes", "Fifteen bytes!!", 32, "Fifteen bytes!!"},
        {"16 bytes", sixteen, 32, sixteen},
        {"17 bytes", "Seventeen bytes!!", 64, "Seventeen bytes!!"},
        {"32 bytes", sixteen + sixteen, 64, sixteen + sixteen},
        {"48 bytes", sixteen + sixteen + sixteen, 96, sixteen + sixteen + sixteen},
        {"non-ASCII", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xE6\x97\xA5", 32, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xE6\x97\xA5"},
        // Padding of 12 bytes: the last 15 hold only those twelve, so the text comes back.
        {"ending in 0x05, long padding", "abc\x05", 32, "abc\x05"},
        // Padding of 5 bytes after a 0x05: six equal bytes, not five, so nothing is removed.
        {"ending in 0x05, short padding", "0123456789\x05", 32, "0123456789\x05\x05\x05\x05\x05\x05"},
        // No padding at all: a last 0x01 reads as one byte of padding and is lost.
        {"16 bytes ending in 0x01", "abcdefghijklmno\x01", 32, "abcdefghijklmno"},
    };
}

TEST_F(PasswordTest, CipherTextsAreTheLibrarysAesOfThePaddedTextAndDecipherBack) {
    for (const CipherCase& c : cipherCases()) {
        SCOPED_TRACE(c.what);
        // Starts with other content to show that the result replaces the text and is not appended
        // to it.
        Q7String cipher(u"previous");
        ASSERT_EQ(encryptText(cipher, Q7String(testKey), utf8Text(c.text), Q7String(testSalt)), 0);
        EXPECT_EQ(cipher.toStdString(), referenceCipher(testKey, testSalt, c.text));
        EXPECT_EQ(cipher.length(), c.digits);
        Q7String plain(u"previous");
        EXPECT_EQ(decryptText(plain, Q7String(testKey), cipher, Q7String(testSalt)), 0);
        EXPECT_EQ(plain, utf8Text(c.readBack));
    }
}

TEST_F(PasswordTest, CipherTextsMatchTheCommandLineTool) {
    // openssl enc -aes-256-cbc -nopad -K <key> -iv <salt> over the padded bytes.
    Q7String cipher;
    // The two fixed results below belong to one testKey and testSalt; a change to either means
    // making them again with the command above. They also guard against a mistake that
    // referenceCipher might share with the cipher, as both go through the same library.
    ASSERT_EQ(encryptText(cipher, Q7String(testKey), Q7String(), Q7String(testSalt)), 0);
    EXPECT_EQ(cipher, Q7String(u"AA680F0F933BA17A1E506DFF884CA7AF"));
    ASSERT_EQ(encryptText(cipher, Q7String(testKey), Q7String(u"Seventeen bytes!!"), Q7String(testSalt)), 0);
    EXPECT_EQ(cipher, Q7String(u"CCF1F17CE0F7D7560A362E7F5484C9B4E1BA4BA622AACB651FCB392D1EF0F09E"));
}

TEST_F(PasswordTest, AnEmptyIvTextUsesTheInstallationsDefaultIvAndOnlyTheFirst32KeyBytesCount) {
    Q7String cipher;
    ASSERT_EQ(encryptText(cipher, Q7String(testKey), Q7String(u"secret"), Q7String()), 0);
    EXPECT_EQ(cipher.toStdString(), referenceCipher(testKey, testSecrets().defaultIv, "secret"));
    Q7String longer;
    // The key text is now longer than 32 bytes but starts with the same 32, so the cipher text
    // must not change.
    ASSERT_EQ(encryptText(longer, Q7String(testKey) + u"and more", Q7String(u"secret"), Q7String()), 0);
    EXPECT_EQ(longer, cipher);
    // An IV text longer than a block gives its first 16 bytes; one with a zero ends there.
    ASSERT_EQ(encryptText(cipher, Q7String(testKey), Q7String(u"secret"), Q7String(u"AbCdEfGhIjKlMnOpQrSt")), 0);
    EXPECT_EQ(cipher.toStdString(), referenceCipher(testKey, testSalt, "secret"));
}

// Result 3 is a failed enciphering, 4 a failed deciphering and 0 success. The same out is passed
// from call to call, so its first value must survive each failure until the last call succeeds.
TEST_F(PasswordTest, CipherFailuresGiveTheirResultsAndLeaveTheOutputAlone) {
    Q7String good;
    ASSERT_EQ(encryptText(good, Q7String(testKey), Q7String(u"secret"), Q7String(testSalt)), 0);
    const Q7String shortKey(u"0123456789abcdefghijklmnopqrstu");  // 31 bytes
    Q7String out(u"untouched");
    EXPECT_EQ(encryptText(out, shortKey, Q7String(u"secret"), Q7String(testSalt)), 3);
    EXPECT_EQ(out, Q7String(u"untouched"));
    EXPECT_EQ(decryptText(out, shortKey, good, Q7String(testSalt)), 4);
    EXPECT_EQ(out, Q7String(u"untouched"));
    // Not whole blocks: 1 byte, 15 bytes, 17 bytes.
    for (const Q7String& bad : {Q7String(u"AB"), good.substring(0, 30), good + u"00"}) {
        EXPECT_EQ(decryptText(out, Q7String(testKey), bad, Q7String(testSalt)), 4);
        EXPECT_EQ(out, Q7String(u"untouched"));
    }
    // Deciphering nothing is the empty text.
    EXPECT_EQ(decryptText(out, Q7String(testKey), Q7String(), Q7String(testSalt)), 0);
    // Success with an empty result, so here the old text is replaced, unlike in the failures
    // above.
    EXPECT_EQ(out, Q7String());
}

TEST_F(PasswordTest, HexDigitsAreReadOneByOne) {
    Q7String good;
    ASSERT_EQ(encryptText(good, Q7String(testKey), Q7String(u"secret"), Q7String(testSalt)), 0);
    Q7String out;
    // A trailing odd digit is ignored; lower case reads as upper case.
    EXPECT_EQ(decryptText(out, Q7String(testKey), good + u"7", Q7String(testSalt)), 0);
    EXPECT_EQ(out, Q7String(u"secret"));
    std::u16string lower = good.str();
    for (char16_t& c : lower) c = static_cast<char16_t>(std::tolower(c));
    EXPECT_EQ(decryptText(out, Q7String(testKey), Q7String(lower), Q7String(testSalt)), 0);
    EXPECT_EQ(out, Q7String(u"secret"));
    // A character that is no digit counts as 0.
    std::u16string zeroed = good.str(), withG = good.str();
    zeroed[0] = u'0';
    withG[0] = u'G';
    // Different start values matter: a and b can be equal at the end only if both calls wrote
    // their output. What the damaged block deciphers to is not predicted, just that both spellings
    // give the same result and text.
    Q7String a(u"a"), b(u"b");
    const int ra = decryptText(a, Q7String(testKey), Q7String(zeroed), Q7String(testSalt));
    const int rb = decryptText(b, Q7String(testKey), Q7String(withG), Q7String(testSalt));
    EXPECT_EQ(ra, rb);
    EXPECT_EQ(a, b);
}

TEST_F(PasswordTest, BytesThatAreNotUtf8FailTheRoundTripCheckButReplaceTheText) {
    Q7String cipher;
    // The byte 0xFF occurs nowhere in valid UTF-8, so the text made from these bytes cannot turn
    // back into them.
    std::vector<uint8_t> raw = {'o', 'k', 0xFF, 'x'};
    // Encipher the raw bytes directly, padded the stored way.
    const std::string hex = referenceCipher(testKey, testSalt, std::string(raw.begin(), raw.end()));
    Q7String out(u"untouched");
    // Result 4 does not by itself mean that the output was left alone: the check for UTF-8 comes
    // after the text is written, while a short key or partial block is refused before.
    EXPECT_EQ(decryptText(out, Q7String(testKey), Q7String(hex.c_str()), Q7String(testSalt)), 4);
    EXPECT_NE(out, Q7String(u"untouched"));
    // An embedded zero ends the text, with success.
    const std::string withZero = referenceCipher(testKey, testSalt, std::string("ab\0cd", 5));
    EXPECT_EQ(decryptText(out, Q7String(testKey), Q7String(withZero.c_str()), Q7String(testSalt)), 0);
    EXPECT_EQ(out, Q7String(u"ab"));
}

TEST_F(PasswordTest, SetLeavesASaltAndCipherTextOfTheTextsLength) {
    // The texts are ASCII, so characters equal bytes: 15 and 16 fill one block (32 digits), 17 and
    // 32 fill two (64 digits).
    const struct {
        const char16_t* text;
        uint32_t digits;
    } cases[] = {{u"", 32}, {u"fifteen chars!!", 32}, {u"sixteen chars!!!", 32}, {u"seventeen chars!!", 64},
                 {u"thirty-two characters, exactly!!", 64}};
    for (const auto& c : cases) {
        PasswordString password;
        ASSERT_TRUE(password.set(Q7String(c.text)));
        EXPECT_EQ(password.salt.length(), 16u);
        // The range check must come first, since std::isalnum is undefined for values beyond an
        // unsigned char.
        for (char16_t unit : password.salt.str()) EXPECT_TRUE(unit < 128 && std::isalnum(unit));
        EXPECT_EQ(password.cipherText.length(), c.digits);
        EXPECT_EQ(password.get(), Q7String(c.text));
        Q7String out;
        EXPECT_TRUE(password.tryGet(out));
        EXPECT_EQ(out, Q7String(c.text));
        // The stored form is the cipher of the kind's key with the salt as IV.
        EXPECT_EQ(password.cipherText.toStdString(),
                  referenceCipher(testSecrets().kindKey[0].toStdString(), password.salt.toStdString(),
                                  Q7String(c.text).toStdString()));
    }
}

TEST_F(PasswordTest, KindsSelectTheirKeyAndAGivenKeyIsUsedUnchanged) {
    PasswordString one;
    one.kind = 1;
    ASSERT_TRUE(one.set(Q7String(u"pw")));
    EXPECT_EQ(one.cipherKey(), testSecrets().kindKey[1]);
    // The literal is the value testSecrets() must hold for kind 1; writing it out shows that its
    // 32 characters are used as key bytes as they stand, not decoded as hex.
    EXPECT_EQ(one.cipherText.toStdString(), referenceCipher("00112233445566778899AABBCCDDEEFF", one.salt.toStdString(), "pw"));
    const Q7String own(testKey);
    // The given key takes the place of the kind's key and is not remembered by the object: get()
    // needs it again, as the next checks show.
    PasswordString mine(Q7String(u"pw"), &own);
    EXPECT_EQ(mine.cipherText.toStdString(), referenceCipher(testKey, mine.salt.toStdString(), "pw"));
    EXPECT_EQ(mine.get(&own), Q7String(u"pw"));
    Q7String out(u"before");
    // The kind's own key does not fit, so the bytes come out as something else or fail.
    EXPECT_NE(mine.get(), Q7String(u"pw"));
}

TEST_F(PasswordTest, OtherKindsReadBackButSetAndGetNothing) {
    // Item 1 is the kind, 2 the cipher text and 3 the salt. Kind 2 has no key, yet unarchive keeps
    // all three fields as they are, so such a record is not lost by being read.
    const Bytes bytes = handArchive({scalarItem<uint8_t>(1, 2), stringItem(2, "00112233445566778899AABBCCDDEEFF"),
                                     stringItem(3, testSalt)});
    PasswordString password;
    readArchive(bytes, [&](Q7Archive& a) { password.unarchive(a); });
    EXPECT_EQ(password.kind, 2);
    EXPECT_EQ(password.cipherText, Q7String(u"00112233445566778899AABBCCDDEEFF"));
    EXPECT_EQ(password.cipherKey(), Q7String());
    EXPECT_EQ(password.get(), Q7String());
    Q7String out(u"untouched");
    EXPECT_FALSE(password.tryGet(out));
    EXPECT_EQ(out, Q7String(u"untouched"));
    const PasswordString before = password;
    // set() must fail before it touches a field: neither a new salt nor a new cipher text may be
    // left behind.
    EXPECT_FALSE(password.set(Q7String(u"new")));
    EXPECT_TRUE(password.PasswordStringBase::equals(before));
}

TEST_F(PasswordTest, EqualityComparesTextsOrFields) {
    const PasswordString a(Q7String(u"same")), b(Q7String(u"same")), c(Q7String(u"other"));
    // Each password draws its own salt, so equal texts have different cipher texts. That is why
    // equals() compares the deciphered texts, while the qualified base call below compares the
    // stored fields.
    EXPECT_NE(a.salt, b.salt);
    EXPECT_TRUE(a.equals(b));
    EXPECT_FALSE(a.PasswordStringBase::equals(b));
    EXPECT_FALSE(a.equals(c));
    PasswordString kindOne = b;
    kindOne.kind = 1;
    EXPECT_FALSE(a.equals(kindOne));
    // A plain base object is never equal to a password, however its fields read.
    PasswordStringBase base;
    base.kind = a.kind;
    base.salt = a.salt;
    base.cipherText = a.cipherText;
    EXPECT_FALSE(a.equals(base));
    EXPECT_TRUE(base.equals(a));
    // Copies and clones are verbatim.
    std::unique_ptr<Q7Object> clone(a.clone());
    auto* copy = dynamic_cast<PasswordString*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->PasswordStringBase::equals(a));
    std::unique_ptr<Q7Object> baseClone(base.clone());
    // A null cast shows that the clone keeps the type of its source and does not become a
    // PasswordString.
    EXPECT_EQ(dynamic_cast<PasswordString*>(baseClone.get()), nullptr);
    // The text form shows nothing of the password.
    EXPECT_EQ(a.toString(), Q7String());
}

TEST_F(PasswordTest, ArchiveAndStreamFormsOfTheStoredLayout) {
    const PasswordString password(Q7String(u"stored"));
    const std::string cipher = password.cipherText.toStdString(), salt = password.salt.toStdString();
    // Built by hand, so that a change of item number or type shows up even if writing and reading
    // change together.
    const Bytes expected = handArchive({scalarItem<uint8_t>(1, 0), stringItem(2, cipher), stringItem(3, salt)});
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { password.archive(a); }), expected);
    PasswordString fromBinary;
    readArchive(expected, [&](Q7Archive& a) { fromBinary.unarchive(a); });
    EXPECT_EQ(fromBinary.get(), Q7String(u"stored"));
    PasswordString fromXml;
    roundTripXml(password, fromXml);
    EXPECT_TRUE(fromXml.PasswordStringBase::equals(password));
    // Stream: the kind byte, then each text as a 16-bit byte count and its bytes.
    Bytes stream = {0};
    for (const std::string& text : {cipher, salt}) {
        // The count is little-endian. Cipher text (32) and salt (16) both fit its low byte, so the
        // high byte is 0; the whole stream is 1 + 2 + 32 + 2 + 16 = 53 bytes.
        stream.push_back(static_cast<uint8_t>(text.size()));
        stream.push_back(0);
        stream.insert(stream.end(), text.begin(), text.end());
    }
    EXPECT_EQ(streamBytes(password), stream);
    PasswordString fromStream;
    readStream(stream, fromStream);
    EXPECT_EQ(fromStream.get(), Q7String(u"stored"));
}

TEST_F(PasswordTest, AMissingItemLeavesItsField) {
    for (uint8_t missing : {1, 2, 3}) {
        std::vector<HandItem> items;
        // Items present hold values other than the ones set below, so a kept field and a read one
        // can be told apart. "AABB" is no whole block, which does not matter: unarchive stores the
        // fields without deciphering them.
        if (missing != 1) items.push_back(scalarItem<uint8_t>(1, 1));
        if (missing != 2) items.push_back(stringItem(2, "AABB"));
        if (missing != 3) items.push_back(stringItem(3, "salt"));
        PasswordString password;
        password.kind = 0;
        password.cipherText = Q7String(u"old cipher");
        password.salt = Q7String(u"old salt");
        readArchive(handArchive(items), [&](Q7Archive& a) { password.unarchive(a); });
        EXPECT_EQ(password.kind, missing == 1 ? 0 : 1);
        EXPECT_EQ(password.cipherText, Q7String(missing == 2 ? u"old cipher" : u"AABB"));
        EXPECT_EQ(password.salt, Q7String(missing == 3 ? u"old salt" : u"salt"));
    }
}

TEST_F(PasswordTest, PasswordsInArchivesUseTheArchivesKey) {
    const Q7String key(testKey);
    const Bytes bytes = keyedBytes(key, [](Q7Archive& a) {
        // The cast is valid only if keyedBytes hands its callback an EncryptionArchive; the same
        // goes for readKeyed below.
        writePassword(static_cast<EncryptionArchive&>(a), 7, Q7String(u"in archive"));
    });
    readArchive(bytes, [&](Q7Archive& a) {
        PasswordString stored;
        ASSERT_TRUE(a.readObject(7, stored));
        EXPECT_EQ(stored.kind, 0);
        // The item is an ordinary password object of kind 0, but it opens with the archive's key,
        // which a reader without that key in its archive must supply itself.
        EXPECT_EQ(stored.get(&key), Q7String(u"in archive"));
    });
    readKeyed(key, bytes, [](Q7Archive& a) {
        Q7String text(u"untouched");
        // Asked for first on purpose: looking for an absent item must not disturb the later read
        // of item 7.
        EXPECT_FALSE(readPassword(static_cast<EncryptionArchive&>(a), 8, text));
        EXPECT_EQ(text, Q7String(u"untouched"));
        EXPECT_TRUE(readPassword(static_cast<EncryptionArchive&>(a), 7, text));
        EXPECT_EQ(text, Q7String(u"in archive"));
    });
    // Without a key of its own the archive's passwords use the kind's key.
    const Bytes unkeyed = keyedBytes(Q7String(), [](Q7Archive& a) {
        writePassword(static_cast<EncryptionArchive&>(a), 7, Q7String(u"kind key"));
    });
    readArchive(unkeyed, [](Q7Archive& a) {
        PasswordString stored;
        ASSERT_TRUE(a.readObject(7, stored));
        EXPECT_EQ(stored.get(), Q7String(u"kind key"));
    });
}

TEST_F(PasswordTest, PlainTextPasswordFieldsFollowTheSwitchAndTheArchive) {
    const Q7String key(testKey);
    const Bytes plainExpected = handArchive({stringItem(5, "plain pw")});
    // Switch off: a text item in any archive, read back as one.
    EXPECT_EQ(keyedBytes(key, [](Q7Archive& a) { writePasswordField(a, 5, Q7String(u"plain pw")); }), plainExpected);
    // The check above needs the switch off and the ones below need it on, so this line cannot
    // move.
    passwordArchiveEncryption = true;
    // Switch on, archive without a key: still a text item.
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { writePasswordField(a, 5, Q7String(u"plain pw")); }), plainExpected);
    // Switch on, archive with a key: an enciphered password, which reads back as the text.
    const Bytes enciphered = keyedBytes(key, [](Q7Archive& a) { writePasswordField(a, 5, Q7String(u"plain pw")); });
    readArchive(enciphered, [&](Q7Archive& a) {
        PasswordString stored;
        ASSERT_TRUE(a.readObject(5, stored));
        EXPECT_EQ(stored.get(&key), Q7String(u"plain pw"));
    });
    readKeyed(key, enciphered, [](Q7Archive& a) {
        Q7String text;
        EXPECT_TRUE(readPasswordField(a, 5, text));
        EXPECT_EQ(text, Q7String(u"plain pw"));
        // An absent item leaves the text; the record reads on at its own level.
        Q7String absent(u"kept");
        EXPECT_FALSE(readPasswordField(a, 6, absent));
        EXPECT_EQ(absent, Q7String(u"kept"));
        // A failed read must not leave the archive inside a nested item, or the record's next
        // fields would be looked for at the wrong level.
        EXPECT_TRUE(a.path().size() <= 1);
    });
    // A text stored in the clear still reads with the switch on.
    readKeyed(key, plainExpected, [](Q7Archive& a) {
        Q7String text;
        // The reader takes either form, a password object or a text item, so archives written
        // before the switch was turned on stay readable.
        EXPECT_TRUE(readPasswordField(a, 5, text));
        EXPECT_EQ(text, Q7String(u"plain pw"));
    });
}

TEST_F(PasswordTest, PasswordStringFieldsAreEncipheredAgainWithTheArchivesKey) {
    const Q7String key(testKey);
    const PasswordString own(Q7String(u"record pw"));
    // Switch off: the object itself.
    EXPECT_EQ(keyedBytes(key, [&](Q7Archive& a) { writePasswordField(a, 4, own); }),
              archiveBytes([&](Q7Archive& a) { a.writeObject(4, own); }));
    passwordArchiveEncryption = true;
    // The password is opened with its kind's key and enciphered anew with the archive's, so the
    // stored object cannot simply be a copy of own.
    const Bytes bytes = keyedBytes(key, [&](Q7Archive& a) { writePasswordField(a, 4, own); });
    readArchive(bytes, [&](Q7Archive& a) {
        PasswordString stored;
        ASSERT_TRUE(a.readObject(4, stored));
        EXPECT_EQ(stored.get(&key), Q7String(u"record pw"));
    });
    readKeyed(key, bytes, [&](Q7Archive& a) {
        PasswordString back;
        EXPECT_TRUE(readPasswordField(a, 4, back));
        // get() works without a key because reading enciphers the text once more, now with the
        // kind's key and a fresh salt; hence the salt differs from own's.
        EXPECT_EQ(back.get(), Q7String(u"record pw"));
        EXPECT_NE(back.salt, own.salt);
    });
}

TEST_F(PasswordTest, PasswordsAreSetAndReadOnSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    // One counter for each thread, so they need no lock. The vector must not be resized while the
    // threads run, as they hold a reference to it.
    std::vector<int> good(4, 0);
    for (size_t t = 0; t < good.size(); ++t)
        threads.emplace_back([&good, t] {
            for (int i = 0; i < 200; ++i) {
                const Q7String text(("thread " + std::to_string(t) + " text " + std::to_string(i)).c_str());
                const PasswordString password(text);
                if (password.get() == text) ++good[t];
            }
        });
    // All threads must have ended before the counters are read.
    for (auto& thread : threads) thread.join();
    for (int count : good) EXPECT_EQ(count, 200);
}

TEST(PasswordCipherSettings, SecretsOfAnotherFormAreRefused) {
    PasswordCipherSecrets secrets = testSecrets();
    // Right length, but the key of kind 1 takes upper-case hex digits only. Each case starts again
    // from testSecrets(), so a single field is at fault.
    secrets.kindKey[1] = Q7String("00112233445566778899aabbccddeeff");
    EXPECT_FALSE(setPasswordCipherSecrets(secrets));
    secrets = testSecrets();
    secrets.kindKey[0] = Q7String("too short");
    EXPECT_FALSE(setPasswordCipherSecrets(secrets));
    secrets = testSecrets();
    // Exactly 16 characters, so it is the blanks that are refused, not the length.
    secrets.defaultIv = "with blanks 1234";
    EXPECT_FALSE(setPasswordCipherSecrets(secrets));
}

TEST(PasswordCipherSettings, RandomCharactersComeFromTheWholeAlphabet) {
    std::string drawn;
    ASSERT_TRUE(randomCharacters("ab", 2, 2000, drawn));
    EXPECT_EQ(drawn.size(), 2000u);
    const auto as = std::count(drawn.begin(), drawn.end(), 'a');
    EXPECT_GT(as, 0);
    // The two counts adding up to 2000 shows that no other character was drawn.
    EXPECT_EQ(as + std::count(drawn.begin(), drawn.end(), 'b'), 2000);
    const Q7String salt = randomSaltText(16);
    EXPECT_EQ(salt.length(), 16u);
    EXPECT_NE(salt, randomSaltText(16));
}

// Salts come from a block drawn ahead: every one of 62 characters turns up, none other, and
// no two salts of a long run are the same (blocks are never handed out twice).
TEST(PasswordCipherSettings, SaltsUseTheWholeAlphabetAndNeverRepeat) {
    std::set<std::u16string> salts;
    std::set<char16_t> characters;
    for (int i = 0; i < 5000; ++i) {
        const Q7String salt = randomSaltText(16);
        ASSERT_EQ(salt.length(), 16u);
        const std::u16string text(salt.c_str(), salt.length());
        characters.insert(text.begin(), text.end());
        salts.insert(text);
    }
    EXPECT_EQ(salts.size(), 5000u);
    // 5000 salts hold 80000 characters, about 1290 for each of the 62, so a missing one points to
    // the drawing and not to chance. With the check below, the 62 are the ten digits and the
    // letters in both cases.
    EXPECT_EQ(characters.size(), 62u);
    for (char16_t c : characters) EXPECT_TRUE(std::isalnum(static_cast<int>(c))) << static_cast<int>(c);
}

// A forked child draws afresh: it never hands out the salts its parent is about to use.
TEST(PasswordCipherSettings, AForkedChildDrawsSaltsOfItsOwn) {
    (void)randomSaltText(16);  // the parent's block is drawn
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // The child gets a copy of the parent's memory, with the block already drawn in it. Forking
    // before that draw would prove nothing, as each process would then draw its own block anyway.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const Q7String salt = randomSaltText(16);
        const std::u16string text(salt.c_str(), salt.length());
        const ssize_t written = write(pipeEnds[1], text.data(), text.size() * sizeof(char16_t));
        // _exit ends the child here: it must neither run on into the remaining tests nor flush
        // output buffers inherited from the parent.
        _exit(written == static_cast<ssize_t>(text.size() * sizeof(char16_t)) ? 0 : 1);
    }
    // The parent has to close its own write end before reading; while it is open, read() would
    // wait for ever if the child ended without writing.
    close(pipeEnds[1]);
    std::u16string childSalt(16, u'\0');
    size_t got = 0;
    // 16 characters of two bytes each. A read may return fewer than asked for, so it is repeated;
    // an end or error leaves got below 32, which is checked further down.
    while (got < 32) {
        const ssize_t n = read(pipeEnds[0], reinterpret_cast<char*>(childSalt.data()) + got, 32 - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(got, 32u);
    // Drawn after the fork, this salt comes from the place in the block that the child's copy also
    // pointed to, so the two would match if the child used that copy.
    const Q7String parentSalt = randomSaltText(16);
    EXPECT_NE(std::u16string(parentSalt.c_str(), parentSalt.length()), childSalt);
}

}  // namespace
