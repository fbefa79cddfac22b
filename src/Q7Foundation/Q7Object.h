// The root of every own class: fifteen virtual operations, the guarded call through which
// every thread step runs, and the synchronous request machinery that threads extend.
#pragma once

#include <cstdint>
#include <exception>
#include <ostream>

namespace Morv {

class Q7Archive;
class Q7Exception;
class Q7Invocation;
class Q7MemoryStream;
class Q7Stream;
class Q7String;

// Receives the progress of a request run by Q7Object::runRequest.
class Q7RequestListener {
public:
    enum State : int32_t { Started = 1, Succeeded = 2, Failed = 4, FailedWithException = 5 };
    virtual ~Q7RequestListener() = default;
    virtual void requestStateChanged(const Q7String& requestName, int32_t requestId, int32_t state,
                                     Q7MemoryStream& reply) = 0;
};

class Q7Object {
public:
    typedef void (Q7Object::*Method)();

    Q7Object() = default;
    Q7Object(const Q7Object&) = default;
    Q7Object& operator=(const Q7Object&) = default;

    // Slots 0 to 14, in this order.
    virtual ~Q7Object() = 0;
    virtual Q7Object* clone() const;
    virtual void archive(Q7Archive& archive) const;
    virtual void unarchive(Q7Archive& archive);
    virtual void write(Q7Stream& stream) const;
    virtual void read(Q7Stream& stream);
    virtual void handleException(const Q7Exception& exception);
    virtual void handleObjectException(const Q7Object& object);
    virtual void handleStdException(const std::exception& exception);
    virtual void handleUnknownException();
    virtual bool invokeSafely(Method method);
    virtual bool performRequest(const Q7Invocation& request, Q7MemoryStream& reply);
    virtual void dispatchRequest(int32_t requestId, const Q7Invocation& request, Q7RequestListener* listener);
    virtual uint32_t hash() const;
    virtual Q7String toString() const;

    // Runs one request on the calling thread and reports its progress to the listener.
    void runRequest(int32_t requestId, const Q7Invocation& request, Q7MemoryStream& reply,
                    Q7RequestListener* listener);

    // Any member function of a derived class that takes no arguments, for invokeSafely.
    template <typename T>
    bool invokeSafely(void (T::*method)()) {
        return invokeSafely(static_cast<Method>(method));
    }
};

// Runs (object->*method)() so that any exception leaving it first produces a crash dump
// named after the class, then goes on to the caller's handlers.
void callGuardedWithCrashDump(Q7Object* object, Q7Object::Method method, const Q7String& name);

// The class name of an object's dynamic type, "class Morv::Q7String" for example.
Q7String dynamicClassName(const Q7Object& object);

// Writes the text form, honouring the stream's width and fill like any wide text.
std::wostream& operator<<(std::wostream& stream, const Q7Object& object);

}  // namespace Morv
