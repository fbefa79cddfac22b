// Live records of the client family.
#include <gtest/gtest.h>

#include "AuditLogTestSupport.h"
#include "auditlog/AuditLogLive.h"
#include "auditlog/AuditLogTextTables.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// The archive of a live record: the base, the empty client group, the live group with the
// two GUIDs and group 8 as `group8` fills it.
Bytes liveArchive(uint32_t classCode, uint32_t code, const std::function<void(Q7Archive&)>& group8) {
    // Wraps the part that differs between the live classes in the part they share, so a case below
    // lists only the items of its own group.
    return archiveBytes([&](Q7Archive& a) {
        writeBaseItems(a, {200000, 201000, classCode}, code);
        // The client level has no items of its own but still gets its group, which keeps the live
        // level at key 7.
        a.createGroup(6);
        a.createGroup(7);
        a.pathInto(7);
        // The owner is stored first and the subject second. liveRecord sets the same two GUIDs, so
        // the bytes can match.
        a.writeObject(1, guid(1, 0x1));
        a.writeObject(2, guid(2, 0x2));
        a.pathOut();
        a.createGroup(8);
        a.pathInto(8);
        group8(a);
        a.pathOut();
    });
}

// The stream counterpart of liveArchive. The empty client level leaves no trace here, so the GUIDs
// follow directly after the base.
Bytes liveStream(uint32_t classCode, uint32_t code, const std::function<void(Q7Stream&)>& own) {
    return streamOf([&](Q7Stream& s) {
        writeBaseStream(s, {200000, 201000, classCode}, code);
        guid(1, 0x1).write(s);
        guid(2, 0x2).write(s);
        own(s);
    });
}

// Makes a record whose time, owner and subject agree with what liveArchive and liveStream write.
// Other members keep their defaults until the test sets them.
template <typename T>
T liveRecord(uint32_t code) {
    T record(code);
    record.setTime(recordTestTime());
    record.setOwner(guid(1, 0x1));
    record.setSubject(guid(2, 0x2));
    return record;
}

