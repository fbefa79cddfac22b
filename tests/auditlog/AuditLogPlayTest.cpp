// Play records of the client family.
#include <gtest/gtest.h>

#include "AuditLogTestSupport.h"
#include "auditlog/AuditLogPlay.h"
#include "auditlog/AuditLogTextTables.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// The id is fixed at 3, so two spots made from equal times have the same fields. The tests rely on
// this when they build a spot once for the record and again for the expected bytes.
Q7Spot spotAt(const Q7Time& time) {
    Q7Spot spot;
    spot.id = 3;
    spot.time = time;
    return spot;
}

Q7Scope scopeOf(const Q7Time& begin, const Q7Time& end) {
    Q7Scope scope;
    scope.begin = spotAt(begin);
    scope.end = spotAt(end);
    return scope;
}

// The order of the arguments does not matter to the tests: ExportLines passes 40, 4, 7 and expects
// the text "4, 7, 40".
Q7ChannelSet channelsOf(std::initializer_list<int32_t> channels) {
    Q7ChannelSet set;
    for (int32_t c : channels) set.insert(c);
    return set;
}

const Q7Time laterTime(2025, 3, 7, 14, 0, 0, 0);

// Fills the fields that every play class shares. writePlayGroup and writePlayStream repeat the
// same GUIDs and channels as literals, so a change to a value here must be made in both of them
// too, or the byte comparisons fail.
template <typename T>
T playRecord(uint32_t code) {
    T record(code);
    record.setTime(recordTestTime());
    record.setOwner(guid(1, 0x1));
    record.setSubject(guid(2, 0x2));
    record.setItems({guid(3, 0x3), guid(3, 0x4)});
    record.setChannels(channelsOf({4, 40}));
    return record;
}

// The play level as stored: GUIDs, the list of items and the channels.
void writePlayGroup(Q7Archive& a, bool withItems) {
    // Group 7 is created, entered and left again within this function. The closing pathOut matters
    // because callers go on to create group 8, which has to sit beside group 7 and not inside it.
    a.createGroup(7);
    a.pathInto(7);
    a.writeObject(1, guid(1, 0x1));
    a.writeObject(2, guid(2, 0x2));
    // Without items, id 3 is left out altogether instead of being written as an empty list, and
    // the channels still keep id 4.
    if (withItems) {
        const std::vector<MORVGUID> items{guid(3, 0x3), guid(3, 0x4)};
        a.writeObjects(3, items.begin(), items.end(), 2);
    }
    a.writeObject(4, channelsOf({4, 40}));
    a.pathOut();
}

// The stream carries no ids or groups, so the order of the writes is the format: base part, owner,
// subject, item count, items, channels. Whatever a subclass adds follows directly after the
// channels.
void writePlayStream(Q7Stream& s, uint32_t classCode, uint32_t code) {
    writeBaseStream(s, {200000, 203000, classCode}, code);
    guid(1, 0x1).write(s);
    guid(2, 0x2).write(s);
    // The count comes before the GUIDs because the reader needs it to know how many follow. It
    // must equal the number of GUIDs written below.
    s.writeInt32(2);
    guid(3, 0x3).write(s);
    guid(3, 0x4).write(s);
    channelsOf({4, 40}).write(s);
}

