// Stored passwords: a password is kept only as its AES-256-CBC cipher text in upper-case
// hexadecimal, with the random 16-character salt that served as the initialisation vector and
// a kind that selects one of the installation's two keys. The same cipher lets records that
// hold a password as plain text store it enciphered in an archive that carries a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Record.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

class EncryptionArchive;

class PasswordStringBase : public record::RecordOf<PasswordStringBase> {
public:
    PasswordStringBase() = default;
    PasswordStringBase(const PasswordStringBase&) = default;
    PasswordStringBase& operator=(const PasswordStringBase&) = default;
    ~PasswordStringBase() override;

    Q7Object* clone() const override;
    // Never shows the salt or the cipher text.
    Q7String toString() const override;
    // The three fields, compared as texts.
    virtual bool equals(const PasswordStringBase& other) const;

    // 0 or 1 select a key; other values come only from stored data and cannot be deciphered.
    uint8_t kind = 0;
    Q7String salt;
    Q7String cipherText;

    static constexpr auto fields = std::tuple{
        record::field(&PasswordStringBase::kind, 1, u""),
        record::field(&PasswordStringBase::cipherText, 2, u""),
        record::field(&PasswordStringBase::salt, 3, u""),
    };
};

class PasswordString : public PasswordStringBase {
public:
    PasswordString() = default;
    PasswordString(const PasswordString&) = default;
    PasswordString& operator=(const PasswordString&) = default;
    // Kind 0, then set; when enciphering fails the object stays empty.
    explicit PasswordString(const Q7String& text, const Q7String* key = nullptr);
    ~PasswordString() override;

    // The fields verbatim, nothing enciphered again.
    Q7Object* clone() const override;
    // Equal kinds and equal deciphered texts (the salts may differ); two that cannot be
    // deciphered are equal only when their stored fields are.
    bool equals(const PasswordStringBase& other) const override;
    // The installation's key of this object's kind; empty for other kinds.
    virtual Q7String cipherKey() const;

    // A new salt, then the text enciphered with the key (the kind's key when none is given).
    // False when the kind has no key or enciphering failed (the installation's keys cannot be
    // read); the object then keeps its previous salt and cipher text.
    bool set(const Q7String& text, const Q7String* key = nullptr);
    // The deciphered text; empty when deciphering failed or the kind has no key.
    Q7String get(const Q7String* key = nullptr) const;
    // True only when deciphering fully succeeded; text is left alone when the cipher failed.
    // A salt stored without a cipher text holds no password and fails.
    bool tryGet(Q7String& text, const Q7String* key = nullptr) const;
};

// Results of the string cipher.
enum CipherResult : int {
    cipherSucceeded = 0,
    encipheringFailed = 3,
    decipheringFailed = 4,
};

// A password that could not be enciphered or deciphered for a record: the installation's keys
// cannot be read (a program that is not elevated), or the stored kind has no key. The stored
// record is not damaged; a reader that would replace it by a default must not.
class PasswordCipherException : public Q7Exception {
public:
    PasswordCipherException(const Q7String& where, int32_t code) : Q7Exception(where, code) {}
    ~PasswordCipherException() override;
};

// Enciphers plainText (as UTF-8) with the first 32 UTF-8 bytes of key and the IV taken from
// ivText (the installation's default IV when ivText is empty); on success cipherText becomes
// the upper-case hexadecimal of the cipher bytes, on failure it keeps what it held. A key
// shorter than 32 bytes fails.
int encryptText(Q7String& cipherText, const Q7String& key, const Q7String& plainText, const Q7String& ivText);
// The reverse. A text whose last bytes look like padding (the control characters 0x01 to
// 0x0F) may lose them, and a text ends at its first zero byte. Result 4 when the cipher fails
// (plainText untouched) or when the deciphered bytes are not the UTF-8 of the text they
// decode to (plainText then holds that decoding).
int decryptText(Q7String& plainText, const Q7String& key, const Q7String& cipherText, const Q7String& ivText);