// Prepares a record of each class at the third live level, in some cases twice to show a default,
// and compares both forms with hand-written bytes. The archive may leave out a default, whereas
// the stream writes all values.
TEST(AuditLogLiveForms, EachClassByteForByte) {
    auto ptz = liveRecord<AuditLogClientLivePTZ>(201112);
    // Negative numbers for the parameter and the result show that both are stored with their sign.
    ptz.setControl(7, -9, -3);
    auto ptzOk = liveRecord<AuditLogClientLivePTZ>(201101);
    ptzOk.setControl(1, 2, 0);
    auto alarm = liveRecord<AuditLogClientLiveAlarmOut>(201202);
    alarm.setSwitchedOn(true);
    auto color = liveRecord<AuditLogClientLiveColorControl>(201301);
    auto audio = liveRecord<AuditLogClientLiveAudio>(201403);
    audio.setAudio(u"Zone 1", true);
    auto connective = liveRecord<AuditLogClientLiveConnective>(201503);
    connective.setResult(28);
    connective.setNames(u"cam", u"site");
    auto pane = liveRecord<AuditLogClientLiveActionPane>(201601);
    // Index 0 is a real pane and not the default, which is -1, so it has to appear in the archive.
    pane.setPane(u"P", 0, u"cam");
    // Left without setPane, so its names are empty and its index is -1.
    auto emptyPane = liveRecord<AuditLogClientLiveActionPane>(201602);
    struct Case {
        const AuditLog* record;
        std::function<void(Q7Archive&)> group8;
        std::function<void(Q7Stream&)> stream;
    };
    const Case cases[] = {
        {&ptz,
         [](Q7Archive& a) {
             a.write<int32_t>(1, 7);
             a.write<int32_t>(2, -9);
             // The result takes a single signed byte, unlike the command and the parameter with
             // four bytes each.
             a.write<int8_t>(3, -3);
         },
         [](Q7Stream& s) {
             s.writeInt32(7);
             s.writeInt32(-9);
             s.writeInt8(-3);
         }},
        {&ptzOk,
         [](Q7Archive& a) {  // a result of 0 is not stored
             a.write<int32_t>(1, 1);
             a.write<int32_t>(2, 2);
         },
         [](Q7Stream& s) {
             s.writeInt32(1);
             s.writeInt32(2);
             // Without keys a reader could not tell that a value was skipped, so the stream writes
             // the 0 that the archive leaves out.
             s.writeInt8(0);
         }},
        {&alarm, [](Q7Archive& a) { a.write<bool>(1, true); }, [](Q7Stream& s) { s.writeInt8(1); }},
        {&color, [](Q7Archive&) {}, [](Q7Stream&) {}},
        {&audio,
         [](Q7Archive& a) {
             a.writeObject(1, Q7String(u"Zone 1"));
             a.write<bool>(2, true);
         },
         [](Q7Stream& s) {
             Q7String(u"Zone 1").write(s);
             s.writeInt8(1);
         }},
        {&connective,
         [](Q7Archive& a) {
             a.write<int32_t>(1, 28);
             // The names start at key 16, not directly after the result at key 1.
             a.writeObject(16, Q7String(u"cam"));
             a.writeObject(17, Q7String(u"site"));
         },
         [](Q7Stream& s) {
             s.writeInt32(28);
             Q7String(u"cam").write(s);
             Q7String(u"site").write(s);
         }},
        {&pane,
         [](Q7Archive& a) {
             a.writeObject(16, Q7String(u"P"));
             a.write<int32_t>(17, 0);
             a.writeObject(18, Q7String(u"cam"));
         },
         [](Q7Stream& s) {
             Q7String(u"P").write(s);
             s.writeInt32(0);
             Q7String(u"cam").write(s);
         }},
        {&emptyPane, [](Q7Archive&) {},  // nothing of the defaults is stored
         [](Q7Stream& s) {
             Q7String().write(s);
             // The default index is written out here as -1, between two empty names, although the
             // archive form of the same record has an empty group 8.
             s.writeInt32(-1);
             Q7String().write(s);
         }},
    };
    for (const Case& c : cases) {
        // The last code of the path is the class code, from which the expected path and bytes are
        // built.
        const uint32_t classCode = c.record->path().back();
        SCOPED_TRACE(c.record->leafCode());
        EXPECT_EQ(c.record->path(), (std::vector<uint32_t>{200000, 201000, classCode}));
        EXPECT_EQ(archiveBytes([&](Q7Archive& a) { c.record->archive(a); }),
                  liveArchive(classCode, c.record->leafCode(), c.group8));
        EXPECT_EQ(streamOf([&](Q7Stream& s) { c.record->write(s); }), liveStream(classCode, c.record->leafCode(), c.stream));
        // The GUID that a live record reports as its target is its subject, not its owner.
        EXPECT_EQ(c.record->targetGuid(), guid(2, 0x2));
    }
    expectRoundTrips<AuditLogClientLivePTZ>(ptz, [](const auto& back, const auto&) {
        EXPECT_EQ(back.recordParameter(), -9);
        EXPECT_EQ(back.recordResult(), -3);
        EXPECT_EQ(back.owner(), guid(1, 0x1));
    });
    expectRoundTrips<AuditLogClientLiveAudio>(audio, {});
    expectRoundTrips<AuditLogClientLiveAlarmOut>(alarm, {});
    expectRoundTrips<AuditLogClientLiveColorControl>(color, {});
    expectRoundTrips<AuditLogClientLiveConnective>(connective, [](const auto& back, const auto&) {
        EXPECT_EQ(back.recordOwnerName(), Q7String(u"site"));
    });
    expectRoundTrips<AuditLogClientLiveActionPane>(pane, [](const auto& back, const auto&) {
        EXPECT_EQ(back.recordPaneIndex(), 0);
    });
    // Also covers the plain live class, which ends at group 7 and has no group 8.
    expectRoundTrips<AuditLogClientLive>(liveRecord<AuditLogClientLive>(201001), {});
    expectTruncatedStreamsRefused(connective, [] { return std::make_unique<AuditLogClientLiveConnective>(0); });
}

