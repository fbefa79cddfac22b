// The start-up constants of the foundation and the two singleton mechanisms: lazily created
// singletons behind a double-checked pointer and a slim reader/writer lock, and registered
// singletons whose one object announces itself in a process-wide pointer.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "Q7Foundation/Q7LazySingleton.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

// A constant string placed fully formed in constant data: a wide literal and its length.
class Q7ConstString : public Q7Object {
public:
    template <size_t N>
    constexpr Q7ConstString(const char16_t (&text)[N]) : m_text(text), m_length(N - 1) {}
    constexpr Q7ConstString(const char16_t* text, uint32_t length) : m_text(text), m_length(length) {}
    ~Q7ConstString() override = default;

    // A copy; the record itself never changes.
    Q7String toString() const override { return Q7String(m_text, m_length); }
    // A Q7String holding a copy of the text.
    Q7Object* clone() const override;
    // Stored as a Q7String; a constant reads nothing back.
    void archive(Q7Archive& archive) const override;
    void write(Q7Stream& stream) const override;
    const char16_t* text() const { return m_text; }
    uint32_t length() const { return m_length; }

private:
    const char16_t* m_text;
    uint32_t m_length;
};

// "\" between the parts of every path the system builds.
const Q7String& pathSeparator();
// The empty string, for defaults and comparisons.
const Q7String& emptyString();

// A place that uses a lazily created singleton keeps a cached pointer of its own.
template <typename T>
class Q7SingletonCache {
public:
    constexpr Q7SingletonCache() = default;
    T& operator()(Q7LazySingleton<T>& singleton) {
        T* object = m_cached.load(std::memory_order_acquire);
        if (object == nullptr) {
            object = singleton.get();
            m_cached.store(object, std::memory_order_release);
        }
        return *object;
    }

private:
    std::atomic<T*> m_cached{nullptr};
};

// Base of a class of which the program makes exactly one object itself: constructing it
// stores its address in the process-wide pointer, destroying it clears the pointer.
template <typename T>
class Singleton {
public:
    virtual ~Singleton() { s_instance.store(nullptr, std::memory_order_release); }
    // Null while no object exists.
    static T* instance() { return static_cast<T*>(s_instance.load(std::memory_order_acquire)); }

protected:
    // The base's own address is stored: the derived object is not complete yet.
    Singleton() { s_instance.store(this, std::memory_order_release); }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline std::atomic<Singleton*> s_instance{nullptr};
};

}  // namespace Morv
