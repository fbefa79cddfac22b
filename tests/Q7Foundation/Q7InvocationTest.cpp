/*
 * Checks how an invocation, an object name and a method name with an archive of numbered
 * arguments, is printed, copied, archived and streamed. Arguments are written through arguments()
 * under keys counted from 1, while argumentStream() exposes the bytes behind that archive. The
 * tests compare those bytes before and after an operation, or between an original and its copy.
 * They also check whether the argument archive is left for writing or for reading, since that
 * decides what a caller can do next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Invocation.h"
#include "Q7Foundation/Q7Stream.h"

using namespace Morv;

namespace {

using Bytes = std::vector<uint8_t>;

// Returns a copy, so a snapshot taken before an operation stays as it was while the invocation's
// own stream changes or grows.
Bytes argumentBytes(const Q7Invocation& invocation) {
    const Q7MemoryStream& stream = invocation.argumentStream();
    return Bytes(stream.data(), stream.data() + stream.length());
}

Q7String text(const Q7Invocation& invocation) {
    return invocation.toString();
}

}  // namespace

TEST(Q7Invocation, PrintsItsNamesAndArguments) {
    Q7Invocation zoom(u"Camera", u"setZoom");
    zoom.arguments().write<int32_t>(1, 3);
    zoom.arguments().write(2, true);
    EXPECT_EQ(text(zoom), Q7String(u"Camera.setZoom(3, true)"));

    EXPECT_EQ(text(Q7Invocation(u"Camera", u"reset")), Q7String(u"Camera.reset()"));
    // Empty names and no arguments still print the dot and the parentheses.
    EXPECT_EQ(text(Q7Invocation()), Q7String(u".()"));
}

// Several numbers fit only their own type: 200 is beyond int8_t, 60000 beyond int16_t and
// 4000000000 beyond int32_t, so a wrong sign or width would show. 1.5 and 0.25 are exact in binary
// and print without rounding. Objects and binary data appear only as placeholders.
TEST(Q7Invocation, EveryItemTypeHasItsText) {
    Q7Invocation all(u"A", u"b");
    Q7Archive& a = all.arguments();
    a.write<int8_t>(1, -5);
    a.write<uint8_t>(2, 200);
    a.write<int16_t>(3, -30000);
    a.write<uint16_t>(4, 60000);
    a.write<int32_t>(5, -2000000000);
    a.write<uint32_t>(6, 4000000000u);
    a.write<int64_t>(7, -9000000000LL);
    a.write<uint64_t>(8, 18446744073709551615ULL);
    a.write<float>(9, 1.5f);
    a.write<double>(10, 0.25);
    a.write(11, false);
    a.writeObject(12, Q7String(u"inner"));
    const uint8_t raw[3] = {1, 2, 3};
    a.writeBinary(13, raw, sizeof raw);
    EXPECT_EQ(text(all), Q7String(u"A.b(-5, 200, -30000, 60000, -2000000000, 4000000000, -9000000000, "
                                  u"18446744073709551615, 1.5, 0.25, false, [object], [binary])"));
}

// Printing counts up from key 1 and stops at the first key that is missing, so the argument under
// key 3 is stored but not shown.
TEST(Q7Invocation, AGapEndsTheArgumentList) {
    Q7Invocation gap(u"A", u"b");
    gap.arguments().write<int32_t>(1, 1);
    gap.arguments().write<int32_t>(3, 3);
    EXPECT_EQ(text(gap), Q7String(u"A.b(1)"));
}

TEST(Q7Invocation, PrintingLeavesTheInvocationAsItWas) {
    Q7Invocation call(u"A", u"b");
    call.arguments().write<int32_t>(1, 7);
    const Bytes before = argumentBytes(call);
    // The position matters as much as the bytes: printing has to read the arguments, and the next
    // write must still continue at the end.
    const uint32_t position = call.argumentStream().position();
    text(call);
    EXPECT_EQ(argumentBytes(call), before);
    EXPECT_EQ(call.argumentStream().position(), position);
    // Still open for writing.
    call.arguments().write<int32_t>(2, 8);
    EXPECT_EQ(text(call), Q7String(u"A.b(7, 8)"));
}

// Assignment and copy construction both duplicate the argument bytes and leave the new object's
// archive open for reading, while the original remains a writer.
TEST(Q7Invocation, ACopyIsDeepAndReadyToBeRead) {
    Q7Invocation original(u"Camera", u"setZoom");
    original.arguments().write<int32_t>(1, 3);
    Q7Invocation copy;
    copy = original;
    EXPECT_EQ(copy.objectName(), Q7String(u"Camera"));
    EXPECT_EQ(copy.methodName(), Q7String(u"setZoom"));
    EXPECT_EQ(argumentBytes(copy), argumentBytes(original));
    int32_t zoom = 0;
    EXPECT_TRUE(copy.arguments().read(1, zoom));
    EXPECT_EQ(zoom, 3);

    // The original goes on growing; the copy keeps what it was given.
    original.arguments().write<int32_t>(2, 4);
    EXPECT_EQ(text(copy), Q7String(u"Camera.setZoom(3)"));
    EXPECT_EQ(text(original), Q7String(u"Camera.setZoom(3, 4)"));

    const Q7Invocation constructed(original);
    int32_t second = 0;
    EXPECT_TRUE(constructed.arguments().read(2, second));
    EXPECT_EQ(second, 4);
}

TEST(Q7Invocation, AssigningToItselfChangesNothing) {
    Q7Invocation call(u"A", u"b");
    call.arguments().write<int32_t>(1, 1);
    const Bytes before = argumentBytes(call);
    Q7Invocation& same = call;
    // An ordinary assignment leaves its target ready to be read. Here the target is also the
    // source, so it must stay a writer for the second argument below to be accepted.
    call = same;
    EXPECT_EQ(argumentBytes(call), before);
    // Still the writer it was.
    call.arguments().write<int32_t>(2, 2);
    EXPECT_EQ(text(call), Q7String(u"A.b(1, 2)"));
}

// The whole body is a function try block, so a Q7Exception from any step is reported as a failure
// with its own text.
TEST(Q7Invocation, ArchiveFormRoundTrips) try {
    Q7Invocation call(u"Camera", u"setZoom");
    call.arguments().write<int32_t>(1, 3);
    call.arguments().writeObject(2, Q7String(u"wide"));

    Q7MemoryStream stream;
    stream.init(64, true, 0, false, 0);
    Q7Archive writer;
    writer.open(stream, true);
    writer.writeObject(1, call);
    writer.close();

    // Key 1 the object name, key 2 the method name, key 3 the length and bytes of the arguments.
    Q7Archive reader;
    stream.seek(0);
    reader.open(stream, false);
    // Steps into the item of the invocation; the keys that follow, including the next pathInto,
    // count from inside it.
    reader.pathInto(uint8_t{1});
    Q7String objectName, methodName;
    EXPECT_TRUE(reader.readObject(1, objectName));
    EXPECT_TRUE(reader.readObject(2, methodName));
    EXPECT_EQ(objectName, Q7String(u"Camera"));
    EXPECT_EQ(methodName, Q7String(u"setZoom"));
    reader.pathInto(uint8_t{3});
    uint32_t length = 0;
    EXPECT_TRUE(reader.read(1, length));
    EXPECT_EQ(length, call.argumentStream().length());
    // The length is read first because it sizes the buffer for the bytes under key 2.
    Bytes stored(length);
    EXPECT_TRUE(reader.readBinary(2, stored.data(), length));
    EXPECT_EQ(stored, argumentBytes(call));

    Q7Invocation back;
    // The first reader is still deep inside the arguments group, so a new archive on the rewound
    // stream starts from the top again.
    Q7Archive again;
    stream.seek(0);
    again.open(stream, false);
    EXPECT_TRUE(again.readObject(1, back));
    EXPECT_EQ(back.objectName(), call.objectName());
    EXPECT_EQ(back.methodName(), call.methodName());
    EXPECT_EQ(argumentBytes(back), argumentBytes(call));
    int32_t zoom = 0;
    EXPECT_TRUE(back.arguments().read(1, zoom));
    EXPECT_EQ(zoom, 3);
    EXPECT_EQ(text(back), Q7String(u"Camera.setZoom(3, [object])"));
} catch (const Q7Exception& e) {
    FAIL() << e.toString().toStdString();
}

TEST(Q7Invocation, StreamFormIsNamesThenTheArgumentBytes) {
    Q7Invocation call(u"Cam", u"zoom");
    call.arguments().write<uint8_t>(1, 9);
    Q7MemoryStream stream;
    stream.init(64, true, 0, false, 0);
    call.write(stream);

    const Bytes arguments = argumentBytes(call);
    // Each name is a two-byte length, low byte first, followed by one byte per letter for these
    // plain names.
    Bytes expected = {3, 0, 'C', 'a', 'm', 4, 0, 'z', 'o', 'o', 'm'};
    const uint32_t n = static_cast<uint32_t>(arguments.size());
    // The argument length takes four bytes, low byte first; 300 would be 2C 01 00 00.
    for (int i = 0; i < 4; ++i) expected.push_back(static_cast<uint8_t>(n >> (8 * i)));
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(Bytes(stream.data(), stream.data() + stream.length()), expected);

    // The target starts with two arguments, so anything left over from them would show up after
    // the 9.
    Q7Invocation back(u"old", u"names");
    back.arguments().write<int32_t>(1, 1);
    back.arguments().write<int32_t>(2, 2);
    stream.seek(0);
    back.read(stream);
    EXPECT_EQ(text(back), Q7String(u"Cam.zoom(9)"));
    EXPECT_EQ(argumentBytes(back), arguments);
}

TEST(Q7Invocation, DamagedFormsFailAsTheirReadersFail) {
    Q7Invocation call(u"Cam", u"zoom");
    Q7MemoryStream stream;
    stream.init(64, true, 0, false, 0);
    call.write(stream);
    // Cut inside the argument bytes.
    Q7MemoryStream cut;
    // The stored argument length still counts the five bytes left out, so the read asks for more
    // than the stream holds.
    cut.init(stream.length() - 5, false, 0, false, 0);
    cut.writeBytes(stream.data(), stream.length() - 5);
    cut.seek(0);
    Q7Invocation back;
    EXPECT_THROW(back.read(cut), Q7RangeException);

    // Argument bytes that are no archive.
    Q7MemoryStream bogus;
    bogus.init(64, true, 0, false, 0);
    Q7String(u"a").write(bogus);
    Q7String(u"b").write(bogus);
    // The names and the length of 4 are well formed. The failure comes only when the four bytes
    // are opened as an archive, which read does itself, and it carries the archive's own error
    // code.
    bogus.writeInt32(4);
    bogus.writeInt32(0x12345678);
    bogus.seek(0);
    try {
        back.read(bogus);
        FAIL() << "read an invocation whose arguments are no archive";
    } catch (const Q7Exception& e) {
        EXPECT_EQ(e.code(), Q7Archive::BadMagic);
    }
}
