/*
 * Checks how the alarm output record is written to and read from binary and XML archives. Plain
 * value structs are the single source for each case: one set of helpers lays them out in an
 * archive by hand, a second builds records from them, and a third compares what was read with
 * them. The layout is thus stated independently of the record's own archive code. The tests move
 * from complete records to lists read over elements already held, then to absent items and finally
 * to damaged input that must end in an exception.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ConfigRecordTestSupport.h"
#include "Q7Setup/AlarmOutConfig.h"

namespace Morv::testing {
namespace {

// Values of one output, shared by the layout, the record and the comparison. Only the pointer to
// the title is kept, so it has to point to text that outlives the case, as the string literals
// used here do.
struct Output {
    uint8_t type;
    const char16_t* title;
    bool use;
    uint8_t trait;
    int32_t dwell;
};
// The initialisers below are positional, so a reordered member would silently change what each
// case means.
struct Schedule {
    uint32_t camera;
    uint8_t mode;
    uint8_t day;
    uint32_t begin, end;
};

// Items 1 to 5 in key order.
Fill outputItems(const Output& o) {
    // The values are captured by copy because the fill runs later, when the argument may be gone.
    return [o](Q7Archive& a) {
        a.write<uint8_t>(1, o.type, u"Type");
        writeText(a, 2, o.title, u"Title");
        a.write<bool>(3, o.use, u"Use");
        a.write<uint8_t>(4, o.trait, u"Trait");
        a.write<int32_t>(5, o.dwell, u"ItemDwellTime");
    };
}

// Camera and Mode, then the day and times of the schedule base.
Fill scheduleItems(const Schedule& s) {
    return [s](Q7Archive& a) {
        a.write<uint32_t>(1, s.camera, u"Camera");
        a.write<uint8_t>(2, s.mode, u"Mode");
        a.write<uint8_t>(253, s.day, u"Day");
        a.write<uint32_t>(254, s.begin, u"Begin");
        a.write<uint32_t>(255, s.end, u"End");
    };
}

// DwellTime, the outputs at key 3, then the schedules at key 2.
Fill alarmOutItems(uint16_t dwell, const std::vector<Output>& outputs, const std::vector<Schedule>& schedules) {
    // Both vectors are copied into the fill, and the element fills are built anew on each run, so
    // one fill can serve the binary and the XML form. With both vectors empty, a binary archive
    // ends up holding DwellTime alone.
    return [=](Q7Archive& a) {
        a.write<uint16_t>(1, dwell, u"DwellTime");
        std::vector<Fill> o, s;
        for (const Output& x : outputs) o.push_back(outputItems(x));
        for (const Schedule& x : schedules) s.push_back(scheduleItems(x));
        list(a, 3, u"AlarmOutList", o);
        list(a, 2, u"ScheduleList", s);
    };
}

// Sets the same five values that outputItems writes; a new field has to be added to both and to
// expectOutput.
AlarmOutConfigAlarmOutItem outputOf(const Output& o) {
    AlarmOutConfigAlarmOutItem item;
    item.Type = o.type;
    item.Title = o.title;
    item.Use = o.use;
    item.Trait = o.trait;
    item.ItemDwellTime = o.dwell;
    return item;
}
AlarmOutConfigScheduleItem scheduleOf(const Schedule& s) {
    AlarmOutConfigScheduleItem item;
    item.Camera = s.camera;
    item.Mode = s.mode;
    item.Day = s.day;
    item.Begin = s.begin;
    item.End = s.end;
    return item;
}

// The expectations are not fatal, so one run reports every field that differs.
void expectOutput(const AlarmOutConfigAlarmOutItem& item, const Output& o) {
    EXPECT_EQ(item.Type, o.type);
    EXPECT_EQ(item.Title.str(), o.title);
    EXPECT_EQ(item.Use, o.use);
    EXPECT_EQ(item.Trait, o.trait);
    EXPECT_EQ(item.ItemDwellTime, o.dwell);
}
void expectSchedule(const AlarmOutConfigScheduleItem& item, const Schedule& s) {
    EXPECT_EQ(item.Camera, s.camera);
    EXPECT_EQ(item.Mode, s.mode);
    EXPECT_EQ(item.Day, s.day);
    EXPECT_EQ(item.Begin, s.begin);
    EXPECT_EQ(item.End, s.end);
}

// Defaults of a new output and, below, of a new schedule. The only values that are not zero, empty
// or false are the dwell time of -1 and the day of 255.
const Output newOutput{0, u"", false, 0, -1};
const Output siren{1, u"Siren", true, 2, 30};
const Output gate{3, u"Gate relay", false, 1, -1};
const Schedule newSchedule{0, 0, 255, 0, 0};
const Schedule nights{4, 1, 0, 79200, 86399};
const Schedule mornings{12, 2, 6, 0, 21600};

TEST(AlarmOutConfigTest, StoredFormsOfANewAndAFilledRecord) {
    AlarmOutConfig fresh;
    EXPECT_EQ(fresh.categoryType, 255);
    EXPECT_EQ(fresh.version, 1u);
    AlarmOutConfig filled;
    filled.DwellTime = 15;
    filled.AlarmOutList = {outputOf(siren), outputOf(gate)};
    filled.ScheduleList = {scheduleOf(nights), scheduleOf(mornings)};
    // Binds a sub-category list to the filled record only. Its full content is still expected,
    // which shows that the list does not select what this record writes.
    const auto unrelated = subCategories({1});
    filled.subCategories = &unrelated;

    struct Case {
        // The case refers to the record and does not copy it, so both records must be declared
        // before the table and outlive it.
        const AlarmOutConfig& record;
        uint16_t dwell;
        std::vector<Output> outputs;
        std::vector<Schedule> schedules;
    };
    const Case cases[] = {{fresh, 0, {}, {}}, {filled, 15, {siren, gate}, {nights, mornings}}};
    for (const Case& c : cases) {
        const Fill expected = alarmOutItems(c.dwell, c.outputs, c.schedules);
        expectForms(c.record, expected);
        for (bool xml : {false, true}) {
            AlarmOutConfig read;
            // A starting value that neither case stores: the new record's 0 must replace the 77,
            // so an item that was never read would be noticed.
            read.DwellTime = 77;
            readFrom(xml, expected, read);
            EXPECT_EQ(read.DwellTime, c.dwell);
            // A binary archive holds no empty list: the reader's lists stay as they were.
            ASSERT_EQ(read.AlarmOutList.size(), c.outputs.size());
            for (size_t i = 0; i < c.outputs.size(); ++i) expectOutput(read.AlarmOutList[i], c.outputs[i]);
            ASSERT_EQ(read.ScheduleList.size(), c.schedules.size());
            for (size_t i = 0; i < c.schedules.size(); ++i) expectSchedule(read.ScheduleList[i], c.schedules[i]);
        }
    }
}

// An empty list leaves no trace in the binary form, whereas XML keeps an empty array element with
// its key. Readers of the binary form therefore cannot tell an empty list from an absent one.
TEST(AlarmOutConfigTest, ANewRecordWritesOnlyItsDwellTimeToABinaryArchive) {
    EXPECT_EQ(binaryOf(AlarmOutConfig()), binaryOf([](Q7Archive& a) { a.write<uint16_t>(1, 0, u"DwellTime"); }));
    const std::string xml = xmlOf(AlarmOutConfig());
    EXPECT_NE(xml.find("<AlarmOutListArray type=\"array\" key=\"3\"></AlarmOutListArray>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<ScheduleListArray type=\"array\" key=\"2\"></ScheduleListArray>"), std::string::npos) << xml;
}

TEST(AlarmOutConfigTest, ListsAreResizedToTheStoredCountAndReadInPlace) {
    // Three outputs are held before each read, with dwell times 30, -1 and 9, so kept, replaced
    // and dropped values can be told apart.
    const Output held[] = {siren, gate, {9, u"third", true, 9, 9}};
    struct Case {
        const char* what;
        Fill stored;
        std::vector<Output> outputs;
    };
    const Case cases[] = {
        {"three outputs, one stored",
         [](Q7Archive& a) { list(a, 3, u"AlarmOutList", {[](Q7Archive& o) { writeText(o, 2, u"Horn", u"Title"); }}); },
         // In place: the kept output keeps what the stored element lacks; the dwell time falls back to -1.
         {{1, u"Horn", true, 2, -1}}},
        {"an output without ItemDwellTime",
         [](Q7Archive& a) {
             // The first element carries only a dwell time, so the siren keeps its title and goes
             // from 30 to 8. The second carries only Use, so the gate keeps its type and trait and
             // its dwell time is -1.
             list(a, 3, u"AlarmOutList",
                  {[](Q7Archive& o) { o.write<int32_t>(5, 8, u"ItemDwellTime"); },
                   [](Q7Archive& o) { o.write<bool>(3, true, u"Use"); }});
         },
         {{1, u"Siren", true, 2, 8}, {3, u"Gate relay", true, 1, -1}}},
        {"more outputs stored than held: new ones start at type and trait 0",
         [](Q7Archive& a) {
             // Three empty elements still count, so the list grows from three to four. The held
             // outputs keep everything but their dwell times, and 30 and 9 both become -1.
             list(a, 3, u"AlarmOutList",
                  {[](Q7Archive&) {}, [](Q7Archive&) {}, [](Q7Archive&) {},
                   [](Q7Archive& o) { writeText(o, 2, u"fourth", u"Title"); }});
         },
         {{1, u"Siren", true, 2, -1}, {3, u"Gate relay", false, 1, -1}, {9, u"third", true, 9, -1},
          {0, u"fourth", false, 0, -1}}},
        {"no list", [](Q7Archive&) {}, {siren, gate, held[2]}},
    };
    // In the last case no list is stored, so nothing is resized and even the siren's dwell time of
    // 30 survives.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            AlarmOutConfig read;
            for (const Output& o : held) read.AlarmOutList.push_back(outputOf(o));
            readFrom(xml, c.stored, read);
            ASSERT_EQ(read.AlarmOutList.size(), c.outputs.size());
            for (size_t i = 0; i < c.outputs.size(); ++i) expectOutput(read.AlarmOutList[i], c.outputs[i]);
        }
    }
}

TEST(AlarmOutConfigTest, AScheduleWithoutAnItemKeepsItsField) {
    struct Case {
        const char* what;
        Fill element;
        Schedule expected;
    };
    // Each expectation is the held schedule {4, 1, 0, 79200, 86399} with just the stored item
    // changed; storing only End 5 alters the last number alone.
    const Case cases[] = {
        {"no Camera", [](Q7Archive& s) { s.write<uint8_t>(2, 3, u"Mode"); }, {4, 3, 0, 79200, 86399}},
        {"no Day", [](Q7Archive& s) { s.write<uint32_t>(1, 8u, u"Camera"); }, {8, 1, 0, 79200, 86399}},
        {"only End", [](Q7Archive& s) { s.write<uint32_t>(255, 5u, u"End"); }, {4, 1, 0, 79200, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            AlarmOutConfig read;
            read.ScheduleList = {scheduleOf(nights)};
            // The same element is stored twice while one schedule is held: the first is read over
            // the held one, the second into a schedule added by the resize.
            readFrom(xml, [&](Q7Archive& a) { list(a, 2, u"ScheduleList", {c.element, c.element}); }, read);
            ASSERT_EQ(read.ScheduleList.size(), 2u);
            expectSchedule(read.ScheduleList[0], c.expected);
            // The second element is new: what its item lacks is the default.
            AlarmOutConfigScheduleItem fresh;
            // Reading the element on its own into a new item gives the values that the added
            // schedule must show.
            readFrom(xml, c.element, fresh);
            EXPECT_EQ(read.ScheduleList[1].Camera, fresh.Camera);
            EXPECT_EQ(read.ScheduleList[1].Day, fresh.Day);
        }
    }
    AlarmOutConfigScheduleItem fresh;
    expectSchedule(fresh, newSchedule);
    expectOutput(AlarmOutConfigAlarmOutItem(), newOutput);
}

TEST(AlarmOutConfigTest, DamagedListsRaiseTheArchivesException) {
    struct Case {
        const char* what;
        Fill stored;
        bool binaryOnly;
        int32_t code;
    };
    // The hand-made lists put the count at key 1 and the elements from key 2. The first claims
    // 50000000 outputs but holds one, and must be refused as corrupt. The second has a number
    // where an element's group belongs. The others store a uint8_t for an int32_t and an int16_t
    // for a uint16_t: neither is converted.
    const Case cases[] = {
        {"an output count beyond its group",
         [](Q7Archive& a) {
             a.createGroup(3);
             a.pathInto(3);
             a.write<uint32_t>(1, 50000000u);
             a.createGroup(2);
             a.pathOut();
         },
         true, Q7Archive::Corrupt},
        {"a schedule that is not a group",
         [](Q7Archive& a) {
             a.createGroup(2);
             a.pathInto(2);
             a.write<uint32_t>(1, 1u);
             a.write<uint32_t>(2, 1u);
             a.pathOut();
         },
         true, 6},
        {"a dwell time of another type",
         [](Q7Archive& a) { list(a, 3, u"AlarmOutList", {[](Q7Archive& o) { o.write<uint8_t>(5, 1, u"ItemDwellTime"); }}); },
         false, 6},
        {"DwellTime of another type", [](Q7Archive& a) { a.write<int16_t>(1, 1, u"DwellTime"); }, false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            // The cases built from bare group calls give their items no names and are run on the
            // binary form only.
            if (xml && c.binaryOnly) continue;
            AlarmOutConfig read;
            EXPECT_EQ(archiveFailureCode([&] { readFrom(xml, c.stored, read); }), c.code);
        }
    }
}

}  // namespace
}  // namespace Morv::testing