TEST(AuditLogLiveForms, AbsentItemsTakeTheirDefaults) {
    // Group 8 without the PTZ result, and an action pane group without any item.
    auto ptz = liveRecord<AuditLogClientLivePTZ>(201101);
    // Sets all three values to something other than the defaults, so it can be seen which are
    // overwritten, reset or kept.
    ptz.setControl(5, 6, 4);
    // Only the command is stored. It becomes 8, and the result falls from 4 to 0, because a
    // missing result stands for 0 in this format.
    readArchive(liveArchive(201100, 201101, [](Q7Archive& a) { a.write<int32_t>(1, 8); }),
                [&](Q7Archive& a) { ptz.unarchive(a); });
    EXPECT_EQ(ptz.recordResult(), 0);
    EXPECT_EQ(ptz.recordCommand(), 8);
    EXPECT_EQ(ptz.recordParameter(), 6);  // absent: kept
    auto pane = liveRecord<AuditLogClientLiveActionPane>(201601);
    pane.setPane(u"P", 3, u"cam");
    // All three pane items may be left out when writing, so all three must return to their
    // defaults when absent. Otherwise a reused record would keep the pane of an earlier one.
    readArchive(liveArchive(201600, 201601, [](Q7Archive&) {}), [&](Q7Archive& a) { pane.unarchive(a); });
    EXPECT_TRUE(pane.recordPaneName().isEmpty());
    EXPECT_EQ(pane.recordPaneIndex(), -1);
    EXPECT_TRUE(pane.recordSubjectName().isEmpty());
    // A live record written without its level group fails on reading.
    AuditLogClientLive live(201001);
    // The path claims a live record, but the groups end with the client level at 6.
    const Bytes clientOnly = archiveBytes([](Q7Archive& a) {
        writeBaseItems(a, {200000, 201000}, 201001);
        a.createGroup(6);
    });
    expectFailure([&] { readArchive(clientOnly, [&](Q7Archive& a) { live.unarchive(a); }); }, Q7Archive::PathNotFound,
                  u"Q7Archive::pathInto");
}

class AuditLogLiveTexts : public AuditLogTextTest {};

TEST_F(AuditLogLiveTexts, PtzDetails) {
    struct Case {
        uint32_t code;
        int32_t command;
        const char16_t* text;
    };
    // Code 201105 is the only one here whose text depends on the command: 15 is the setup and 16
    // the view of a preset. Code 201114 has no text, and the detail is empty.
    const Case cases[] = {
        {201101, 0, u"Pan Tilt Control"}, {201102, 0, u"Zoom Control"}, {201103, 0, u"Focus Control"},
        {201104, 0, u"Iris Control"},     {201105, 15, u"Preset Setup"}, {201105, 16, u"Preset View"},
        {201106, 0, u"Advanced Menu Control"}, {201107, 0, u"Controlled via Network Keyboard"},
        {201108, 0, u"Pan Tilt Zoom Control"}, {201109, 0, u"Lens Reset"}, {201110, 0, u"Focus Reset"},
        {201111, 0, u"PTZ Reset"}, {201112, 0, u"PTZ Control Begin"}, {201113, 0, u"PTZ Control End"},
        {201114, 0, u""},
    };
    for (const Case& c : cases) {
        AuditLogClientLivePTZ ptz(c.code);
        // The result is -1 in all rows, yet no failure is shown, because the certification flag is
        // not set.
        ptz.setControl(c.command, 0, -1);
        EXPECT_EQ(ptz.detailText(), Q7String(c.text)) << c.code;
    }
    // The outcome of a control's begin and end under the certification option 0x40.
    AuditLogClientLivePTZ begin(201112);
    begin.setControl(0, 0, -1);
    EXPECT_EQ(begin.detailText(), Q7String(u"PTZ Control Begin"));
    productIdentity.certFlags = 0x40;
    EXPECT_EQ(begin.detailText(), Q7String(u"PTZ Control Begin, Fail"));
    begin.setControl(0, 0, 0);
    EXPECT_EQ(begin.detailText(), Q7String(u"PTZ Control Begin, Succeed"));
    // No control was set on this record, so its result is still the default 0, which reads as
    // success.
    AuditLogClientLivePTZ end(201113);
    EXPECT_EQ(end.detailText(), Q7String(u"PTZ Control End, Succeed"));
    AuditLogClientLivePTZ pan(201101);
    // The flag is still on and the result is a failure, but a pan and tilt movement shows no
    // outcome. Only the begin and the end of a control do.
    pan.setControl(0, 0, -1);
    EXPECT_EQ(pan.detailText(), Q7String(u"Pan Tilt Control"));
    EXPECT_EQ(pan.typeText(), Q7String(u"PTZ"));
    EXPECT_EQ(pan.categoryText(), Q7String(u"Live"));
    useGerman();
    EXPECT_EQ(end.detailText(), german(5828).append(u", ").append(german(409)));
}