// One pass of AES-256-CBC over a buffer: key holds at least 32 bytes (fewer fail), iv 16.
// output has room for length rounded up to the next block (one block for length 0). Results:
// 0, or 3 (aesEncrypt) and 4 (aesDecrypt) on failure.
int aesEncrypt(const uint8_t* key, size_t keyLength, const uint8_t* iv, const uint8_t* input, size_t length,
               uint8_t* output, size_t& outputLength, bool padding);
int aesDecrypt(const uint8_t* key, size_t keyLength, const uint8_t* iv, const uint8_t* input, size_t length,
               uint8_t* output, size_t& outputLength, bool padding);

// count random letters and digits from the cryptographic random source; Q7Exception when the
// source fails.
Q7String randomSaltText(uint32_t count);

// A password field of a record, enciphered with the archive's key (the kind's key when the
// archive has none). readPassword returns false, text untouched, when nothing is stored under
// the key. writePassword throws Q7Exception, writing nothing, when the text cannot be
// enciphered.
void writePassword(EncryptionArchive& archive, uint8_t key, const Q7String& text);
bool readPassword(EncryptionArchive& archive, uint8_t key, Q7String& text);

// Overwrites a text that held a password, then empties it.
void wipeText(Q7String& text);

// Whether records store their password fields enciphered when the archive carries a key. Off
// unless a host program turns it on before it starts its threads.
extern bool passwordArchiveEncryption;

// The storing rule of records' password fields. A plain-text field is a text item, or, with
// the switch on and an archive with a key, a password enciphered with that key. A field that
// is a PasswordString is itself, or, in the enciphered case, its text enciphered again with
// the archive's key (and with its own kind's key and a new salt when read back). Reading
// returns whether the item was there. A password that cannot be enciphered again is a
// Q7Exception, and the PasswordString read into keeps its value.
void writePasswordField(Q7Archive& archive, uint8_t key, const Q7String& text);
bool readPasswordField(Q7Archive& archive, uint8_t key, Q7String& text);
void writePasswordField(Q7Archive& archive, uint8_t key, const PasswordString& password);
bool readPasswordField(Q7Archive& archive, uint8_t key, PasswordString& password);

namespace record {

// A row of a field table for a password held as a text or as a PasswordString: archived by
// the storing rule above; an absent item keeps the member. In the stream it is the member's
// own form, and it compares by the member's equality. A row read by a hook beside the table
// (an older item that takes precedence) is only written by the table.
template <typename Class, typename Member>
struct PasswordRow {
    Member Class::*member;
    uint8_t key;
    const char16_t* name;
    bool unarchived = true;

    constexpr PasswordRow readByHook() const {
        PasswordRow r = *this;
        r.unarchived = false;
        return r;
    }
};

template <typename Class, typename Member>
constexpr auto passwordText(Member Class::*member, uint8_t key) {
    static_assert(std::is_same_v<Member, Q7String> || std::is_same_v<Member, PasswordString>,
                  "a password is a text or a PasswordString");
    return PasswordRow<Class, Member>{member, key, u""};
}

template <typename O, typename C, typename M>
void archiveField(Q7Archive& archive, const O& object, const PasswordRow<C, M>& r) {
    writePasswordField(archive, r.key, static_cast<const C&>(object).*r.member);
}
template <typename O, typename C, typename M>
bool unarchiveField(Q7Archive& archive, O& object, const PasswordRow<C, M>& r) {
    if (!r.unarchived) return archive.itemInfo(r.key);
    return readPasswordField(archive, r.key, static_cast<C&>(object).*r.member);
}
template <typename O, typename C, typename M>
void writeField(Q7Stream& stream, const O& object, const PasswordRow<C, M>& r) {
    (static_cast<const C&>(object).*r.member).write(stream);
}
template <typename O, typename C, typename M>
void readField(Q7Stream& stream, O& object, const PasswordRow<C, M>& r) {
    (static_cast<C&>(object).*r.member).read(stream);
}
template <typename O, typename C, typename M>
bool equalField(const O& a, const O& b, const PasswordRow<C, M>& r) {
    return sameValue(static_cast<const C&>(a).*r.member, static_cast<const C&>(b).*r.member);
}

}  // namespace record

}  // namespace Morv
