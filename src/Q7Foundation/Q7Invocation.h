// A request in data form: two names and typed arguments.
#pragma once

#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7Invocation : public Q7Object {
public:
    Q7Invocation() = default;
    Q7Invocation(const Q7String& objectName, const Q7String& methodName)
        : m_objectName(objectName), m_methodName(methodName) {}
    ~Q7Invocation() override = default;

    const Q7String& objectName() const { return m_objectName; }
    const Q7String& methodName() const { return m_methodName; }
    void setObjectName(const Q7String& name) { m_objectName = name; }
    void setMethodName(const Q7String& name) { m_methodName = name; }

private:
    Q7String m_objectName;
    Q7String m_methodName;
};

}  // namespace Morv
