// A request in data form: two names and typed arguments, the arguments held in a small keyed
// archive over a memory stream that the invocation owns.
#pragma once

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7Invocation : public Q7Object {
public:
    // Both names empty; the arguments archive is open for writing, so callers write the
    // arguments at the keys 1, 2, 3 ... in the order of the call's parameters.
    Q7Invocation();
    Q7Invocation(const Q7String& objectName, const Q7String& methodName);
    // A copy is ready to be read, not to be extended.
    Q7Invocation(const Q7Invocation& other);
    Q7Invocation& operator=(const Q7Invocation& other);
    ~Q7Invocation() override;

    // Key 1 the object name, key 2 the method name, key 3 the argument bytes.
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    // The object name, the method name and the argument bytes in their stream forms.
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    // "object.method(argument, ...)", for logs.
    Q7String toString() const override;

    const Q7String& objectName() const { return m_objectName; }
    const Q7String& methodName() const { return m_methodName; }
    void setObjectName(const Q7String& name) { m_objectName = name; }
    void setMethodName(const Q7String& name) { m_methodName = name; }

    // The arguments. A receiver gets the invocation as a constant and still reads them:
    // reading moves only the stream's position, never the arguments themselves.
    Q7Archive& arguments() const { return m_arguments; }
    const Q7MemoryStream& argumentStream() const { return m_argumentStream; }

private:
    void reopenForReading();

    Q7String m_objectName;
    Q7String m_methodName;
    mutable Q7Archive m_arguments;
    mutable Q7MemoryStream m_argumentStream;
};

}  // namespace Morv
