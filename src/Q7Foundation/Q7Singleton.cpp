#include "Q7Foundation/Q7Singleton.h"

#include "Q7Foundation/Q7Exception.h"

namespace Morv {

void refuseSingletonDuringItsCreation() {
    throw Q7Exception(u"Q7LazySingleton::get");
}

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
