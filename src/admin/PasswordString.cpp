#include "admin/PasswordString.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Utf8.h"
#include "Quarnel/EncryptionArchive.h"
#include "Quarnel/SecretMemory.h"
#include "admin/PasswordCipherSettings.h"

namespace Morv {

bool passwordArchiveEncryption = false;

namespace {

constexpr size_t aesKeyLength = 32;
constexpr size_t blockLength = 16;
constexpr uint32_t saltLength = 16;

const char saltAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr uint32_t saltAlphabetSize = sizeof saltAlphabet - 1;

// A forked child must not hand out the draws its parent has already used.
std::atomic<uint32_t> forkGeneration{0};

void countFork() {
    forkGeneration.fetch_add(1, std::memory_order_relaxed);
}

// Salts are stored beside the cipher text: they must be unpredictable, not secret. One call of
// the generator costs more than the whole encryption of a short text, so each thread draws a
// block of values at a time and hands them out one by one.
class SaltDraws {
public:
    // A value below the largest multiple of the alphabet's size, so that every character is
    // equally likely; false when the generator fails.
    bool next(uint32_t& value) {
        const uint32_t generation = forkGeneration.load(std::memory_order_relaxed);
        for (;;) {
            if (m_next == m_values.size() || generation != m_generation) {
                if (!refill(generation)) return false;
            }
            value = m_values[m_next++];
            if (value < limit) return true;
        }
    }

private:
    static constexpr uint32_t limit = static_cast<uint32_t>((uint64_t{1} << 32) / saltAlphabetSize * saltAlphabetSize);

    bool refill(uint32_t generation) {
        static const int registered = pthread_atfork(nullptr, nullptr, countFork);
        (void)registered;
        m_next = m_values.size();
        if (RAND_bytes(reinterpret_cast<unsigned char*>(m_values.data()), static_cast<int>(sizeof m_values)) != 1)
            return false;
        m_next = 0;
        m_generation = generation;
        return true;
    }

    std::array<uint32_t, 1024> m_values{};
    size_t m_next = m_values.size();
    uint32_t m_generation = 0;
};

// The one AES-256-CBC implementation, fetched once: an implicit fetch on every call looks the
// algorithm up again each time.
const EVP_CIPHER* aes256Cbc() {
    static EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return fetched != nullptr ? fetched : EVP_aes_256_cbc();
}

// Bytes that held a key or a text: wiped before the memory goes back.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(size_t size) : m_bytes(size, 0) {}
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() { wipe(); }