TEST_F(AuditLogLiveTexts, AlarmColorAndAudio) {
    AuditLogClientLiveAlarmOut beep(201202);
    beep.setSwitchedOn(true);
    EXPECT_EQ(beep.detailText(), Q7String(u"Beep On"));
    // The switch was not set and counts as off.
    AuditLogClientLiveAlarmOut alarm(201201);
    EXPECT_EQ(alarm.detailText(), Q7String(u"Alarm-Out Off"));
    EXPECT_EQ(AuditLogClientLiveColorControl(201302).detailText(), Q7String(u"Color Control Reset"));
    EXPECT_EQ(AuditLogClientLiveColorControl(201301).detailText(), Q7String(u"Color Control"));
    // An unknown code falls back to the general wording instead of an empty text.
    EXPECT_EQ(AuditLogClientLiveColorControl(201399).detailText(), Q7String(u"Color Control"));
    struct Case {
        uint32_t code;
        const char16_t* target;
        bool on;
        const char16_t* text;
    };
    // Only the broadcast, code 201403, names its target. Code 201404 drops the "Zone" it was
    // given, and a broadcast with an empty target leaves out the colon too.
    const Case cases[] = {
        {201401, u"", true, u"Listen On"},
        {201402, u"", true, u"Talk On"},
        {201404, u"Zone", false, u"Talk Off"},
        {201403, u"Zone 1", true, u"Audio Broadcast : Zone 1 On"},
        {201403, u"", false, u"Audio Broadcast Off"},
    };
    for (const Case& c : cases) {
        AuditLogClientLiveAudio audio(c.code);
        audio.setAudio(c.target, c.on);
        EXPECT_EQ(audio.detailText(), Q7String(c.text));
    }
    useGerman();
    EXPECT_EQ(beep.detailText(), german(3170).append(u" ").append(german(1968)));
}

TEST_F(AuditLogLiveTexts, SummariesOfTheLiveClasses) {
    auto audio = liveRecord<AuditLogClientLiveAudio>(201401);
    // The GUIDs are set but nothing can name them yet, so the target shows a row of dashes.
    EXPECT_EQ(audio.targetText(), Q7String(u"- - - - - - - -"));
    nameGuidsByNumber();
    // The subject comes first and the owner follows in brackets.
    EXPECT_EQ(audio.targetText(), Q7String(u"n2 (n1)"));
    auto connective = liveRecord<AuditLogClientLiveConnective>(201501);
    connective.setNames(u"cam", u"site");
    // The record carries the names "cam" and "site", but names from the resolver go first.
    EXPECT_EQ(connective.targetText(), Q7String(u"n2 (n1)"));
    // Without the resolver the names stored in the record are used, so it stays readable when its
    // GUIDs can no longer be looked up.
    AuditLogNameResolver::instance().primary = nullptr;
    EXPECT_EQ(connective.targetText(), Q7String(u"cam (site)"));
    auto pane = liveRecord<AuditLogClientLiveActionPane>(201601);
    // This pane has a subject GUID but no stored name, which gives dashes. The record at the end
    // of the test has neither, and its target is empty.
    EXPECT_EQ(pane.targetText(), Q7String(u"- - - - - - - -"));
    pane.setPane(u"", -1, u"cam");
    EXPECT_EQ(pane.targetText(), Q7String(u"cam"));
    nameGuidsByNumber();
    EXPECT_EQ(pane.targetText(), Q7String(u"n2"));  // the owner plays no part
    AuditLogClientLiveActionPane nothing(201601);
    EXPECT_TRUE(nothing.targetText().isEmpty());
}

TEST_F(AuditLogLiveTexts, ConnectionDetails) {
    struct Case {
        uint32_t code;
        int32_t result;
        Q7String text;
    };
    // Taken from the text tables, so the rows below check how the parts are put together and not
    // the wording of reason 28.
    const Q7String reason28 = english(disconnectReasonTextId(28));
    // The codes 201501 and 201515 to 201518 ignore the result. Code 201502 adds a line for result
    // 28 but none for 1, while 201503 takes its line from the connection errors. A logout with the
    // unknown result 9999 reads "Disconnected". Code 201599 has no heading, yet result 28 still
    // adds its line, so that text begins with a line break.
    const Case cases[] = {
        {201501, 5, Q7String(u"Live Login")},
        {201515, 5, Q7String(u"Layout Sequence Start")},
        {201516, 5, Q7String(u"Layout Sequence Stop")},
        {201517, 5, Q7String(u"Camera Sequence Start")},
        {201518, 5, Q7String(u"Camera Sequence Stop")},
        {201502, 1, Q7String(u"Live Login Failed")},
        {201502, 28, Q7String(u"Live Login Failed\n    ").append(reason28)},
        {201503, 1, Q7String(u"Live Login Failed\n    ").append(connectionErrorText(1))},
        {201504, 9999, Q7String(u"Live Logout\n    Disconnected")},
        {201599, 1, Q7String()},
        {201599, 28, Q7String(u"\n    ").append(reason28)},
    };
    for (const Case& c : cases) {
        AuditLogClientLiveConnective record(c.code);
        record.setResult(c.result);
        EXPECT_EQ(record.detailText(), c.text) << c.code << " " << c.result;
    }
}

