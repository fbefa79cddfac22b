/*
 * Supplies the default behaviour of the root class and the two ways its objects are run.
 * invokeSafely calls a member function through callGuardedWithCrashDump, whose filter sees an
 * exception while the stack is still intact, and then hands the exception to the matching virtual
 * handler. runRequest brackets performRequest with listener notifications and passes one reply
 * stream through all of them. Derived classes change the outcome by overriding the handlers,
 * performRequest or the data operations, whose defaults do nothing or return an empty value.
 */
#include "Q7Foundation/Q7Object.h"

#include <cxxabi.h>
#include <windows.h>

#include <excpt.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "Q7Foundation/Q7CrashDump.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Invocation.h"
#include "Q7Foundation/Q7Stream.h"

namespace Morv {

// Pure virtual in the class, yet still defined, because every derived destructor calls it.
Q7Object::~Q7Object() = default;

// A class that does not override this cannot be copied through its base, so callers must expect
// null.
Q7Object* Q7Object::clone() const {
    return nullptr;
}

// These four are empty rather than pure so that an override can call its base first, as RecordOf
// does, and the chain ends here.
void Q7Object::archive(Q7Archive&) const {}
void Q7Object::unarchive(Q7Archive&) {}
void Q7Object::write(Q7Stream&) const {}
void Q7Object::read(Q7Stream&) {}

// An exception that reaches a guarded call ends the process; its crash dump is already written.
void Q7Object::handleException(const Q7Exception&) {
    abortAfterFatalError();
}

void Q7Object::handleObjectException(const Q7Object&) {
    abortAfterFatalError();
}

void Q7Object::handleStdException(const std::exception&) {
    abortAfterFatalError();
}

void Q7Object::handleUnknownException() {
    abortAfterFatalError();
}

Q7String dynamicClassName(const Q7Object& object) {
    // Through a reference to a polymorphic type, typeid yields the dynamic class, so a derived
    // object reports its own name.
    const char* mangled = typeid(object).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. On failure
    // it returns null with a nonzero status, and the mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return Q7String("class ") + Q7String(status == 0 && demangled ? demangled.get() : mangled);
}

void callGuardedWithCrashDump(Q7Object* object, Q7Object::Method method, const Q7String& name) {
    prepareCrashDumps();
    // The filter writes the dump before any handler runs and never takes the exception, so a
    // thrown exception goes on to the handlers of invokeSafely and a fault ends the process,
    // the logs' queued lines written after its dump.
    wsi::guardedCall([object, method] { (object->*method)(); },
                     [&name](EXCEPTION_POINTERS* pointers) {
                         writeCrashDumpNamed(pointers, name.c_str());
                         writeLogsAfterFault(pointers);
                         return EXCEPTION_CONTINUE_SEARCH;
                     });
}

bool Q7Object::invokeSafely(Method method) {
    // Built before the guarded call, so the filter finds the text ready and need not demangle
    // while a fault is being handled.
    const Q7String name = dynamicClassName(*this);
    try {
        callGuardedWithCrashDump(this, method, name);
        return true;
    } catch (const Q7Exception& e) {
        handleException(e);
    } catch (const Q7Object& o) {
        handleObjectException(o);
    } catch (const std::domain_error& e) {
        handleStdException(e);
    } catch (const std::invalid_argument& e) {
        handleStdException(e);
    } catch (const std::length_error& e) {
        handleStdException(e);
    } catch (const std::out_of_range& e) {
        handleStdException(e);
    } catch (const std::logic_error& e) {
        handleStdException(e);
    } catch (const std::range_error& e) {
        handleStdException(e);
    } catch (const std::overflow_error& e) {
        handleStdException(e);
    } catch (const std::runtime_error& e) {
        handleStdException(e);
    } catch (const std::bad_alloc& e) {
        handleStdException(e);
    } catch (const std::bad_cast& e) {
        handleStdException(e);
    } catch (const std::bad_typeid& e) {
        handleStdException(e);
    } catch (const std::bad_exception& e) {
        handleStdException(e);
    } catch (const std::exception& e) {
        handleStdException(e);
    } catch (...) {
        handleUnknownException();
    }
    // Reached when a handler returns, which takes an override, so false means the method was left
    // by an exception.
    return false;
}

// By default a request succeeds without writing a reply, so runRequest reports Succeeded.
bool Q7Object::performRequest(const Q7Invocation&, Q7MemoryStream&) {
    return true;
}

// The reply lives only for this call, so a listener must take what it needs from it before
// returning.
void Q7Object::dispatchRequest(int32_t requestId, const Q7Invocation& request, Q7RequestListener* listener) {
    Q7MemoryStream reply;
    runRequest(requestId, request, reply, listener);
}

void Q7Object::runRequest(int32_t requestId, const Q7Invocation& request, Q7MemoryStream& reply,
                          Q7RequestListener* listener) {
    // The listener calls are inside the try as well: a Q7Exception thrown while it handles Started
    // or Succeeded is also reported as FailedWithException. Other exception types pass to the
    // caller with no closing notification.
    try {
        if (listener) {
            reply.seek(0);
            listener->requestStateChanged(request.objectName(), requestId, Q7RequestListener::Started, reply);
        }
        const bool ok = performRequest(request, reply);
        if (listener) {
            // performRequest leaves the position after what it wrote; rewinding lets the listener
            // read from the start.
            reply.seek(0);
            listener->requestStateChanged(request.objectName(), requestId,
                                          ok ? Q7RequestListener::Succeeded : Q7RequestListener::Failed, reply);
        }
    } catch (const Q7Exception& e) {
        reply.init(32, true, 0, false, 0);
        // The listener hears of the failure whatever its text: one too long for the stream
        // form arrives cut, never as a second exception out of this handler.
        e.writeShortened(reply);
        if (listener) {
            reply.seek(0);
            listener->requestStateChanged(request.objectName(), requestId, Q7RequestListener::FailedWithException,
                                          reply);
        }
    }
}

// Objects of classes that keep this default all share one hash value, so it cannot tell them
// apart.
uint32_t Q7Object::hash() const {
    return 0;
}

Q7String Q7Object::toString() const {
    return Q7String();
}

std::wostream& operator<<(std::wostream& stream, const Q7Object& object) {
    const Q7String text = object.toString();
    std::wstring wide;
    const std::u16string& units = text.str();
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // The i + 1 bound is tested before units[i + 1] is read, so a high surrogate ending the
        // text is handled as a single unit.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            wide.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        } else {
            wide.push_back(static_cast<wchar_t>(u));
        }
    }
    // Inserted as one string, so a field width pads the whole text once instead of its first unit.
    return stream << wide;
}

}  // namespace Morv
