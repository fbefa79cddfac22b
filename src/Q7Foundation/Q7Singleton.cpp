#include "Q7Foundation/Q7Singleton.h"

#include <map>
#include <mutex>

#include "Q7Foundation/Q7Exception.h"

namespace Morv {

void refuseSingletonDuringItsCreation() {
    throw Q7Exception(u"Q7LazySingleton::get");
}

namespace lazy_singletons {

namespace {

// Who creates which singleton, and which singleton each waiting thread waits for. Never
// destroyed: singletons are still asked for while the program's statics are torn down.
struct Circles {
    std::mutex lock;
    std::map<const void*, DWORD> creators;
    std::map<DWORD, const void*> waits;
};

Circles& circles() {
    static Circles& known = *new Circles;
    return known;
}

}  // namespace

void beginWait(const void* singleton) {
    Circles& known = circles();
    const DWORD self = GetCurrentThreadId();
    const std::lock_guard<std::mutex> guard(known.lock);
    // A thread waits for one singleton at a time: the creators waited for make a chain.
    const void* waited = singleton;
    for (size_t step = 0; step <= known.waits.size(); ++step) {
        const auto creator = known.creators.find(waited);
        if (creator == known.creators.end()) break;
        if (creator->second == self) refuseSingletonDuringItsCreation();
        const auto wait = known.waits.find(creator->second);
        if (wait == known.waits.end()) break;
        waited = wait->second;
    }
    known.waits[self] = singleton;
}

void endWait() {
    Circles& known = circles();
    const std::lock_guard<std::mutex> guard(known.lock);
    known.waits.erase(GetCurrentThreadId());
}

void beginCreation(const void* singleton) {
    Circles& known = circles();
    const std::lock_guard<std::mutex> guard(known.lock);
    known.creators[singleton] = GetCurrentThreadId();
}

void endCreation(const void* singleton) {
    Circles& known = circles();
    const std::lock_guard<std::mutex> guard(known.lock);
    known.creators.erase(singleton);
}

}  // namespace lazy_singletons

Q7Object* Q7ConstString::clone() const {
    return new Q7String(m_text, m_length);
}

void Q7ConstString::archive(Q7Archive& archive) const {
    Q7String(m_text, m_length).archive(archive);
}

void Q7ConstString::write(Q7Stream& stream) const {
    Q7String(m_text, m_length).write(stream);
}

// Never destroyed, so that code running while statics are torn down can still use them.
const Q7String& pathSeparator() {
    static const Q7String& separator = *new Q7String(u"\\");
    return separator;
}

const Q7String& emptyString() {
    static const Q7String& empty = *new Q7String;
    return empty;
}

}  // namespace Morv
