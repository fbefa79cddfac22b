// Helpers of the audit-log tests: expected bytes built through the archive's and the stream's
// own primitives, and the round trips every record class goes through.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "RecordTestSupport.h"
#include "auditlog/AuditLog.h"
#include "ui/ProductIdentity.h"
#include "ui/StringTable.h"

namespace Morv::testing {

// The stream bytes of whatever `fill` writes.
inline Bytes streamOf(const std::function<void(Q7Stream&)>& fill) {
    Q7MemoryStream stream;
    initGrowable(stream);
    fill(stream);
    return bytesOf(stream);
}

inline MORVGUID guid(uint32_t level, uint32_t first) {
    GUID g{};
    g.Data1 = first;
    g.Data4[7] = 9;
    return MORVGUID(level, GUIDWrapper(g));
}

// The time the records of the tests carry.
inline const Q7Time& recordTestTime() {
    static const Q7Time time(2025, 3, 7, 13, 45, 10, 250);
    return time;
}

// The base part of a record's archive: path, code, revision, number and group 5 holding the
// time and, when given, the user's name.
inline void writeBaseItems(Q7Archive& a, const std::vector<uint32_t>& path, uint32_t code,
                           const char16_t* userName = u"") {
    a.writeArray(1, path.data(), static_cast<uint32_t>(path.size()));
    a.write<uint32_t>(2, code);
    a.write<uint16_t>(3, 256);
    a.write<int64_t>(4, -1);
    a.createGroup(5);
    a.pathInto(5);
    a.writeObject(3, recordTestTime());
    if (*userName) a.writeObject(7, Q7String(userName));
    a.pathOut();
}

// The base part of a record's stream form, with only the time and the user's name set.
inline void writeBaseStream(Q7Stream& s, const std::vector<uint32_t>& path, uint32_t code,
                            const char16_t* userName = u"") {
    s.writeInt32(static_cast<int32_t>(path.size()));
    for (uint32_t e : path) s.writeInt32(static_cast<int32_t>(e));
    s.writeInt32(static_cast<int32_t>(code));
    s.writeInt16(256);
    s.writeInt64(-1);
    MORVGUID::nullGuid().write(s);
    MORVGUID::nullGuid().write(s);
    recordTestTime().write(s);
    Q7Time::fromPacked(Q7Time::invalidValue, Q7Time::invalidAddedValue).write(s);
    for (const char16_t* text : {u"", u"", userName, u"", u""}) Q7String(text).write(s);
}

// A stream holding exactly the bytes, so that reading past them fails.
inline void loadExactly(Q7MemoryStream& stream, Bytes& bytes) {
    stream.initWithBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()));
}

// The same record writes the same bytes in both forms.
inline void expectSameForms(const AuditLog& a, const AuditLog& b) {
    EXPECT_EQ(archiveBytes([&](Q7Archive& x) { a.archive(x); }), archiveBytes([&](Q7Archive& x) { b.archive(x); }));
    EXPECT_EQ(streamOf([&](Q7Stream& x) { a.write(x); }), streamOf([&](Q7Stream& x) { b.write(x); }));
}

// A record of the class as its constructor leaves it; the classes whose leaf code is their
// class code take no code.
template <typename T>
T blankRecord() {
    if constexpr (std::is_constructible_v<T, uint32_t>) return T(0);
    else return T();
}

// Reads `original` back from the keyed archive, the XML archive, the stream (to its end) and
// a clone; each copy writes the original's bytes and is handed to `same`, when given.
template <typename T>
void expectRoundTrips(const T& original, const std::function<void(const T&, const T&)>& same = {}) {
    const auto check = [&](const T& back) {
        expectSameForms(back, original);
        if (same) same(back, original);
    };
    {
        SCOPED_TRACE("archive");
        T back = blankRecord<T>();
        readArchive(archiveBytes([&](Q7Archive& a) { original.archive(a); }),
                    [&](Q7Archive& a) { back.unarchive(a); });
        check(back);
    }
    {
        SCOPED_TRACE("xml");
        const std::string xml = writeXml([&](Q7XmlArchive& a) { original.archive(a); });
        XmlReader reader(xml);
        T back = blankRecord<T>();
        back.unarchive(reader.archive);
        check(back);
    }
    {
        SCOPED_TRACE("stream");
        Q7MemoryStream stream;
        initGrowable(stream);
        original.write(stream);
        const uint32_t length = stream.position();
        stream.seek(0);
        T back = blankRecord<T>();
        back.read(stream);
        EXPECT_EQ(stream.position(), length);
        check(back);
    }
    {
        SCOPED_TRACE("clone");
        const std::unique_ptr<Q7Object> copy(original.clone());
        const T* cloned = dynamic_cast<const T*>(copy.get());
        ASSERT_NE(cloned, nullptr);
        EXPECT_EQ(typeid(*cloned), typeid(original));
        check(*cloned);
    }
}

// Every cut of a record's stream form short of its end is refused with the library's exception.
inline void expectTruncatedStreamsRefused(const AuditLog& record, const std::function<std::unique_ptr<AuditLog>()>& make) {
    const Bytes whole = streamOf([&](Q7Stream& s) { record.write(s); });
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
        Q7MemoryStream stream;
        loadExactly(stream, part);
        const auto back = make();
        EXPECT_THROW(back->read(stream), Q7Exception) << "cut at " << cut;
    }
}

// Restores the name resolver, the brand group and the language after a text test.
class AuditLogTextTest : public ::testing::Test {
protected:
    void TearDown() override {
        AuditLogNameResolver& resolver = AuditLogNameResolver::instance();
        resolver.primary = nullptr;
        resolver.secondary = nullptr;
        productIdentity = savedIdentity;
        currentStringTable = stringTables[17];
    }
    static void useGerman() { currentStringTable = stringTables[1]; }
    static Q7String english(int32_t id) { return Q7String(stringTables[17][id]); }
    static Q7String german(int32_t id) { return Q7String(stringTables[1][id]); }
    // Names every GUID by its first word, as "n<first>"; the null GUID has no name.
    static void nameGuidsByNumber() {
        AuditLogNameResolver::instance().primary = [](const MORVGUID& g) {
            if (g == MORVGUID::nullGuid()) return Q7String();
            return Q7String().format(u"n%x", static_cast<unsigned>(g.guid().guid().Data1));
        };
    }
    ProductIdentity savedIdentity = productIdentity;
};

}  // namespace Morv::testing
