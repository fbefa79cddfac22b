/*
 * Checks the stored forms of four event records: line crossing, loitering, object detection and
 * intrusion. Each full-record test states its content twice, once in the record's own fields and
 * once in plain structs that the support helpers turn into the expected form. It compares the two,
 * feeds damaged copies of the form to the reader and reads the intact form back. Further tests
 * cover the grid that new items take from their record, lists that are absent or empty, and
 * malformed input. Loitering, object detection and line crossing drop their old items when the
 * list is absent, while intrusion keeps them and reads over them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EventConfigTestSupport.h"
#include "Q7Setup/EventConfigAnalytics.h"

namespace Morv::testing {
namespace {

// The values are the interval, the use flag, and the begin and end of the ignored time, in that
// order.
const Condition evenings{30, true, 64800, 79200};

// A list group that holds no elements, in either archive kind.
Fill noElements(uint8_t key, const char16_t* name) {
    return [=](Q7Archive& a) {
        // The empty range still reaches the archive, unlike a fill that leaves the key out. The
        // list test needs both cases.
        const std::vector<Items> none;
        a.writeObjectRange(key, none.begin(), none.end(), name);
    };
}

// Sets every third cell from the first: 6 cells give 1, 0, 0, 1, 0, 0, and 330 cells hold 110
// ones. As 22 is no multiple of 3, the pattern shifts between runs of 22 cells, so a misplaced run
// shows.
Cells patternOf(size_t count) {
    Cells cells(count, 0);
    for (size_t i = 0; i < count; i += 3) cells[i] = 1;
    return cells;
}

// Record appears just in the factory, where it cannot be deduced, so callers must name it. The
// damage is done to the binary form alone.
template <typename Record>
void expectDamageOf(const Fill& stored) {
    expectDamageSurvived(binaryOf(stored), [] { return std::make_unique<Record>(); }, 60, 100);
}

// ---- Line crossing ----

TEST(EventConfigLineCrossingTest, AFullRecordInBothForms) {
    const EventConfigLineCrossing::LineInfo fresh;
    EXPECT_EQ(fresh.Id, -1);
    // All 32 bits are set in a new line, unlike the classification of a new object-detection item,
    // which is 1.
    EXPECT_EQ(fresh.Classification, 4294967295u);
    EXPECT_EQ(fresh.Line, Q7LineF32(Q7PointF32(0.0f, 0.0f), Q7PointF32(0.0f, 0.0f)));
    // Ties the default values of the plain struct Line to those of a new LineInfo. The stored
    // forms below rely on this where they use Line{} for an untouched line.
    expectForms(fresh, lineItems(Line{}));

    EventConfigLineCrossing record;
    record.condition = {};
    record.condition.IgnoreInterval = evenings.interval;
    record.condition.UseIgnoreTime = evenings.use;
    record.condition.IgnoreTimeBegin = evenings.begin;
    record.condition.IgnoreTimeEnd = evenings.end;
    // The second item stays as constructed, so one record covers a filled item and a default one;
    // the lines of the first item are split the same way.
    record.items.resize(2);
    auto& fence = record.items[0];
    fence.Use = true;
    fence.Sensitivity = 4;
    fence.Action = actionOf(alarmAction);
    fence.lines.resize(2);
    auto& north = fence.lines[0];
    north.Use = true;
    north.Id = 7;
    north.Line = Q7LineF32(Q7PointF32(0.1f, 0.2f), Q7PointF32(0.9f, 0.25f));
    north.Direction = 2;
    north.Name = u"North fence";
    north.Classification = 0x5;
    north.CountPosition = 3;

    // States the filled line again for the expected form. Fields it does not set keep their
    // defaults, so a field newly filled in the record has to be added here too.
    Line northStored;
    northStored.use = true;
    northStored.line = north.Line;
    northStored.direction = 2;
    northStored.name = u"North fence";
    northStored.classification = 0x5;
    northStored.id = 7;
    northStored.countPosition = 3;
    // The crossing's values are the use flag, the lines, the action and the sensitivity.
    const Fill expected = lineCrossingRecord(
        evenings, {crossingItem({true, {northStored, Line{}}, alarmAction, 4}), crossingItem(Crossing{})});
    expectStoredAndRead(record, expected);
    expectDamageOf<EventConfigLineCrossing>(expected);

    for (bool xml : {false, true}) {
        EventConfigLineCrossing read;
        readFrom(xml, expected, read);
        ASSERT_EQ(read.items.size(), 2u);
        ASSERT_EQ(read.items[0].lines.size(), 2u);
        EXPECT_EQ(read.items[0].lines[0].Name, Q7String(u"North fence"));
        EXPECT_EQ(read.items[0].lines[0].Line, north.Line);
        // The second line must still have the default Id of -1; a value of 7 would mean that the
        // first line's content had leaked into it.
        EXPECT_EQ(read.items[0].lines[1].Id, -1);
        EXPECT_EQ(read.condition.IgnoreTimeEnd, evenings.end);
    }

    // An item without lines: an empty array "Lines" at key 2 in the tree form, nothing in the
    // binary form.
    expectStoredAndRead(EventConfigLineCrossing::LineCrossingItem(), crossingItem(Crossing{}));
    const std::string text = xmlOf(EventConfigLineCrossing::LineCrossingItem());
    EXPECT_NE(text.find("LinesArray type=\"array\" key=\"2\""), std::string::npos) << text;
    // The bytes are compared whole, so even an empty group at key 2 would make this fail. The
    // other values are the defaults of a new item: not in use, sensitivity 1.
    EXPECT_EQ(binaryOf(EventConfigLineCrossing::LineCrossingItem()), binaryOf([](Q7Archive& a) {
                  a.write<bool>(1, false, u"Use");
                  a.writeObject(3, Items(actionItems(Action{})), u"Action");
                  a.write<uint32_t>(4, 1u, u"Sensitivity");
              }));
    // A new record has no items, so its expected list is empty.
    expectStoredAndRead(EventConfigLineCrossing(), lineCrossingRecord(Condition{}, {}));
}

// ---- Loitering ----

TEST(EventConfigLoiteringTest, AFullRecordInBothForms) {
    EventConfigLoitering record;
    record.condition.IgnoreInterval = 5;
    record.condition.UseIgnoreTime = true;
    record.condition.IgnoreTimeBegin = 1;
    record.condition.IgnoreTimeEnd = 2;
    record.GridSizeX = 22;
    record.GridSizeY = 15;
    // Items are built with the same grid as the record, because the constructor sizes their cells
    // from it: 22 x 15 gives 330.
    record.items = {EventConfigLoitering::LoiteringItem(22, 15), EventConfigLoitering::LoiteringItem(22, 15)};
    auto& lobby = record.items[0];
    lobby.Use = true;
    lobby.MinTime = 45;
    lobby.cells = patternOf(330);
    lobby.Action = actionOf(alarmAction);
    lobby.ZoneType = 3;
    lobby.Sensitivity = 6;
    lobby.zones.resize(2);
    setZone(lobby.zones[0], {u"Bench", 4, 0x3, true});
    // MinTime is not among the values that setZone takes, so it is set on its own. The second zone
    // keeps 0, which the expected form states explicitly.
    lobby.zones[0].MinTime = 120;
    setZone(lobby.zones[1], {u"Door", 9, 0, false});

    Loiter lobbyStored;
    lobbyStored.use = true;
    lobbyStored.minTime = 45;
    lobbyStored.gridX = 22;
    lobbyStored.gridY = 15;
    lobbyStored.cells = patternOf(330);
    lobbyStored.act = alarmAction;
    lobbyStored.zoneType = 3;
    lobbyStored.sensitivity = 6;
    lobbyStored.zones = {loiteringZone({u"Bench", 4, 0x3, true}, 120), loiteringZone({u"Door", 9, 0, false}, 0)};
    // The untouched second item is not a default Loiter: having been built on the grid, it stores
    // the sizes 22 and 15 and 330 cells of 0.
    Loiter blank;
    blank.gridX = 22;
    blank.gridY = 15;
    blank.cells = Cells(330, 0);
    const Fill expected = loiteringRecord({5, true, 1, 2}, 22, 15, {loiteringItem(lobbyStored), loiteringItem(blank)});
    expectStoredAndRead(record, expected);
    // Damaged, on a smaller grid, so that every copy read is quickly written again.
    lobbyStored.gridX = 3;
    // The sizes and the cells have to change together: 3 x 2 needs 6 cells. The form built earlier
    // keeps its own copy of the old values, which is why the loop below still finds 330 cells in
    // it.
    lobbyStored.gridY = 2;
    lobbyStored.cells = patternOf(6);
    expectDamageOf<EventConfigLoitering>(loiteringRecord({5, true, 1, 2}, 3, 2, {loiteringItem(lobbyStored)}));
    expectStoredAndRead(EventConfigLoitering(), loiteringRecord(Condition{}, 0, 0, {}));

    for (bool xml : {false, true}) {
        EventConfigLoitering read;
        readFrom(xml, expected, read);
        ASSERT_EQ(read.items.size(), 2u);
        ASSERT_EQ(read.items[0].zones.size(), 2u);
        EXPECT_EQ(read.items[0].zones[0].MinTime, 120u);
        EXPECT_EQ(read.items[0].zones[0].Id, 4);
        EXPECT_EQ(read.items[0].zones[0].Zone, square());
        // Compares all cells with a freshly made pattern, so a lost, added or shifted cell fails.
        EXPECT_EQ(read.items[0].cells, patternOf(330));
    }
}

TEST(EventConfigLoiteringTest, NewItemsStartOnTheRecordsGrid) {
    // Built on a grid of 22 x 15 an item holds 330 cells of 0, before it reads its own.
    EXPECT_EQ(EventConfigLoitering::LoiteringItem(22, 15).cells, Cells(330, 0));
    EXPECT_EQ(EventConfigObjectDetection::ObjectDetectionItem(22, 15).cells, Cells(330, 0));
    // An element without sizes or cells. What the item holds after reading then comes from the
    // record's grid and from its constructor.
    const Fill useOnly = [](Q7Archive& a) { a.write<bool>(1, true, u"Use"); };
    // Three cells on a grid of 330: the item ends up with exactly the stored three, not with three
    // among 330.
    const Fill withCells = [](Q7Archive& a) { numbers<uint8_t>(a, 5, u"GridArea", {1, 0, 1}); };
    // Object detection keeps its cells at key 6, loitering at key 5, so the two fills cannot be
    // shared.
    const Fill withDetectionCells = [](Q7Archive& a) { numbers<uint8_t>(a, 6, u"GridArea", {1, 1}); };
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "binary");
        EventConfigLoitering loitering;
        // The grid is stored in the record and must be read before the items, since each new item
        // is built from it.
        readFrom(xml, loiteringRecord(Condition{}, 22, 15, {useOnly, withCells}), loitering);
        ASSERT_EQ(loitering.items.size(), 2u);
        for (const auto& item : loitering.items) {
            EXPECT_EQ(item.GridSizeX, 22);
            EXPECT_EQ(item.GridSizeY, 15);
        }
        // Cells are read, and emptied when the item holds none.
        EXPECT_TRUE(loitering.items[0].cells.empty());
        // Shows that the element was really read, so the empty cells are the result of reading and
        // not of a skipped item.
        EXPECT_TRUE(loitering.items[0].Use);
        EXPECT_EQ(loitering.items[1].cells, (Cells{1, 0, 1}));

        EventConfigObjectDetection detection;
        readFrom(xml, objectDetectionRecord(Condition{}, 22, 15, {useOnly, withDetectionCells}), detection);
        ASSERT_EQ(detection.items.size(), 2u);
        EXPECT_EQ(detection.items[0].GridSizeX, 22);
        EXPECT_EQ(detection.items[0].GridSizeY, 15);
        EXPECT_TRUE(detection.items[0].cells.empty());
        EXPECT_EQ(detection.items[1].cells, (Cells{1, 1}));
        // The element stores no classification, so the default of 1 stays.
        EXPECT_EQ(detection.items[1].Classification, 1u);
    }
}

// ---- Object detection ----

TEST(EventConfigObjectDetectionTest, AFullRecordInBothForms) {
    const EventConfigObjectDetection::ObjectDetectionItem fresh;
    EXPECT_EQ(fresh.Classification, 1u);
    expectForms(fresh, detectionItem(Detect{}));
    // The calibration is also checked on its own, so a fault there shows apart from the item that
    // contains it.
    expectForms(EventConfigObjectCalibration(), calibrationItems(Calibration{}));

    EventConfigObjectDetection record;
    // The condition is filled in part, so the expected form has to supply the defaults of the
    // rest.
    record.condition.UseIgnoreTime = true;
    record.condition.IgnoreTimeEnd = 600;
    record.GridSizeX = 4;
    record.GridSizeY = 3;
    record.VAEngine.SensitivityDay = 70;
    record.VAEngine.SensitivityNight = 40;
    record.items = {EventConfigObjectDetection::ObjectDetectionItem(4, 3)};
    auto& yard = record.items[0];
    yard.Use = true;
    yard.Classification = 6;
    yard.Calibration.Angle = 30;
    yard.Calibration.Fov = 90;
    yard.Calibration.Sensitivity = 2;
    // The eight fractions all differ, so swapped fields show. 0.1 and 0.6 have no exact binary
    // form, so they also show whether the text form carries enough digits.
    yard.Calibration.MinX = 0.125f;
    yard.Calibration.MinY = 0.25f;
    yard.Calibration.MaxX = 0.875f;
    yard.Calibration.MaxY = 0.75f;
    yard.Calibration.MinWidth = 0.0625f;
    yard.Calibration.MinHeight = 0.1f;
    yard.Calibration.MaxWidth = 0.5f;
    yard.Calibration.MaxHeight = 0.6f;
    // Twelve values, to match the 4 x 3 grid the item was built on.
    yard.cells = {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0};
    yard.Action = actionOf(alarmAction);
    yard.ZoneType = 1;
    yard.Sensitivity = 8;
    yard.zones.resize(1);
    setZone(yard.zones[0], {u"Yard", 2, 0x10, true});

    Detect yardStored;
    yardStored.use = true;
    yardStored.classification = 6;
    // Angle, field of view and sensitivity come first, then the fractions in the order in which
    // they are set above.
    yardStored.calibration = {30, 90, 2, {0.125f, 0.25f, 0.875f, 0.75f, 0.0625f, 0.1f, 0.5f, 0.6f}};
    yardStored.gridX = 4;
    yardStored.gridY = 3;
    yardStored.cells = yard.cells;
    yardStored.act = alarmAction;
    yardStored.zoneType = 1;
    yardStored.sensitivity = 8;
    // Object-detection zones add nothing to the common zone items, so the extra fill writes
    // nothing; loitering zones add a minimum time and intrusion zones a direction.
    yardStored.zones = {vaZoneItems({u"Yard", 2, 0x10, true}, [](Q7Archive&) {})};
    // The -1 is the interval of a new condition, which the record left alone. The last two numbers
    // are the day and night sensitivities of the engine.
    const Fill expected = objectDetectionRecord({-1, true, 0, 600}, 4, 3, {detectionItem(yardStored)}, 70, 40);
    expectStoredAndRead(record, expected);
    expectDamageOf<EventConfigObjectDetection>(expected);
    expectStoredAndRead(EventConfigObjectDetection(), objectDetectionRecord(Condition{}, 0, 0, {}));

    for (bool xml : {false, true}) {
        EventConfigObjectDetection read;
        readFrom(xml, expected, read);
        ASSERT_EQ(read.items.size(), 1u);
        // An exact comparison of a fraction that binary cannot hold exactly: the text form must
        // give back the very same float.
        EXPECT_EQ(read.items[0].Calibration.MaxHeight, 0.6f);
        EXPECT_EQ(read.items[0].zones.at(0).Classification, 0x10u);
        EXPECT_EQ(read.VAEngine.SensitivityNight, 40u);
    }
}

// ---- Intrusion ----

TEST(EventConfigIntrusionTest, AFullRecordInBothForms) {
    EventConfigIntrusion record;
    record.condition.IgnoreInterval = 60;
    // The end and the use flag are left alone, so the begin lies after the end. The expected form
    // holds 3600 and 0 just so: storing does not reorder the two.
    record.condition.IgnoreTimeBegin = 3600;
    record.items.resize(2);
    auto& gate = record.items[0];
    gate.Use = true;
    gate.Sensitivity = 9;
    gate.Action = actionOf(alarmAction);
    gate.zones.resize(2);
    setZone(gate.zones[0], {u"Gate", 1, 0x1, true});
    // As with the minimum time of loitering zones, the direction lies outside setZone, and the
    // second zone keeps 0.
    gate.zones[0].Direction = 2;
    setZone(gate.zones[1], {u"Lane", 3, 0x2, false});

    const Fill expected = intrusionRecord(
        {60, false, 3600, 0},
        {intrusionItem({true, 9, {intrusionZone({u"Gate", 1, 0x1, true}, 2), intrusionZone({u"Lane", 3, 0x2, false}, 0)},
                        alarmAction}),
         intrusionItem(Intrude{})});
    expectStoredAndRead(record, expected);
    expectDamageOf<EventConfigIntrusion>(expected);
    expectStoredAndRead(EventConfigIntrusion(), intrusionRecord(Condition{}, {}));

    for (bool xml : {false, true}) {
        EventConfigIntrusion read;
        readFrom(xml, expected, read);
        ASSERT_EQ(read.items.size(), 2u);
        ASSERT_EQ(read.items[0].zones.size(), 2u);
        EXPECT_EQ(read.items[0].zones[0].Direction, 2);
        // The second zone is checked by name, so that a reader which repeated the first zone would
        // fail.
        EXPECT_EQ(read.items[0].zones[1].Name, Q7String(u"Lane"));
    }
}

// ---- What reading does with the lists ----

TEST(EventAnalyticsListsTest, ListsAbsentOrWithoutElements) {
    struct Case {
        const char* what;
        // Reads the stored form into a record that holds one item, each of whose own lists
        // holds one element; returns the items and the elements of the first item's lists.
        std::function<std::vector<size_t>(bool, const Fill&)> read;
        Fill stored;
        // The first number counts the items and the second the lines or zones of the first item.
        // The third is the number of cells for loitering and object detection, but the sensitivity
        // for intrusion.
        std::vector<size_t> expected;
    };
    const auto lineCrossing = [](bool xml, const Fill& f) {
        EventConfigLineCrossing r;
        r.items.resize(1);
        r.items[0].lines.resize(1);
        readFrom(xml, f, r);
        // The list may have been emptied by the read, so the first item is looked at just when
        // there is one; otherwise the count is 0.
        return std::vector<size_t>{r.items.size(), r.items.empty() ? 0 : r.items[0].lines.size()};
    };
    // Loitering and object-detection items hold zones and cells.
    const auto gridRecord = []<typename Record>(Record r, bool xml, const Fill& f) {
        // The record arrives by value, so each call starts from a new one with one item, one zone
        // and one cell.
        r.items.resize(1);
        r.items[0].zones.resize(1);
        r.items[0].cells = {1};
        readFrom(xml, f, r);
        return std::vector<size_t>{r.items.size(), r.items.empty() ? 0 : r.items[0].zones.size(),
                                   r.items.empty() ? 0 : r.items[0].cells.size()};
    };
    const auto loitering = [&](bool xml, const Fill& f) { return gridRecord(EventConfigLoitering(), xml, f); };
    const auto detection = [&](bool xml, const Fill& f) { return gridRecord(EventConfigObjectDetection(), xml, f); };
    const auto intrusion = [](bool xml, const Fill& f) {
        EventConfigIntrusion r;
        r.items.resize(1);
        // Set to 5 because a new item has 1: an item that was replaced instead of read in place
        // would report 1.
        r.items[0].Sensitivity = 5;
        r.items[0].zones.resize(1);
        readFrom(xml, f, r);
        // The kept item's sensitivity shows whether it was read in place.
        return std::vector<size_t>{r.items.size(), r.items.empty() ? 0 : r.items[0].zones.size(),
                                   r.items.empty() ? 0 : r.items[0].Sensitivity};
    };
    const Fill useOnly = [](Q7Archive& a) { a.write<bool>(1, true, u"Use"); };
    const Fill none = [](Q7Archive&) {};
    const Case cases[] = {
        {"line crossing without a list", lineCrossing, none, {0, 0}},
        {"line crossing with no elements", lineCrossing, noElements(5, u"LineCrossingItem"), {0, 0}},
        {"a line-crossing item without lines", lineCrossing,
         [&](Q7Archive& a) { list(a, 5, u"LineCrossingItem", {useOnly}); }, {1, 0}},
        {"loitering without a list", loitering, none, {0, 0, 0}},
        {"loitering with no elements", loitering, noElements(7, u"LoiteringItem"), {0, 0, 0}},
        {"a loitering item without zones and cells", loitering,
         [&](Q7Archive& a) { list(a, 7, u"LoiteringItem", {useOnly}); }, {1, 0, 0}},
        {"object detection without a list", detection, none, {0, 0, 0}},
        {"object detection with no elements", detection, noElements(7, u"ObjectDetectionItem"), {0, 0, 0}},
        {"an object-detection item without zones and cells", detection,
         [&](Q7Archive& a) { list(a, 7, u"ObjectDetectionItem", {useOnly}); }, {1, 0, 0}},
        // The intrusion list is not emptied: absent or without elements, the items stay.
        {"intrusion without a list", intrusion, none, {1, 1, 5}},
        {"intrusion with no elements", intrusion, noElements(7, u"IntrusionItem"), {1, 1, 5}},
        // Read in place: the first item keeps what its element lacks, its zones are emptied,
        // and the new second item has the defaults.
        {"an intrusion item without zones", intrusion,
         [&](Q7Archive& a) { list(a, 7, u"IntrusionItem", {useOnly, useOnly}); }, {2, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the counts as whole vectors, so a failure prints all of them together with the
        // case and the archive kind.
        for (bool xml : {false, true}) EXPECT_EQ(c.read(xml, c.stored), c.expected) << (xml ? "XML" : "binary");
    }
    // The table reports on the first item only. Here one item exists and two elements are read, so
    // the second item is newly made and must have sensitivity 1 and no zones.
    EventConfigIntrusion read;
    read.items.resize(1);
    readFrom(false, [&](Q7Archive& a) { list(a, 7, u"IntrusionItem", {useOnly, useOnly}); }, read);
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_EQ(read.items[1].Sensitivity, 1u);
    EXPECT_TRUE(read.items[1].zones.empty());
}

// ---- Damaged input ----

TEST(EventAnalyticsSafetyTest, BadInputFailsWithTheArchivesException) {
    // Each reader uses a new record and drops it, since these cases are about the exception and
    // not about the content left behind.
    const auto lineCrossing = [](bool xml, const Fill& f) {
        EventConfigLineCrossing r;
        readFrom(xml, f, r);
    };
    const auto loitering = [](bool xml, const Fill& f) {
        EventConfigLoitering r;
        readFrom(xml, f, r);
    };
    const auto detection = [](bool xml, const Fill& f) {
        EventConfigObjectDetection r;
        readFrom(xml, f, r);
    };
    struct Case {
        const char* what;
        std::function<void(bool, const Fill&)> read;
        Fill stored;
    };
    // The two oversized grids come with an item, because the grid is refused when an item has to
    // be built on it. For scale, 300 x 300 is 90000 cells, while the largest grid used below, 256
    // x 256, has 65536.
    const Case cases[] = {
        {"a list that is a number", lineCrossing, [](Q7Archive& a) { a.write<uint32_t>(5, 3u, u"LineCrossingItem"); }},
        {"a condition item of another type", lineCrossing, [](Q7Archive& a) { a.write<uint8_t>(4, 1, u"IgnoreInterval"); }},
        {"lines that are a number array", lineCrossing,
         [](Q7Archive& a) {
             list(a, 5, u"LineCrossingItem", {[](Q7Archive& i) { numbers<uint8_t>(i, 2, u"Lines", {1, 2}); }});
         }},
        {"a line that is not an object", lineCrossing,
         [](Q7Archive& a) {
             // The list and its element are well formed; the mistake is one level down, where a
             // float stands in place of the line's two points.
             list(a, 5, u"LineCrossingItem", {[](Q7Archive& i) {
                      list(i, 2, u"Lines", {[](Q7Archive& l) { l.write<float>(2, 1.0f, u"Line"); }});
                  }});
         }},
        {"a loitering grid above the largest", loitering,
         loiteringRecord(Condition{}, 300, 300, {[](Q7Archive& a) { a.write<bool>(1, true, u"Use"); }})},
        {"an object-detection grid above the largest", detection,
         objectDetectionRecord(Condition{}, 1000, 1000, {[](Q7Archive& a) { a.write<bool>(1, true, u"Use"); }})},
        {"cells of another type", loitering,
         loiteringRecord(Condition{}, 2, 2, {[](Q7Archive& a) { numbers<uint16_t>(a, 5, u"GridArea", {1, 2}); }})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Just the exception type is checked, as the cases fail at different places; the checks at
        // the end look at the exact code.
        for (bool xml : {false, true}) EXPECT_THROW(c.read(xml, c.stored), Q7Exception) << (xml ? "XML" : "binary");
    }
    // A large grid without items is no allocation, and is read.
    EventConfigLoitering large;
    // The sizes are the largest that 16 bits hold. One item on this grid would need more than four
    // billion cells.
    readFrom(false, loiteringRecord(Condition{}, 65535, 65535, {}), large);
    EXPECT_EQ(large.GridSizeX, 65535);

    // Many new items claimed by a list whose sub-groups hold nothing, on the largest grid.
    const Fill claims = [](Q7Archive& a) {
        largeArchive(a);
        a.write<uint16_t>(4, 256, u"GridSizeX");
        a.write<uint16_t>(5, 256, u"GridSizeY");
        // Claims 254 x 255 = 64770 items. On a grid of 65536 cells, building them all would take
        // about 4.2 billion cells, although the archive stores none. Key 7 holds the items in both
        // records, so the same fill serves both.
        claimedList(7, 254u * 255u, 254)(a);
    };
    EventConfigLoitering claimed;
    // The failure here is a range exception and not archive damage, unlike the count further down
    // that its group cannot hold.
    EXPECT_THROW(readBinary(binaryOf(claims), claimed), Q7RangeException);
    EventConfigObjectDetection claimedDetection;
    EXPECT_THROW(readBinary(binaryOf(claims), claimedDetection), Q7RangeException);

    // A count beyond what the group can hold is the archive's damage.
    const Fill beyond = claimedList(7, 100000000u);
    // There is no grid here: the count alone has to be refused, before any item is made.
    EventConfigIntrusion intrusion;
    EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(beyond), intrusion); }), Q7Archive::Corrupt);
    // This record has already been through a failed read; reading into it again must still report
    // the damage of the new input.
    EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(beyond), claimed); }), Q7Archive::Corrupt);
}

}  // namespace
}  // namespace Morv::testing
