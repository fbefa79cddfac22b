/*
 * Checks the SystemNotification record, which keeps three maps keyed by number: plain numbers,
 * notification entries and condition entries. An entry is stored as bytes of its own inside the
 * record's archive or stream, and its kind decides which class decodes it; an unknown kind stays a
 * VariableType. Sample pairs a filled record with hand-laid bytes for the archive and the stream,
 * and the first test compares both forms and reads them back. The later tests cover defaults,
 * typed access, conversion to the former pop-up setting, stored data that does not fit, and
 * equality, which goes by shared pointers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HeldRecordTestSupport.h"
#include "admin/AdminExtraSetup.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

using SN = AdminExtraSetup::SystemNotification;
using Deprecated = AdminExtraSetup::NotificationDeprecated;

// Looks an entry up without changing the map, unlike the record's own notification<T>(). Null
// means either that the kind is absent or that its entry has another class.
template <typename T>
std::shared_ptr<T> entryAs(const SN::Entries& entries, uint32_t kind) {
    const auto entry = entries.find(kind);
    return entry == entries.end() ? nullptr : std::dynamic_pointer_cast<T>(entry->second);
}

// A record with every kind of notification and condition, and the items the record's tables
// give each of them.
struct Sample {
    SN record;
    // kinds and held run in parallel, as do conditionKinds and heldConditions: the value at a
    // position belongs to the kind at that position. The kinds ascend, which is the order the
    // record writes them in.
    std::vector<uint32_t> kinds{1, 2, 4, 8, 16, 32, 64};
    std::vector<Bytes> held;
    std::vector<uint32_t> conditionKinds{0, 5, 9};
    std::vector<Bytes> heldConditions;
    // Put under kinds 64 and 9, which are expected to have no class of their own, so the record
    // must carry the value through unchanged.
    VariableType opaque{Q7String(u"opaque")};

    Sample() {
        record.values = {{1, 10}, {2, 20}};
        auto email = std::make_shared<SN::EmailNotification>();
        email->recipients = {Q7String(u"a@x.org"), Q7String(u"b@y.org")};
        auto alarm = std::make_shared<SN::AlarmOutNotification>();
        alarm->value1 = 7;
        alarm->guids = {MORVGUID(3, GUIDWrapper(guidOf(1)))};
        alarm->value3 = 2;
        auto push = std::make_shared<SN::PushMessageNotification>();
        push->guids1 = {MORVGUID(4, GUIDWrapper(guidOf(2)))};
        push->message = Q7String(u"hi");
        auto http = std::make_shared<SN::HttpNotification>();
        // The target's password is left at its default, yet it is still written, as the password
        // items below show.
        http->targets.resize(1);
        http->targets[0].address = Q7String(u"10.0.0.5");
        http->targets[0].userName = Q7String(u"hook");
        http->targets[0].port = 8080;
        http->text2 = Q7String(u"t2");
        http->value4 = true;
        http->value5 = -3;
        http->text6 = Q7String(u"t6");
        auto buzzer = std::make_shared<SN::BuzzerNotification>();
        buzzer->beginHour = 8;
        buzzer->beginMinute = 30;
        buzzer->endHour = 17;
        buzzer->endMinute = 45;
        buzzer->value5 = false;
        auto popup = std::make_shared<SN::PopupMessageNotification>();
        popup->guids2 = {MORVGUID(5, GUIDWrapper(guidOf(3)))};
        popup->message = Q7String(u"pop");
        popup->duration = 45;
        record.notifications = {{1, email}, {2, alarm}, {4, push}, {8, http}, {16, buzzer}, {32, popup},
                                {64, std::make_shared<VariableType>(opaque)}};
        record.conditions = {{0, std::make_shared<ObjectUint32>(9)},
                             {5, std::make_shared<SN::TemperatureCondtion>()},
                             {9, std::make_shared<VariableType>(opaque)}};
        // entryAs returns the object the map points to, so these writes change the record itself.
        entryAs<SN::TemperatureCondtion>(record.conditions, 5)->value1 = 1;
        entryAs<SN::TemperatureCondtion>(record.conditions, 5)->temperature = 70;

        const std::vector<HandItem> password = {scalarItem<uint8_t>(1, 0), stringItem(2, ""), stringItem(3, "")};
        // Laid out in the order of kinds. Item numbers are particular to a class: the recipients
        // list is item 4, the alarm's guids are item 2, the push message's guids1 item 1 and the
        // pop-up's guids2 item 2.
        held = {
            heldBytes({listOf(4, {stringMembers("a@x.org"), stringMembers("b@y.org")})}),
            heldBytes({scalarItem<int32_t>(1, 7), listOf(2, {guidMembers(3, guidOf(1))}), scalarItem<uint8_t>(3, 2)}),
            heldBytes({listOf(1, {guidMembers(4, guidOf(2))}), stringItem(3, "hi")}),
            heldBytes({listOf(1, {{stringItem(1, "10.0.0.5"), stringItem(3, "hook"), scalarItem<uint16_t>(5, 8080),
                                   groupItem(6, password)}}),
                       stringItem(2, "t2"), scalarItem<bool>(4, true), scalarItem<int32_t>(5, -3), stringItem(6, "t6")}),
            heldBytes({scalarItem<uint16_t>(1, 8), scalarItem<uint16_t>(2, 30), scalarItem<uint16_t>(3, 17),
                       scalarItem<uint16_t>(4, 45), scalarItem<bool>(5, false)}),
            heldBytes({listOf(2, {guidMembers(5, guidOf(3))}), stringItem(3, "pop"), scalarItem<uint32_t>(4, 45)}),
            heldBytes({arrayItem<uint8_t>(1, bytesOf(opaque))}),
        };
        heldConditions = {
            heldBytes({scalarItem<uint32_t>(1, 9)}),
            heldBytes({scalarItem<uint8_t>(1, 1), scalarItem<uint8_t>(2, 70)}),
            heldBytes({arrayItem<uint8_t>(1, bytesOf(opaque))}),
        };
    }

    // Builds the item of one map: the kinds as an array in item 1 and the values as a list in item
    // 2, matched by position, so the caller passes two vectors of equal length. It is static so
    // that tests can lay out maps of their own.
    static HandItem mapItem(uint8_t key, const std::vector<uint32_t>& kinds, const std::vector<Bytes>& values) {
        std::vector<std::vector<HandItem>> elements;
        for (const Bytes& value : values) elements.push_back(valueMembers(value));
        return groupItem(key, {arrayItem<uint32_t>(1, kinds), listOf(2, elements)});
    }

    Bytes archived() const {
        // The number map needs no list of values: its keys 1, 2 and its numbers 10, 20 are two
        // plain arrays in group 1.
        return handArchive({groupItem(1, {arrayItem<uint32_t>(1, {1, 2}), arrayItem<uint32_t>(2, {10, 20})}),
                            mapItem(2, kinds, held), mapItem(3, conditionKinds, heldConditions)});
    }

    // The stream gives a map as a count and its kinds, then a second count and the values. A map
    // with one entry of kind 16 starts 1, 16, 1 in 32-bit numbers, followed by that entry's value.
    static void appendMap(Bytes& bytes, const std::vector<uint32_t>& kinds, const std::vector<Bytes>& values) {
        append<uint32_t>(bytes, static_cast<uint32_t>(kinds.size()));
        for (uint32_t kind : kinds) append<uint32_t>(bytes, kind);
        append<uint32_t>(bytes, static_cast<uint32_t>(values.size()));
        for (const Bytes& value : values) appendValue(bytes, value);
    }

    Bytes streamed() const {
        Bytes bytes;
        // Each inner vector is a count followed by its numbers: 2, 1, 2 for the keys, then 2, 10,
        // 20 for the values.
        for (const std::vector<uint32_t>& numbers : {std::vector<uint32_t>{2, 1, 2}, std::vector<uint32_t>{2, 10, 20}})
            for (uint32_t n : numbers) append<uint32_t>(bytes, n);
        appendMap(bytes, kinds, held);
        appendMap(bytes, conditionKinds, heldConditions);
        return bytes;
    }

    // Every entry read back as its kind's class with the same fields.
    void expectSameContents(const SN& back) const {
        EXPECT_EQ(back.values, record.values);
        // A failed ASSERT returns from this helper alone, and the calling test goes on. The checks
        // on entries must come before the dereferences, since entryAs can give null.
        ASSERT_EQ(back.notifications.size(), record.notifications.size());
        const auto& n = record.notifications;
        const auto& b = back.notifications;
        ASSERT_TRUE(entryAs<SN::EmailNotification>(b, 1));
        EXPECT_TRUE(entryAs<SN::EmailNotification>(b, 1)->equals(*entryAs<SN::EmailNotification>(n, 1)));
        ASSERT_TRUE(entryAs<SN::AlarmOutNotification>(b, 2));
        EXPECT_TRUE(entryAs<SN::AlarmOutNotification>(b, 2)->equals(*entryAs<SN::AlarmOutNotification>(n, 2)));
        ASSERT_TRUE(entryAs<SN::PushMessageNotification>(b, 4));
        EXPECT_TRUE(entryAs<SN::PushMessageNotification>(b, 4)->equals(*entryAs<SN::PushMessageNotification>(n, 4)));
        ASSERT_TRUE(entryAs<SN::HttpNotification>(b, 8));
        // The HTTP record is compared by some of its fields here; the calling test covers the rest
        // by comparing the rewritten bytes.
        EXPECT_EQ(entryAs<SN::HttpNotification>(b, 8)->targets[0].port, 8080);
        EXPECT_EQ(entryAs<SN::HttpNotification>(b, 8)->text6, Q7String(u"t6"));
        EXPECT_EQ(entryAs<SN::HttpNotification>(b, 8)->value5, -3);
        ASSERT_TRUE(entryAs<SN::BuzzerNotification>(b, 16));
        EXPECT_TRUE(entryAs<SN::BuzzerNotification>(b, 16)->equals(*entryAs<SN::BuzzerNotification>(n, 16)));
        ASSERT_TRUE(entryAs<SN::PopupMessageNotification>(b, 32));
        EXPECT_TRUE(
            entryAs<SN::PopupMessageNotification>(b, 32)->equals(*entryAs<SN::PopupMessageNotification>(n, 32)));
        ASSERT_TRUE(entryAs<VariableType>(b, 64));
        EXPECT_TRUE(*entryAs<VariableType>(b, 64) == opaque);
        ASSERT_TRUE(entryAs<ObjectUint32>(back.conditions, 0));
        EXPECT_EQ(entryAs<ObjectUint32>(back.conditions, 0)->value, 9u);
        ASSERT_TRUE(entryAs<SN::TemperatureCondtion>(back.conditions, 5));
        EXPECT_EQ(entryAs<SN::TemperatureCondtion>(back.conditions, 5)->temperature, 70);
        ASSERT_TRUE(entryAs<VariableType>(back.conditions, 9));
        EXPECT_TRUE(*entryAs<VariableType>(back.conditions, 9) == opaque);
    }
};

TEST(SystemNotification, EveryKindByteForByteAndBackFromEachForm) {
    const Sample sample;
    const Bytes archived = sample.archived();
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { sample.record.archive(a); }), archived);
    EXPECT_EQ(streamBytes(sample.record), sample.streamed());

    SN fromBinary, fromXml, fromStream;
    readArchive(archived, [&](Q7Archive& a) { fromBinary.unarchive(a); });
    roundTripXml(sample.record, fromXml);
    readStream(sample.streamed(), fromStream);
    for (const SN* back : {&fromBinary, &fromXml, &fromStream}) {
        sample.expectSameContents(*back);
        // Written again, every entry is what was read, the unknown kinds unchanged.
        EXPECT_EQ(archiveBytes([&](Q7Archive& a) { back->archive(a); }), archived);
    }
}

TEST(SystemNotification, ANewRecordWritesNothingAndAnEmptyArchiveEmptiesAllThreeMaps) {
    const SN empty;
    EXPECT_TRUE(empty.isCurrentFormat);
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { empty.archive(a); }), handArchive({}));
    // Three maps with two 32-bit counts of 0 each: 3 * 2 * 4 = 24 bytes. The stream writes empty
    // maps, while the archive leaves them out.
    EXPECT_EQ(streamBytes(empty), Bytes(24, 0));
    Sample sample;
    readArchive(handArchive({}), [&](Q7Archive& a) { sample.record.unarchive(a); });
    EXPECT_TRUE(sample.record.values.empty());
    EXPECT_TRUE(sample.record.notifications.empty());
    EXPECT_TRUE(sample.record.conditions.empty());
}

TEST(SystemNotification, TheRecordsOfTheKindsHaveTheirDefaults) {
    const SN::BuzzerNotification buzzer;
    // Four 16-bit numbers and a switch: begin 0 and 0, end 23 and 59, then 1, nine bytes in total.
    EXPECT_EQ(streamBytes(buzzer), (Bytes{0, 0, 0, 0, 23, 0, 59, 0, 1}));
    EXPECT_EQ(SN::AlarmOutNotification().value1, 5);
    EXPECT_EQ(SN::TemperatureCondtion().temperature, 50);
    // The former setting starts with a duration of 60, while a pop-up starts with 0, which the
    // conversion reads as switched off.
    EXPECT_EQ(Deprecated().duration, 60u);
    EXPECT_FALSE(Deprecated().enabled);
    EXPECT_EQ(SN::PopupMessageNotification().duration, 0u);
    // Empty sets and lists are not written.
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { SN::PopupMessageNotification().archive(a); }),
              handArchive({stringItem(3, ""), scalarItem<uint32_t>(4, 0)}));
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { SN::EmailNotification().archive(a); }), handArchive({}));
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { Deprecated().archive(a); }),
              handArchive({scalarItem<bool>(1, false), scalarItem<uint32_t>(2, 60)}));
    // Absent scalars keep their values, absent sets and lists are emptied.
    SN::AlarmOutNotification alarm;
    alarm.value1 = 11;
    alarm.guids = {MORVGUID(1, GUIDWrapper(guidOf(7)))};
    // Item 3 alone is stored. value1 stays at 11 and does not fall back to its default of 5, so
    // reading into a used record mixes old and new values.
    readArchive(handArchive({scalarItem<uint8_t>(3, 4)}), [&](Q7Archive& a) { alarm.unarchive(a); });
    EXPECT_EQ(alarm.value1, 11);
    EXPECT_TRUE(alarm.guids.empty());
    EXPECT_EQ(alarm.value3, 4);
    // ObjectUint32 is not copied by clone, and orders by its value.
    EXPECT_EQ(ObjectUint32(3).clone(), nullptr);
    EXPECT_TRUE(ObjectUint32(3).less(ObjectUint32(4)));
    EXPECT_FALSE(ObjectUint32(4).less(ObjectUint32(4)));
    SN::BuzzerNotification assigned;
    SN::BuzzerNotification changed;
    changed.endHour = 5;
    assigned.assign(changed);
    EXPECT_TRUE(assigned.equals(changed));
    EXPECT_TRUE(assigned.notEquals(buzzer));
}

TEST(SystemNotification, TypedAccessMakesDecodesOrRefusesTheKindsRecord) {
    SN record;
    // Asking for an absent kind adds a default record to the map, so this call changes the record;
    // the archive below shows the new entry.
    const auto buzzer = record.notification<SN::BuzzerNotification>(16);
    ASSERT_TRUE(buzzer);
    EXPECT_TRUE(buzzer->equals(SN::BuzzerNotification()));
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { record.archive(a); }),
              handArchive({groupItem(2, {arrayItem<uint32_t>(1, {16}),
                                         listOf(2, {valueMembers(heldBytes(
                                                       {scalarItem<uint16_t>(1, 0), scalarItem<uint16_t>(2, 0),
                                                        scalarItem<uint16_t>(3, 23), scalarItem<uint16_t>(4, 59),
                                                        scalarItem<bool>(5, true)}))})})}));
    // The same object on the next call; another class for the kind gives nothing.
    EXPECT_EQ(record.notification<SN::BuzzerNotification>(16), buzzer);
    EXPECT_EQ(record.notification<SN::PopupMessageNotification>(16), nullptr);
    // An entry still held as a value is decoded and replaced by the record.
    SN::PopupMessageNotification popup;
    popup.duration = 12;
    record.notifications[32] = std::make_shared<VariableType>(static_cast<const Q7Object&>(popup));
    const auto decoded = record.notification<SN::PopupMessageNotification>(32);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->duration, 12u);
    // The map now points to the decoded object itself, so a later change through decoded reaches
    // the record.
    EXPECT_EQ(record.notifications[32], decoded);
}

TEST(SystemNotification, TheFormerPopUpSettingConvertsBothWays) {
    SN record;
    // Converting an empty record adds a default pop-up under kind 32, as the last check of this
    // group shows. Its duration of 0 gives a disabled setting with duration 0, not the 60 that a
    // new setting has.
    const Deprecated made = record.makeNotificationDeprecated();
    EXPECT_FALSE(made.enabled);
    EXPECT_EQ(made.duration, 0u);
    ASSERT_TRUE(entryAs<SN::PopupMessageNotification>(record.notifications, 32));

    struct Case {
        bool enabled;
        uint32_t duration;
        uint32_t popupDuration;
    };
    // The switch is folded into the pop-up's duration, with 0 for off. Disabled with 60 is stored
    // as 0, so the 60 is lost, and enabled with 0 comes back as disabled. The record is reused, so
    // the last case also replaces the 45 before it.
    for (const Case& c : {Case{false, 60, 0}, Case{true, 45, 45}, Case{true, 0, 0}}) {
        Deprecated old;
        old.enabled = c.enabled;
        old.duration = c.duration;
        record.applyNotificationDeprecated(old);
        EXPECT_EQ(record.notification<SN::PopupMessageNotification>(32)->duration, c.popupDuration);
        const Deprecated back = record.makeNotificationDeprecated();
        EXPECT_EQ(back.enabled, c.popupDuration != 0);
        EXPECT_EQ(back.duration, c.popupDuration);
    }
    // A pop-up kind holding a record of another class counts as no pop-up and is left alone.
    record.notifications[32] = std::make_shared<SN::BuzzerNotification>();
    Deprecated on;
    on.enabled = true;
    // The setting has its default duration of 60, which would be stored in a pop-up entry; here
    // the entry's class does not match and it is not replaced.
    record.applyNotificationDeprecated(on);
    EXPECT_FALSE(record.makeNotificationDeprecated().enabled);
    EXPECT_TRUE(entryAs<SN::BuzzerNotification>(record.notifications, 32));
}

TEST(SystemNotification, KindsOneSixtyFourAndEightReadAsEmailValueAndHttp) {
    const VariableType opaque(Q7String(u"kept as it is"));
    const Bytes value64 = heldBytes({arrayItem<uint8_t>(1, bytesOf(opaque))});
    const Bytes archived = handArchive({Sample::mapItem(2, {1, 8, 64},
                                                        {heldBytes({}), heldBytes({scalarItem<int32_t>(5, 4)}), value64})});
    SN record;
    readArchive(archived, [&](Q7Archive& a) { record.unarchive(a); });
    ASSERT_TRUE(entryAs<SN::EmailNotification>(record.notifications, 1));
    ASSERT_TRUE(entryAs<SN::HttpNotification>(record.notifications, 8));
    EXPECT_EQ(entryAs<SN::HttpNotification>(record.notifications, 8)->value5, 4);
    ASSERT_TRUE(entryAs<VariableType>(record.notifications, 64));
    EXPECT_TRUE(*entryAs<VariableType>(record.notifications, 64) == opaque);
    // A second pass through the archive shows that writing neither wraps nor alters the value of
    // kind 64.
    const Bytes again = archiveBytes([&](Q7Archive& a) { record.archive(a); });
    SN reread;
    readArchive(again, [&](Q7Archive& a) { reread.unarchive(a); });
    EXPECT_TRUE(*entryAs<VariableType>(reread.notifications, 64) == opaque);
}

// Stored values that a kind's class cannot read become that class's default record.
TEST(SystemNotification, UnreadableStoredRecordsBecomeDefaultRecords) {
    struct Case {
        const char* what;
        uint32_t kind;
        std::vector<HandItem> items;
    };
    // These values are well-formed archives whose item types do not fit the kind. For example,
    // item 4 of an e-mail has to be a list but is a number here, and a buzzer's item 1 has to be
    // 16 bits wide but has 32. The mismatch stays within the entry and does not reach the caller
    // as an exception.
    const std::vector<Case> cases = {
        {"recipients of another type", 1, {scalarItem<uint32_t>(4, 3)}},
        {"a buzzer under the e-mail kind", 1,
         {scalarItem<uint16_t>(1, 1), scalarItem<uint16_t>(2, 2), scalarItem<uint16_t>(3, 3),
          scalarItem<uint16_t>(4, 4), scalarItem<uint16_t>(5, 5)}},
        {"a pop-up under the alarm kind", 2, {listOf(1, {}), stringItem(3, "x"), scalarItem<uint32_t>(4, 1)}},
        {"a buzzer hour of another width", 16, {scalarItem<uint32_t>(1, 7)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SN record;
        readArchive(handArchive({Sample::mapItem(2, {c.kind}, {heldBytes(c.items)})}),
                    [&](Q7Archive& a) { record.unarchive(a); });
        if (c.kind == 1) {
            ASSERT_TRUE(entryAs<SN::EmailNotification>(record.notifications, 1));
            EXPECT_TRUE(entryAs<SN::EmailNotification>(record.notifications, 1)->recipients.empty());
        } else if (c.kind == 2) {
            ASSERT_TRUE(entryAs<SN::AlarmOutNotification>(record.notifications, 2));
            // The braces build a default record, so this compares the entry with the class's
            // defaults.
            EXPECT_TRUE(entryAs<SN::AlarmOutNotification>(record.notifications, 2)->equals({}));
        } else {
            ASSERT_TRUE(entryAs<SN::BuzzerNotification>(record.notifications, 16));
            EXPECT_TRUE(entryAs<SN::BuzzerNotification>(record.notifications, 16)->equals({}));
        }
    }
    // An empty value, and one without item 1, are default records too.
    SN record;
    readArchive(handArchive({Sample::mapItem(3, {5, 0}, {Bytes{}, handArchive({})})}),
                [&](Q7Archive& a) { record.unarchive(a); });
    EXPECT_EQ(entryAs<SN::TemperatureCondtion>(record.conditions, 5)->temperature, 50);
    EXPECT_EQ(entryAs<ObjectUint32>(record.conditions, 0)->value, 0u);
}

TEST(SystemNotification, BytesThatAreNotAnArchiveReachTheCallerWithTheEntriesDecodedSoFar) {
    // The second of the three values is eight bytes that are no archive. Kind 1 is decoded before
    // it, and kind 4 is not reached.
    const Bytes archived =
        handArchive({Sample::mapItem(2, {1, 2, 4}, {heldBytes({}), Bytes{1, 2, 3, 4, 5, 6, 7, 8}, heldBytes({})})});
    SN record;
    // This old entry must be gone afterwards: the map is emptied even though the read fails.
    record.notifications[99] = std::make_shared<ObjectUint32>();
    EXPECT_THROW(readArchive(archived, [&](Q7Archive& a) { record.unarchive(a); }), Q7Exception);
    // A failed read is not rolled back. What is left is neither the former content nor the full
    // new one, so a caller that catches the exception holds a partly read record.
    ASSERT_EQ(record.notifications.size(), 1u);
    EXPECT_TRUE(entryAs<SN::EmailNotification>(record.notifications, 1));
    // A value of an unknown kind is read as a value: its own bytes are not opened.
    SN unknown;
    readArchive(handArchive({Sample::mapItem(2, {128}, {heldBytes({arrayItem<uint8_t>(1, {9, 9, 9})})})}),
                [&](Q7Archive& a) { unknown.unarchive(a); });
    EXPECT_EQ(entryAs<VariableType>(unknown.notifications, 128)->size(), 3u);
}

TEST(SystemNotification, StreamCountsLargerThanTheDataAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes hugeKinds;
    append<uint32_t>(hugeKinds, 0xFFFFFFFFu);
    // Eight zero bytes are the two counts of an empty number map, so the numbers after them belong
    // to the notifications: one kind, 16, then a value count of 0x7FFFFFFF.
    Bytes hugeValues = Bytes(8, 0);
    append<uint32_t>(hugeValues, 1);
    append<uint32_t>(hugeValues, 16);
    append<uint32_t>(hugeValues, 0x7FFFFFFFu);
    Bytes hugeHeld = Bytes(8, 0);
    append<uint32_t>(hugeHeld, 1);
    append<uint32_t>(hugeHeld, 16);
    append<uint32_t>(hugeHeld, 1);
    // Here the counts are right and the size of the single value is too large, so the size has to
    // be checked at this depth as well.
    append<uint32_t>(hugeHeld, 0x40000000u);
    for (const Case& c : {Case{"number keys", hugeKinds}, Case{"value count", hugeValues}, Case{"value size", hugeHeld}}) {
        SCOPED_TRACE(c.what);
        SN record;
        EXPECT_THROW(readStream(c.bytes, record), Q7Exception);
    }
}

TEST(SystemNotification, EqualityIsByTheSharedObjectsNotTheirContents) {
    // Const covers the map and not the shared objects in it, so the write through the clone below
    // can still change this sample's buzzer.
    const Sample sample;
    std::unique_ptr<Q7Object> copy(sample.record.clone());
    auto* clone = dynamic_cast<SN*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->equals(sample.record));
    // The clone shares the records: a change through one is seen through the other.
    clone->notification<SN::BuzzerNotification>(16)->endHour = 3;
    EXPECT_EQ(entryAs<SN::BuzzerNotification>(sample.record.notifications, 16)->endHour, 3);

    // The hand-laid bytes were fixed when the sample was built and still hold the end hour 17.
    const Bytes archived = sample.archived();
    SN first, second;
    readArchive(archived, [&](Q7Archive& a) { first.unarchive(a); });
    readArchive(archived, [&](Q7Archive& a) { second.unarchive(a); });
    // Both records come from the same bytes but hold separate objects, so their notifications
    // differ by pointer and the records are unequal.
    EXPECT_FALSE(first.equals(second));
    EXPECT_TRUE(first.notEquals(second));
    // Only numbers: equal.
    SN numbersOnly1, numbersOnly2;
    numbersOnly1.values = numbersOnly2.values = {{4, 5}};
    EXPECT_TRUE(numbersOnly1.equals(numbersOnly2));
    numbersOnly2.values[4] = 6;
    EXPECT_FALSE(numbersOnly1.equals(numbersOnly2));
    // Conditions and the format flag are not compared.
    SN conditions = *clone;
    // The copy shares its notification objects with the clone, which keeps that map equal; just
    // the conditions and the flag are made to differ.
    conditions.conditions.clear();
    conditions.isCurrentFormat = false;
    EXPECT_TRUE(conditions.equals(*clone));
}

TEST(SystemNotification, HttpTargetsAreReadOverTheTargetsHeld) {
    SN::HttpNotification http;
    // Three targets are held and one is stored: the read cuts the list to one and lays the stored
    // items over the target already at that position, which keeps its port and userName.
    http.targets.resize(3);
    http.targets[0].port = 9000;
    http.targets[0].userName = Q7String(u"kept");
    readArchive(handArchive({listOf(1, {{stringItem(1, "10.1.1.1")}}), scalarItem<bool>(4, true)}),
                [&](Q7Archive& a) { http.unarchive(a); });
    ASSERT_EQ(http.targets.size(), 1u);
    EXPECT_EQ(http.targets[0].address, Q7String(u"10.1.1.1"));
    EXPECT_EQ(http.targets[0].port, 9000);
    EXPECT_EQ(http.targets[0].userName, Q7String(u"kept"));
    EXPECT_TRUE(http.value4);
    // An absent list empties it.
    readArchive(handArchive({}), [&](Q7Archive& a) { http.unarchive(a); });
    EXPECT_TRUE(http.targets.empty());
    EXPECT_TRUE(http.value4);
}

TEST(SystemNotification, TheBuzzerAndTheFormerPopUpRecordInTheTreeArchive) {
    SN::BuzzerNotification buzzer;
    buzzer.beginHour = 6;
    // In XML the elements carry the type, the item number and the value as text; a switch that is
    // on is written as 1.
    EXPECT_EQ(writeXml([&](Q7XmlArchive& a) { buzzer.archive(a); }),
              unnamedXml({{"uint16", 1, "6"}, {"uint16", 2, "0"}, {"uint16", 3, "23"}, {"uint16", 4, "59"},
                          {"bool", 5, "1"}}));
    Deprecated old;
    old.enabled = true;
    EXPECT_EQ(writeXml([&](Q7XmlArchive& a) { old.archive(a); }), unnamedXml({{"bool", 1, "1"}, {"uint32", 2, "60"}}));
    SN::TemperatureCondtion condition;
    // The 8-bit fields appear as decimal numbers: 50, and not the character with that code.
    EXPECT_EQ(writeXml([&](Q7XmlArchive& a) { condition.archive(a); }),
              unnamedXml({{"uint8", 1, "0"}, {"uint8", 2, "50"}}));
    SN::BuzzerNotification back;
    roundTripXml(buzzer, back);
    EXPECT_TRUE(back.equals(buzzer));
}

}  // namespace