// Compares each subclass with bytes put together by hand, and only then does the round trips. A
// round trip alone would still pass if the writer and the reader changed their layout together,
// while records already stored could no longer be read.
TEST(AuditLogPlayForms, EachClassByteForByte) {
    auto playback = playRecord<AuditLogClientPlayPlayback>(203101);
    playback.setPlayback(spotAt(recordTestTime()), 16);
    auto search = playRecord<AuditLogClientPlayEventSearch>(203201);
    search.setSearch(scopeOf(recordTestTime(), laterTime), channelsOf({1, 2}));
    auto exported = playRecord<AuditLogClientPlayExport>(203301);
    exported.setExport(scopeOf(recordTestTime(), laterTime), u"clip.avi", u"ok");
    auto bookmark = playRecord<AuditLogClientPlayBookmark>(230401);
    bookmark.setBookmark(u"door", spotAt(laterTime));
    auto connective = playRecord<AuditLogClientPlayConnective>(203502);
    connective.setConnection(u"refused", 28);
    // Holds only what differs between the classes: group8 writes the contents of that group,
    // without creating or entering it, and stream writes the tail after the play level. The record
    // pointers refer to the locals above, which outlive the loop.
    struct Case {
        const AuditLog* record;
        std::function<void(Q7Archive&)> group8;
        std::function<void(Q7Stream&)> stream;
    };
    const Case cases[] = {
        {&playback,
         [](Q7Archive& a) {
             a.writeObject(1, spotAt(recordTestTime()));
             a.write<int32_t>(2, 16);
         },
         [](Q7Stream& s) {
             spotAt(recordTestTime()).write(s);
             s.writeInt32(16);
         }},
        {&search,
         [](Q7Archive& a) {
             a.writeObject(1, scopeOf(recordTestTime(), laterTime));
             a.writeObject(2, channelsOf({1, 2}));
         },
         [](Q7Stream& s) {
             scopeOf(recordTestTime(), laterTime).write(s);
             channelsOf({1, 2}).write(s);
         }},
        {&exported,
         [](Q7Archive& a) {
             // An export uses three ids: the scope, the file name and the result text. The stream
             // lambda below must write them in the same order.
             a.writeObject(1, scopeOf(recordTestTime(), laterTime));
             a.writeObject(2, Q7String(u"clip.avi"));
             a.writeObject(3, Q7String(u"ok"));
         },
         [](Q7Stream& s) {
             scopeOf(recordTestTime(), laterTime).write(s);
             Q7String(u"clip.avi").write(s);
             Q7String(u"ok").write(s);
         }},
        {&bookmark,
         [](Q7Archive& a) {
             // A bookmark stores its name first and its spot second, whereas a playback record
             // starts with the spot.
             a.writeObject(1, Q7String(u"door"));
             a.writeObject(2, spotAt(laterTime));
         },
         [](Q7Stream& s) {
             Q7String(u"door").write(s);
             spotAt(laterTime).write(s);
         }},
        {&connective,
         [](Q7Archive& a) {
             // The message has id 1 and the number id 2. The damaged archive in
             // ConnectionRecordsSurviveDamagedArchives uses the same ids, with a number of the
             // wrong width.
             a.writeObject(1, Q7String(u"refused"));
             a.write<int32_t>(2, 28);
         },
         [](Q7Stream& s) {
             Q7String(u"refused").write(s);
             s.writeInt32(28);
         }},
    };
    for (const Case& c : cases) {
        // The last path level is taken from the record itself, so the path check below fixes the
        // number of levels and the first two codes. The same value then goes into the expected
        // stream.
        const uint32_t classCode = c.record->path().back();
        SCOPED_TRACE(classCode);
        EXPECT_EQ(c.record->path(), (std::vector<uint32_t>{200000, 203000, classCode}));
        EXPECT_EQ(archiveBytes([&](Q7Archive& a) { c.record->archive(a); }), archiveBytes([&](Q7Archive& a) {
                      writeBaseItems(a, c.record->path(), c.record->leafCode());
                      // Group 6 is created but not entered, so it stays empty, and groups 7 and 8
                      // are created at the same level. The empty group is part of the expected
                      // bytes and cannot be dropped.
                      a.createGroup(6);
                      writePlayGroup(a, true);
                      a.createGroup(8);
                      a.pathInto(8);
                      c.group8(a);
                      a.pathOut();
                  }));
        EXPECT_EQ(streamOf([&](Q7Stream& s) { c.record->write(s); }), streamOf([&](Q7Stream& s) {
                      writePlayStream(s, classCode, c.record->leafCode());
                      c.stream(s);
                  }));
        // The five subclasses report the subject as their target, not the owner. A plain play
        // record reports the null GUID, as the next test shows.
        EXPECT_EQ(c.record->targetGuid(), guid(2, 0x2));
    }
    // Gets the record that was read back and the one it came from. It is generic so that one check
    // serves all five classes.
    const auto sameItems = [](const auto& back, const auto& original) {
        EXPECT_EQ(back.recordItems(), original.recordItems());
        EXPECT_TRUE(back.recordChannels() == original.recordChannels());
    };
    expectRoundTrips<AuditLogClientPlayPlayback>(playback, sameItems);
    expectRoundTrips<AuditLogClientPlayEventSearch>(search, sameItems);
    expectRoundTrips<AuditLogClientPlayExport>(exported, sameItems);
    expectRoundTrips<AuditLogClientPlayBookmark>(bookmark, sameItems);
    expectRoundTrips<AuditLogClientPlayConnective>(connective, sameItems);
    // Passes a factory, not a record, so that each call yields a new export record with nothing
    // filled in. The export form ends in two strings, which gives a cut stream several different
    // places to end.
    expectTruncatedStreamsRefused(exported, [] { return std::make_unique<AuditLogClientPlayExport>(0); });
}