TEST_F(AuditLogLiveTexts, ActionPaneDetails) {
    AuditLogClientLiveActionPane added(201601);
    // The pane index counts from 0 and is shown from 1, so index 0 reads as "Pane 1".
    added.setPane(u"A", 0, u"");
    EXPECT_EQ(added.detailText(), Q7String(u"A Pane 1 Live Action Pane Added"));
    AuditLogClientLiveActionPane removed(201602);
    removed.setPane(u"", 4, u"");
    // The empty pane name still gets the space after it, so the text begins with a blank.
    EXPECT_EQ(removed.detailText(), Q7String(u" Pane 5 Live Action Pane Removed"));
    // The largest index wraps as the 32-bit number it is.
    removed.setPane(u"B", INT32_MAX, u"");
    // Showing the index adds 1, and 2147483647 + 1 comes out as -2147483648.
    EXPECT_EQ(removed.detailText(), Q7String(u"B Pane -2147483648 Live Action Pane Removed"));
    // A code that is neither added nor removed gives no text, not even the pane number.
    EXPECT_TRUE(AuditLogClientLiveActionPane(201603).detailText().isEmpty());
    EXPECT_EQ(added.typeText(), Q7String(u"Live Action Pane"));
}

// Two records count as a repeat only if the class, code, owner and subject agree and the code is
// one that may repeat. The checks below vary one of these at a time.
TEST(AuditLogLiveRepeats, ContinuousControlsRepeat) {
    auto a = liveRecord<AuditLogClientLivePTZ>(201101);
    auto b = liveRecord<AuditLogClientLivePTZ>(201101);
    b.setControl(3, 4, 0);  // the control's values play no part
    EXPECT_TRUE(b.isRepeatOf(a));
    // These are the codes of movements such as pan, zoom and focus, which can come in quick
    // succession.
    for (uint32_t code : {201101u, 201102u, 201103u, 201104u, 201107u, 201108u})
        EXPECT_TRUE(AuditLogClientLivePTZ(code).isRepeatable()) << code;
    // Presets, menus, resets and the begin and end of a control are single events, so two of them
    // stay two records even when they are equal.
    for (uint32_t code : {201105u, 201106u, 201109u, 201110u, 201111u, 201112u, 201113u, 201199u})
        EXPECT_FALSE(AuditLogClientLivePTZ(code).isRepeatable()) << code;
    auto preset1 = liveRecord<AuditLogClientLivePTZ>(201105);
    auto preset2 = liveRecord<AuditLogClientLivePTZ>(201105);
    EXPECT_FALSE(preset2.isRepeatOf(preset1));
    auto zoom = liveRecord<AuditLogClientLivePTZ>(201102);
    EXPECT_FALSE(zoom.isRepeatOf(a));  // another code
    auto other = liveRecord<AuditLogClientLivePTZ>(201101);
    other.setSubject(guid(2, 0x3));
    EXPECT_FALSE(other.isRepeatOf(a));
    // Puts the subject back to the matching value, so that the owner set next is the only
    // difference left.
    other.setSubject(guid(2, 0x2));
    other.setOwner(guid(1, 0x9));
    EXPECT_FALSE(other.isRepeatOf(a));
    // Another class with the same code and GUIDs is no repeat.
    auto color = liveRecord<AuditLogClientLiveColorControl>(201101);
    // The colour record was given the PTZ code 201101 on purpose, so only the class differs.
    EXPECT_FALSE(a.isRepeatOf(color));
    auto c1 = liveRecord<AuditLogClientLiveColorControl>(201301);
    auto c2 = liveRecord<AuditLogClientLiveColorControl>(201301);
    EXPECT_TRUE(c2.isRepeatOf(c1));
    auto reset1 = liveRecord<AuditLogClientLiveColorControl>(201302);
    auto reset2 = liveRecord<AuditLogClientLiveColorControl>(201302);
    // Two equal resets are no repeat, although colour changes with code 201301 are.
    EXPECT_FALSE(reset2.isRepeatOf(reset1));
    auto audio1 = liveRecord<AuditLogClientLiveAudio>(201401);
    auto audio2 = liveRecord<AuditLogClientLiveAudio>(201401);
    // Equal in code and GUIDs, but the audio code tested here does not allow repeats.
    EXPECT_FALSE(audio2.isRepeatOf(audio1));
    EXPECT_FALSE(audio2.isRepeatable());
}

}  // namespace