    void wipe() {
        if (!m_bytes.empty()) OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
    }
    // Wiped, then size zero bytes.
    void resize(size_t size) {
        wipe();
        m_bytes.assign(size, 0);
    }
    // The UTF-8 of a text, in a buffer sized once so no copy is left behind by growing.
    void assignUtf8(const Q7String& text) {
        wipe();
        std::string utf8;
        utf8.reserve(text.length() * 3 + 1);
        utf8EncodeUnits(text.c_str(), text.length(), utf8);
        m_bytes.assign(utf8.begin(), utf8.end());
        OPENSSL_cleanse(utf8.data(), utf8.size());
    }
    uint8_t* data() { return m_bytes.data(); }
    const uint8_t* data() const { return m_bytes.data(); }
    size_t size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

// The text's UTF-8 in a zeroed 16-byte block, at most 16 bytes and up to its first zero byte;
// the installation's default IV for an empty text. False when there is no default IV.
bool makeIv(const Q7String& ivText, SecretBytes& iv) {
    iv.resize(blockLength);
    if (!ivText.isEmpty()) {
        SecretBytes bytes;
        bytes.assignUtf8(ivText);
        for (size_t i = 0; i < bytes.size() && i < blockLength && bytes.data()[i] != 0; ++i)
            iv.data()[i] = bytes.data()[i];
        return true;
    }
    const std::shared_ptr<const PasswordCipherSecrets> secrets = passwordCipherSecrets();
    if (!secrets) return false;
    std::memcpy(iv.data(), secrets->defaultIv.data(), std::min(secrets->defaultIv.size(), blockLength));
    return true;
}

int hexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// The cipher itself; failures leave as runtime errors whose texts name the failing step.
struct EvpSteps {
    int (*init)(EVP_CIPHER_CTX*, const EVP_CIPHER*, ENGINE*, const unsigned char*, const unsigned char*);
    int (*update)(EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int);
    int (*final)(EVP_CIPHER_CTX*, unsigned char*, int*);
    const char* initFailure;
    const char* updateFailure;
    const char* finalFailure;
    int failure;
};

const EvpSteps encryptSteps = {EVP_EncryptInit_ex, EVP_EncryptUpdate, EVP_EncryptFinal_ex, "evp_encryptinit",
                               "evp_encryptupdate", "evp_encryptfinal", encipheringFailed};
const EvpSteps decryptSteps = {EVP_DecryptInit_ex, EVP_DecryptUpdate, EVP_DecryptFinal_ex, "evp_decryptinit",
                               "evp_decryptupdate", "evp_decryptfinal", decipheringFailed};

int runCipher(const EvpSteps& steps, const uint8_t* key, size_t keyLength, const uint8_t* iv, const uint8_t* input,
              size_t length, uint8_t* output, size_t& outputLength, bool padding) {
    EVP_CIPHER_CTX* context = nullptr;
    int result = cipherSucceeded;
    try {
        if (key == nullptr || keyLength < aesKeyLength || iv == nullptr || length > INT32_MAX - blockLength)
            throw std::runtime_error(steps.initFailure);
        context = EVP_CIPHER_CTX_new();
        if (context == nullptr || EVP_CIPHER_CTX_reset(context) != 1 ||
            steps.init(context, aes256Cbc(), nullptr, key, iv) != 1 ||
            EVP_CIPHER_CTX_set_padding(context, padding ? 1 : 0) != 1)
            throw std::runtime_error(steps.initFailure);
        int written = 0;
        if (steps.update(context, output, &written, input, static_cast<int>(length)) != 1)
            throw std::runtime_error(steps.updateFailure);
        int last = 0;
        if (steps.final(context, output + written, &last) != 1) throw std::runtime_error(steps.finalFailure);
        outputLength = static_cast<size_t>(written) + static_cast<size_t>(last);
    } catch (...) {
        result = steps.failure;
    }
    EVP_CIPHER_CTX_free(context);
    return result;
}

// Drops the padding that encryptText adds, as far as it can be told from the text.
size_t unpaddedLength(const uint8_t* bytes, size_t length) {
    if (length == 0) return 0;
    const uint8_t pad = bytes[length - 1];
    size_t same = 0;
    for (size_t i = length - 15; i < length; ++i)
        if (bytes[i] == pad) ++same;
    if (same == pad) length -= pad;
    if (length == blockLength) {
        bool allSixteen = true;
        for (size_t i = 0; i < blockLength; ++i) allSixteen = allSixteen && bytes[i] == 0x10;
        if (allSixteen) return 0;
    }
    return length;
}

Q7String keyOrKindKey(const Q7String* key, const PasswordString& password) {
    return key ? *key : password.cipherKey();
}

void wipe(Q7String& text) {
    cleanse(text);
}

// The type of item 1 of the group under key: UINT8 for a password, UINT16 for a plain text.
// Any failure to look counts as a plain text.
uint8_t firstItemType(Q7Archive& archive, uint8_t key) {
    uint8_t type = 0;
    bool entered = false;
    try {
        archive.pathInto(key);
        entered = true;
        archive.itemInfo(1, &type);
        entered = false;
        archive.pathOut();
    } catch (...) {
        // A group that was entered is left again, so the record reads on at its own level.
        if (entered) {
            try {
                archive.pathOut();
            } catch (...) {
            }
        }
    }
    return type;
}

EncryptionArchive* enciphering(Q7Archive& archive) {
    return passwordArchiveEncryption ? dynamic_cast<EncryptionArchive*>(&archive) : nullptr;
}

}  // namespace

void wipeText(Q7String& text) {
    wipe(text);
}

// ---- PasswordStringBase ----

PasswordStringBase::~PasswordStringBase() = default;

Q7Object* PasswordStringBase::clone() const {
    return new PasswordStringBase(*this);
}

Q7String PasswordStringBase::toString() const {
    return Q7String();
}

bool PasswordStringBase::equals(const PasswordStringBase& other) const {
    return kind == other.kind && cipherText == other.cipherText && salt == other.salt;
}

// ---- PasswordString ----

PasswordString::PasswordString(const Q7String& text, const Q7String* key) {
    (void)set(text, key);
}

PasswordString::~PasswordString() = default;

Q7Object* PasswordString::clone() const {
    return new PasswordString(*this);
}

bool PasswordString::equals(const PasswordStringBase& other) const {
    const PasswordString* password = dynamic_cast<const PasswordString*>(&other);
    if (password == nullptr || kind != other.kind) return false;
    Q7String mine;
    Q7String theirs;
    const bool mineRead = tryGet(mine);
    const bool theirsRead = password->tryGet(theirs);
    // Two values that cannot be deciphered (both would read as empty) are the same only when
    // they are stored alike.
    const bool same = mineRead && theirsRead ? mine == theirs
                                             : mineRead == theirsRead && PasswordStringBase::equals(other);
    wipe(mine);
    wipe(theirs);
    return same;
}

Q7String PasswordString::cipherKey() const {
    if (kind > 1) return Q7String();
    const std::shared_ptr<const PasswordCipherSecrets> secrets = passwordCipherSecrets();
    if (!secrets) return Q7String();
    return secrets->kindKey[kind];
}

bool PasswordString::set(const Q7String& text, const Q7String* key) {
    if (kind > 1) return false;
    // Salt and cipher text change together or not at all: a new salt beside the old cipher
    // text would read as some other text.
    Q7String newSalt;
    try {
        newSalt = randomSaltText(saltLength);
    } catch (const Q7Exception&) {
        return false;
    }
    Q7String usedKey = keyOrKindKey(key, *this);
    Q7String newCipher;
    const int result = encryptText(newCipher, usedKey, text, newSalt);
    wipe(usedKey);
    if (result != cipherSucceeded || newCipher.isEmpty()) return false;
    salt = std::move(newSalt);
    cipherText = std::move(newCipher);
    return true;
}

Q7String PasswordString::get(const Q7String* key) const {
    Q7String text;
    (void)tryGet(text, key);
    return text;
}

bool PasswordString::tryGet(Q7String& text, const Q7String* key) const {
    if (kind > 1) return false;
    // A salt without cipher text is what a failed enciphering once left: no password at all,
    // not the empty one.
    if (cipherText.isEmpty() && !salt.isEmpty()) return false;
    Q7String usedKey = keyOrKindKey(key, *this);
    const int result = decryptText(text, usedKey, cipherText, salt);
    wipe(usedKey);
    return result == cipherSucceeded;
}

// ---- The cipher ----

int aesEncrypt(const uint8_t* key, size_t keyLength, const uint8_t* iv, const uint8_t* input, size_t length,
               uint8_t* output, size_t& outputLength, bool padding) {
    return runCipher(encryptSteps, key, keyLength, iv, input, length, output, outputLength, padding);
}

int aesDecrypt(const uint8_t* key, size_t keyLength, const uint8_t* iv, const uint8_t* input, size_t length,
               uint8_t* output, size_t& outputLength, bool padding) {
    return runCipher(decryptSteps, key, keyLength, iv, input, length, output, outputLength, padding);
}

int encryptText(Q7String& cipherText, const Q7String& key, const Q7String& plainText, const Q7String& ivText) {
    SecretBytes keyBytes;
    keyBytes.assignUtf8(key);
    SecretBytes plain;
    plain.assignUtf8(plainText);
    // On the heap, wiped when it goes: the default IV is one of the installation's secrets.
    SecretBytes iv;
    if (!makeIv(ivText, iv)) return encipheringFailed;
    const size_t length = plain.size();
    // With padding the cipher fills the last block; a whole number of blocks goes out as it is.
    const bool padding = length == 0 || length % blockLength != 0;
    std::vector<uint8_t> cipher(length == 0 ? blockLength : (length + blockLength - 1) / blockLength * blockLength);
    size_t written = 0;
    const int result = aesEncrypt(keyBytes.data(), keyBytes.size(), iv.data(), plain.data(), length, cipher.data(),
                                  written, padding);
    if (result != cipherSucceeded) return result;
    cipherText.hexEncode(cipher.data(), static_cast<uint32_t>(written));
    return result;
}

int decryptText(Q7String& plainText, const Q7String& key, const Q7String& cipherText, const Q7String& ivText) {
    SecretBytes keyBytes;
    keyBytes.assignUtf8(key);
    std::string hex;
    utf8EncodeUnits(cipherText.c_str(), cipherText.length(), hex);
    const size_t count = hex.size() / 2;
    std::vector<uint8_t> cipher(count);
    for (size_t i = 0; i < count; ++i)
        cipher[i] = static_cast<uint8_t>(hexValue(static_cast<uint8_t>(hex[2 * i])) * 16 +
                                         hexValue(static_cast<uint8_t>(hex[2 * i + 1])));
    // On the heap, wiped when it goes: the default IV is one of the installation's secrets.
    SecretBytes iv;
    if (!makeIv(ivText, iv)) return decipheringFailed;
    // Room for the text and the zero that ends it.
    SecretBytes plain(count + blockLength + 1);
    size_t written = 0;
    int result =
        aesDecrypt(keyBytes.data(), keyBytes.size(), iv.data(), cipher.data(), count, plain.data(), written, false);
    if (result != cipherSucceeded) return result;
    const size_t length = unpaddedLength(plain.data(), written);
    std::memset(plain.data() + length, 0, plain.size() - length);
    const char* bytes = reinterpret_cast<const char*>(plain.data());
    plainText.assignNarrow(bytes);
    // The text must be exactly what the bytes say; bytes that are not UTF-8 do not round-trip.
    SecretBytes again;
    again.assignUtf8(plainText);
    const size_t textLength = std::strlen(bytes);
    if (again.size() != textLength || (textLength != 0 && std::memcmp(again.data(), bytes, textLength) != 0))
        result = decipheringFailed;
    return result;
}

Q7String randomSaltText(uint32_t count) {
    thread_local SaltDraws draws;
    std::u16string characters(count, u'\0');
    for (char16_t& character : characters) {
        uint32_t value = 0;
        if (!draws.next(value)) throw Q7Exception(u"randomSaltText", 0);
        character = static_cast<char16_t>(saltAlphabet[value % saltAlphabetSize]);
    }
    return Q7String(std::move(characters));
}

// ---- Password fields in archives ----

PasswordCipherException::~PasswordCipherException() = default;

namespace {

void setPassword(PasswordString& password, const Q7String& text, const Q7String* key, const char16_t* where) {
    if (!password.set(text, key)) throw PasswordCipherException(where, encipheringFailed);
}

}  // namespace

void writePassword(EncryptionArchive& archive, uint8_t key, const Q7String& text) {
    PasswordString password;
    Q7String archiveKey = archive.encryptionKey();
    try {
        setPassword(password, text, archiveKey.isEmpty() ? nullptr : &archiveKey,
                    u"writePassword(), the password cannot be enciphered");
    } catch (...) {
        wipe(archiveKey);
        throw;
    }
    wipe(archiveKey);
    archive.writeObject(key, password, u"");
}

bool readPassword(EncryptionArchive& archive, uint8_t key, Q7String& text) {
    PasswordString password;
    if (!archive.readObject(key, password, u"")) return false;
    Q7String archiveKey = archive.encryptionKey();
    (void)password.tryGet(text, archiveKey.isEmpty() ? nullptr : &archiveKey);
    wipe(archiveKey);
    return true;
}

void writePasswordField(Q7Archive& archive, uint8_t key, const Q7String& text) {
    if (EncryptionArchive* keyed = enciphering(archive)) writePassword(*keyed, key, text);
    else archive.writeObject(key, text, u"");
}

bool readPasswordField(Q7Archive& archive, uint8_t key, Q7String& text) {
    EncryptionArchive* keyed = enciphering(archive);
    if (keyed && firstItemType(archive, key) == Q7Archive::Type::UINT8) return readPassword(*keyed, key, text);
    return archive.readObject(key, text, u"");
}

void writePasswordField(Q7Archive& archive, uint8_t key, const PasswordString& password) {
    EncryptionArchive* keyed = enciphering(archive);
    if (keyed == nullptr) {
        archive.writeObject(key, password, u"");
        return;
    }
    Q7String text;
    const CleansedOnExit<Q7String> wiped(text);
    // One never set holds the empty text and needs no key to say so.
    const bool empty = password.salt.isEmpty() && password.cipherText.isEmpty();
    if (!empty && !password.tryGet(text))
        throw PasswordCipherException(u"writePasswordField(), the password cannot be deciphered", decipheringFailed);
    writePassword(*keyed, key, text);
}

bool readPasswordField(Q7Archive& archive, uint8_t key, PasswordString& password) {
    EncryptionArchive* keyed = enciphering(archive);
    if (keyed == nullptr || firstItemType(archive, key) != Q7Archive::Type::UINT8)
        return archive.readObject(key, password, u"");
    Q7String text;
    const CleansedOnExit<Q7String> wiped(text);
    const bool present = readPassword(*keyed, key, text);
    if (present) setPassword(password, text, nullptr, u"readPasswordField(), the password cannot be enciphered");
    return present;
}

}  // namespace Morv
