// Memory that held a key, a passphrase, a password or an IV is wiped before it goes back, so no
// copy of a secret outlives its use in the process's free memory.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7String.h"

namespace Morv {

// Wipe the whole buffer (its unused capacity too) and leave the text empty.
void cleanse(std::string& text);
void cleanse(std::u16string& text);
void cleanse(Q7String& text);
void cleanse(std::vector<std::string>& texts);

// Wipes the texts it is given when the scope ends.
template <typename... Texts>
class CleansedOnExit {
public:
    explicit CleansedOnExit(Texts&... texts) : m_texts(texts...) {}
    CleansedOnExit(const CleansedOnExit&) = delete;
    CleansedOnExit& operator=(const CleansedOnExit&) = delete;
    ~CleansedOnExit() {
        std::apply([](auto&... texts) { (cleanse(texts), ...); }, m_texts);
    }

private:
    std::tuple<Texts&...> m_texts;
};

// A text that holds a secret: its bytes are on the heap from the start, never inside the
// object where a frame would hold them (a short text would be), and are wiped when it goes.
class SecretString : public std::string {
public:
    SecretString() { reserve(heapCapacity); }
    SecretString(const SecretString&) = delete;
    SecretString& operator=(const SecretString&) = delete;
    ~SecretString() { cleanse(*this); }
    using std::string::operator=;

private:
    // Beyond what a text object holds inside itself, and room for every key of the layer.
    static constexpr size_t heapCapacity = 64;
};

// The text's bytes by the conversion (a Q7String's encode or the like) into the secret; the
// conversion's own copies, in its result and in its frames, are wiped.
template <typename Convert>
void assignSecret(std::string& secret, Convert convert);

// Overwrites the stack below the caller's frame, where the calls it made have left what they
// held: the copies of a key or a password that the engines, the drivers and the cipher library
// keep in their frames, and the short texts held inside text objects there. A crash dump holds
// a thread's stack; what a finished call left below the frames still in use must not be in it.
void wipeStackBelow();

// Wipes the stack below the scope's frame when the scope ends: placed first in a function that
// hands a secret to code that keeps copies of it on the stack.
class StackWipedOnExit {
public:
    StackWipedOnExit() = default;
    StackWipedOnExit(const StackWipedOnExit&) = delete;
    StackWipedOnExit& operator=(const StackWipedOnExit&) = delete;
    ~StackWipedOnExit() { wipeStackBelow(); }
};

template <typename Convert>
void assignSecret(std::string& secret, Convert convert) {
    {
        std::string converted = convert();
        secret.assign(converted);
        cleanse(converted);
    }
    wipeStackBelow();
}

}  // namespace Morv