TEST(AuditLogPlayForms, AnEmptyListIsNotStoredAndReadsBackEmpty) {
    AuditLogClientPlay play(203001);
    play.setTime(recordTestTime());
    play.setOwner(guid(1, 0x1));
    play.setSubject(guid(2, 0x2));
    play.setChannels(channelsOf({4, 40}));
    const Bytes without = archiveBytes([](Q7Archive& a) {
        writeBaseItems(a, {200000, 203000}, 203001);
        a.createGroup(6);
        writePlayGroup(a, false);
    });
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { play.archive(a); }), without);
    EXPECT_EQ(play.targetGuid(), MORVGUID::nullGuid());
    AuditLogClientPlay back(0);
    // The list is filled beforehand so that the empty result below proves something: reading an
    // archive without id 3 has to clear the items, not leave the old ones in place.
    back.setItems({guid(5, 5)});
    readArchive(without, [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_TRUE(back.recordItems().empty());
    expectRoundTrips<AuditLogClientPlay>(play, {});
    // A list count the stream cannot hold is refused before the list is sized.
    Bytes hostile = streamOf([](Q7Stream& s) {
        writeBaseStream(s, {200000, 203000}, 203001);
        // The two null GUIDs take the places of owner and subject, so that the next number lands
        // where the reader expects the item count.
        MORVGUID::nullGuid().write(s);
        MORVGUID::nullGuid().write(s);
        // 0x40000000 is 1073741824, a positive count, so a check for negative numbers alone would
        // let it through. No item follows it in the stream.
        s.writeInt32(0x40000000);
    });
    Q7MemoryStream stream;
    loadExactly(stream, hostile);
    EXPECT_THROW(back.read(stream), Q7RangeException);
}

TEST(AuditLogPlayForms, ConnectionRecordsSurviveDamagedArchives) {
    auto stored = playRecord<AuditLogClientPlay>(203501);
    // Without group 8: reading returns normally and keeps message and result.
    const Bytes noGroup8 = archiveBytes([&](Q7Archive& a) {
        // The record is stored as an object with a plain number beside it under id 3. Reading that
        // number afterwards shows that the archive has returned to the outer level.
        a.writeObject(2, stored);
        a.write<int32_t>(3, 33);
    });
    AuditLogClientPlayConnective record(0);
    // These values are set before reading so that the checks can tell "left alone" from "reset".
    // The code and the items, by contrast, must come from the archive.
    record.setConnection(u"kept", 9);
    readArchive(noGroup8, [&](Q7Archive& a) {
        EXPECT_NO_THROW(a.readObject(2, record));
        int32_t after = 0;
        EXPECT_TRUE(a.read<int32_t>(3, after));
        EXPECT_EQ(after, 33);
    });
    EXPECT_EQ(record.recordMessage(), Q7String(u"kept"));
    EXPECT_EQ(record.recordResult(), 9);
    EXPECT_EQ(record.leafCode(), 203501u);
    EXPECT_EQ(record.recordItems(), stored.recordItems());
    // A damaged item inside group 8: the archive is back in the record's group afterwards.
    const Bytes damaged = archiveBytes([&](Q7Archive& a) {
        // The play record writes its groups straight into the top level here, and group 8 is then
        // added by hand. Item 9 goes beside that group, so it can be found only if the reader has
        // left group 8 despite the bad item.
        stored.archive(a);
        a.createGroup(8);
        a.pathInto(8);
        a.writeObject(1, Q7String(u"msg"));
        a.write<int16_t>(2, 5);  // not an INT32
        a.pathOut();
        a.write<int32_t>(9, 99);
    });
    AuditLogClientPlayConnective partial(0);
    readArchive(damaged, [&](Q7Archive& a) {
        EXPECT_NO_THROW(partial.unarchive(a));
        int32_t after = 0;
        EXPECT_TRUE(a.read<int32_t>(9, after));
        EXPECT_EQ(after, 99);
    });
    // The message is intact, so it is kept even though the number after it cannot be read. The
    // number stays 0.
    EXPECT_EQ(partial.recordMessage(), Q7String(u"msg"));
    EXPECT_EQ(partial.recordResult(), 0);
    // Through the reader hook it comes back unmarked.
    readArchive(noGroup8, [&](Q7Archive& a) {
        const auto back = AuditLog::readShared(a, 2);
        // ASSERT_TRUE returns from this lambda only, which is enough to keep the next line from
        // dereferencing a null pointer. The code 203501 is also used by connection records, but it
        // does not choose the class.
        ASSERT_TRUE(back);
        EXPECT_EQ(typeid(*back), typeid(AuditLogClientPlay));  // the stored path names the play class
    });
}

class AuditLogPlayTexts : public AuditLogTextTest {};

TEST_F(AuditLogPlayTexts, SummaryLines) {
    // Names a GUID by its Data1 in hex, which is the second argument of guid(): guid(3, 0x4)
    // becomes "n4". The null GUID and Data1 0xe get an empty name, to show what the summary does
    // with nameless entries.
    const auto named = [](const MORVGUID& g) -> Q7String {
        if (g == MORVGUID::nullGuid() || g.guid().guid().Data1 == 0xe) return Q7String();
        return Q7String().format(u"n%x", static_cast<unsigned>(g.guid().guid().Data1));
    };
    AuditLogNameResolver::instance().primary = named;
    auto play = playRecord<AuditLogClientPlay>(203001);
    // Each level that is shown moves the next one four spaces to the right: owner at 0, subject at
    // 4, items at 8.
    EXPECT_EQ(play.targetText(), Q7String(u"n1\n    n2\n        n3\n        n4"));
    play.setSubject(guid(1, 0x1));  // the same as the owner: shown once
    play.setItems({});
    EXPECT_EQ(play.targetText(), Q7String(u"n1"));
    play.setOwner(guid(1, 0xe));  // the owner has no name
    play.setSubject(guid(2, 0x2));
    play.setItems({guid(3, 0x3), guid(3, 0xe), guid(3, 0x4)});
    // With no owner line, the subject moves to the left edge and the items to four spaces. The
    // nameless item in the middle leaves no blank line.
    EXPECT_EQ(play.targetText(), Q7String(u"n2\n    n3\n    n4"));
    play.setSubject(guid(2, 0xe));  // neither is shown
    // With neither owner nor subject, the first line stays empty and the items keep an indent of
    // four.
    EXPECT_EQ(play.targetText(), Q7String(u"\n    n3\n    n4"));
    // Subjects of these kinds name their items by the preferred names.
    AuditLogNameResolver::instance().secondary = [](const MORVGUID& g) {
        return Q7String().format(u"p%x", static_cast<unsigned>(g.guid().guid().Data1));
    };
    // Only the items switch to the preferred names; the subject is still "n2". Item 0xe now
    // appears as "pe" because the second callback names it. The levels 3 << 16 and 15 << 24
    // switch, while 4 << 16 below goes back to the first callback.
    play.setSubject(guid(3 << 16, 0x2));
    EXPECT_EQ(play.targetText(), Q7String(u"n2\n    p3\n    pe\n    p4"));
    play.setSubject(guid(15u << 24, 0x2));
    EXPECT_EQ(play.targetText(), Q7String(u"n2\n    p3\n    pe\n    p4"));
    play.setSubject(guid(4 << 16, 0x2));
    EXPECT_EQ(play.targetText(), Q7String(u"n2\n    n3\n    n4"));
    // Every subclass shows the same summary.
    auto bookmark = playRecord<AuditLogClientPlayBookmark>(203401);
    EXPECT_EQ(bookmark.targetText(), Q7String(u"n1\n    n2\n        n3\n        n4"));
}

TEST_F(AuditLogPlayTexts, PreferredNamesWithoutAnyCallbackDoNotFail) {
    auto play = playRecord<AuditLogClientPlay>(203001);
    play.setSubject(guid(3 << 16, 0x2));
    // Declared outside the macro so that the text can still be checked after the call. With no
    // names at all the summary is empty, without stray line breaks or indents.
    Q7String text;
    EXPECT_NO_THROW(text = play.targetText());
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(AuditLogPlayTexts, PlaybackSearchAndBookmark) {
    const Q7String at = AuditLogClient::dateTimeText(recordTestTime());
    const Q7String later = AuditLogClient::dateTimeText(laterTime);
    AuditLogClientPlayPlayback playback(203101);
    // Without a valid time the title keeps its trailing space, and a search below likewise keeps
    // its "~" between two empty times.
    EXPECT_EQ(playback.detailText(), Q7String(u"Playback "));
    playback.setPlayback(spotAt(recordTestTime()), 0);
    EXPECT_EQ(playback.detailText(), Q7String(u"Playback ").append(at));

    AuditLogClientPlayEventSearch search(203201);
    EXPECT_EQ(search.detailText(), Q7String(u"Event Search\n    ~"));
    search.setSearch(scopeOf(recordTestTime(), laterTime), Q7ChannelSet());
    EXPECT_EQ(search.detailText(), Q7String(u"Event Search\n    ").append(at).append(u"~").append(later));
    EXPECT_EQ(AuditLogClientPlayEventSearch(203202).detailText(), Q7String(u"Text-In Search\n    ~"));
    EXPECT_EQ(AuditLogClientPlayEventSearch(203203).detailText(), Q7String(u"ANPR Search\n    ~"));

    struct Case {
        uint32_t code;
        const char16_t* first;
    };
    // The records are otherwise empty, so only the title appears. 203401 and 203403 give the plain
    // word, 230401 and 230402 both give "Added", and 230403 gives "Deleted".
    for (const Case& c : {Case{203401, u"Bookmark"}, Case{230401, u"Bookmark Added"}, Case{230402, u"Bookmark Added"},
                          Case{230403, u"Bookmark Deleted"}, Case{203403, u"Bookmark"}}) {
        AuditLogClientPlayBookmark bookmark(c.code);
        EXPECT_EQ(bookmark.detailText(), Q7String(c.first)) << c.code;
    }
    AuditLogClientPlayBookmark bookmark(230402);
    bookmark.setBookmark(u"door", spotAt(laterTime));
    EXPECT_EQ(bookmark.detailText(), Q7String(u"Bookmark Added\n    Name : door\n    Recorded Time : ").append(later));
    useGerman();
    EXPECT_EQ(AuditLogClientPlayBookmark(230403).detailText(), german(4161));
}

TEST_F(AuditLogPlayTexts, ExportLines) {
    const Q7String at = AuditLogClient::dateTimeText(recordTestTime());
    const Q7String later = AuditLogClient::dateTimeText(laterTime);
    struct Case {
        uint32_t code;
        Q7String text;
    };
    // The code decides both the title and the range line: 203303 shows only the begin time, and
    // 203304 shows no time at all. The unknown 203399 has no title but keeps its range, so its
    // text starts with a line break.
    const Case cases[] = {
        {203301, Q7String(u"Export Clip-Copy\n    ").append(at).append(u"~").append(later)},
        {203302, Q7String(u"Export Video\n    ").append(at).append(u"~").append(later)},
        {203303, Q7String(u"Export Image\n    ").append(at)},
        {203304, Q7String(u"Export Clip-Copy[Start]")},
        {203305, Q7String(u"Export Clip-Copy[Exit]\n    ").append(at).append(u"~").append(later)},
        {203399, Q7String(u"\n    ").append(at).append(u"~").append(later)},
    };
    for (const Case& c : cases) {
        AuditLogClientPlayExport record(c.code);
        record.setExport(scopeOf(recordTestTime(), laterTime), u"", u"");
        EXPECT_EQ(record.detailText(), c.text) << c.code;
    }
    // 203304 has no range line, so the optional lines stand alone here: file name, channels, then
    // the result. Each one is left out when its value is empty.
    AuditLogClientPlayExport full(203304);
    full.setExport(Q7Scope(), u"clip.avi", u"valid");
    full.setChannels(channelsOf({40, 4, 7}));
    EXPECT_EQ(full.detailText(), Q7String(u"Export Clip-Copy[Start]\n    Filename : clip.avi\n    Channel : 4, 7, 40"
                                          u"\n    Validate : valid"));
    full.setChannels(channelsOf({-2}));
    full.setExport(Q7Scope(), u"", u"");
    EXPECT_EQ(full.detailText(), Q7String(u"Export Clip-Copy[Start]\n    Channel : -2"));
    // Two invalid spots still give the range line.
    AuditLogClientPlayExport invalid(203302);
    EXPECT_EQ(invalid.detailText(), Q7String(u"Export Video\n    ~"));
}

TEST_F(AuditLogPlayTexts, ConnectionLines) {
    const Q7String reason28 = english(disconnectReasonTextId(28));
    struct Case {
        uint32_t code;
        int32_t result;
        const char16_t* message;
        Q7String text;
    };
    // A login shows the message and ignores the number, and a logout does the reverse. A failed
    // login shows both, but 1 adds no reason line while 28 does. A logout with the unlisted number
    // 9999 falls back to "Disconnected", and the unknown code 203599 gives no text, not even a
    // title.
    const Case cases[] = {
        {203501, 0, u"hello", Q7String(u"Playback Login\nhello")},
        {203501, 28, u"", Q7String(u"Playback Login")},
        {203502, 1, u"m", Q7String(u"Playback Login Failed\nm")},
        {203502, 28, u"m", Q7String(u"Playback Login Failed\n    ").append(reason28).append(u"\nm")},
        {203503, 28, u"never", Q7String(u"Playback Logout\n    ").append(reason28)},
        {203503, 9999, u"", Q7String(u"Playback Logout\n    Disconnected")},
        {203599, 1, u"", Q7String()},
    };
    for (const Case& c : cases) {
        AuditLogClientPlayConnective record(c.code);
        record.setConnection(c.message, c.result);
        EXPECT_EQ(record.detailText(), c.text) << c.code << " " << c.result;
    }
}

}  // namespace
