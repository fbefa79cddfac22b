/*
 * Checks event records whose items carry a grid of cells, which motion items store both as a cell
 * list and as a packed bitmap. The helpers at the top pack and unpack bitmaps independently of the
 * records, so the expected bytes do not come from the code under test. Plain structs hold the
 * stored values and builder functions turn them into Fills, in which an optional left empty means
 * the key is absent. The tests then cover full records, older forms that lack cells, grid sizes or
 * windows, and finally grids and list counts too large to be accepted.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EventRecordTestSupport.h"
#include "Q7Setup/EventConfigGrid.h"

namespace Morv::testing {
namespace {

using Cells = std::vector<uint8_t>;

// ---- The bitmap, derived the way its description reads ----

// Row after row without fill bits, each row's columns from the last to the first, and the bits
// filling each byte from the least significant up: ceil(columns x rows / 8) bytes.
Cells bitmapOf(uint32_t columns, uint32_t rows, const Cells& cells) {
    // Collects one bit per cell in stored order first and packs them afterwards, which keeps the
    // cell order and the byte layout apart.
    std::vector<bool> bits;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = columns; c-- > 0;) {
            // Cells are numbered row by row. A list shorter than the grid counts as off from its
            // end onward, and cells beyond the grid are never looked at.
            const size_t i = r * columns + c;
            bits.push_back(i < cells.size() && cells[i] != 0);
        }
    // Rounds up to whole bytes: 9 cells need 2 bytes, 8 need 1, and an empty grid needs none.
    Cells bytes((bits.size() + 7) / 8, 0);
    // For 4 x 2 with the first and last cells on, row 0 reversed is 0, 0, 0, 1 and sets bit 3, and
    // row 1 reversed is 1, 0, 0, 0 and sets bit 4: 0x08 + 0x10 = 0x18.
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) bytes[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    return bytes;
}

// The reverse: the cells of a grid from its bitmap, a missing byte counting as 0.
Cells cellsOf(uint32_t columns, uint32_t rows, const Cells& bitmap) {
    Cells cells(columns * rows, 0);
    // Counts on across rows without being reset, since a row does not start on a new byte. With 5
    // columns, row 1 begins at bit 5 of the first byte.
    size_t bit = 0;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = columns; c-- > 0; ++bit)
            if (bit / 8 < bitmap.size() && (bitmap[bit / 8] >> (bit % 8)) & 1) cells[r * columns + c] = 1;
    return cells;
}

// Cells on in a pattern that differs by row and column.
Cells patternOf(uint32_t columns, uint32_t rows, uint32_t seed) {
    // Along a row, one cell in five is on, and the starting point shifts from row to row, so
    // swapped rows or reversed columns tend to show. The seed moves the pattern: the single cell
    // of a 1 x 1 grid is on with seed 0 and off with seed 2.
    Cells cells(columns * rows);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) cells[r * columns + c] = ((r * 7 + c * 3 + seed) % 5 == 0) ? 1 : 0;
    return cells;
}

// The uint8 array at key of an archive's top group; empty when absent.
Cells arrayAt(const Bytes& bytes, uint8_t key) {
    Q7MemoryStream stream;
    load(stream, bytes);
    Q7Archive archive;
    archive.open(stream, false);
    Cells values;
    // An absent key and a stored empty array both give an empty result, so this helper cannot tell
    // them apart. Tests that care compare the whole form instead.
    if (!archive.itemInfo(key)) return values;
    values.resize(archive.readArrayCount(key));
    if (!values.empty()) archive.readArray<uint8_t>(key, values.data());
    return values;
}

// Checks the helper itself against bytes worked out by hand, because the tests below take their
// expected bitmaps from it.
TEST(GridBitmapTest, TheDescriptionsWorkedExamples) {
    EXPECT_EQ(bitmapOf(4, 2, {1, 0, 0, 0, 0, 0, 0, 1}), (Cells{0x18}));
    EXPECT_EQ(bitmapOf(3, 3, Cells(9, 1)), (Cells{0xFF, 0x01}));
    // Row 0 has columns 0 and 1 on, which are bits 4 and 3, and row 1 has column 4 on, which is
    // bit 5: 0x10 + 0x08 + 0x20 = 0x38. The ten bits spill into a second byte, which stays 0.
    EXPECT_EQ(bitmapOf(5, 2, {1, 1, 0, 0, 0, 0, 0, 0, 0, 1}), (Cells{0x38, 0x00}));
    // The bit of cell (r, c) is (r + 1) x columns - c - 1.
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 5; ++c) {
            Cells one(15, 0);
            one[r * 5 + c] = 1;
            // For example, cell (1, 2) gives 2 x 5 - 2 - 1 = 7, the top bit of the first byte, and
            // cell (2, 0) gives 14, bit 6 of the second.
            const uint32_t b = (r + 1) * 5 - c - 1;
            Cells expected(2, 0);
            expected[b / 8] = static_cast<uint8_t>(1u << (b % 8));
            EXPECT_EQ(bitmapOf(5, 3, one), expected);
        }
}

// ---- Motion ----

struct Window {
    // The brace initializers below depend on this member order, interval and use flag first, then
    // the ignore times, then the day times. The order of the keys in the archive is different.
    int32_t interval;
    bool use;
    uint32_t begin, end, dayBegin, dayEnd;
};

// The stored values of one motion item. The defaults are those of a newly made item, so a test
// sets only what it changes. Optional members stand for keys that older forms lack: resetting one
// leaves the key out, which is not the same as storing 0 or an empty array.
struct Motion {
    bool use = false;
    // Key 2 and its name; key 9. Both absent when nullopt.
    std::optional<Cells> key2;
    const char16_t* key2Name = u"ZoneInfo";
    std::optional<Cells> key9;
    uint32_t sensitivityDay = 1, sensitivityNight = 1, minBlockDay = 1, minBlockNight = 1;
    bool viewZone = false;
    std::optional<bool> ptz = false;
    Action act;
    std::optional<uint16_t> gridX, gridY;
    std::optional<Window> window = Window{-1, false, 0, 0, 0, 0};
    uint16_t zoneType = 0;
    std::vector<Fill> zones;
};

// Keys 1, 2, 9, 3 to 7, 10, 8, 11, 12, the window at 19, 24, 22, 23, 20, 21, then 16 and 18.
Fill motionItem(const Motion& m) {
    // Copies the whole struct, so a test may go on changing its Motion after building a Fill from
    // it.
    return [m](Q7Archive& a) {
        a.write<bool>(1, m.use, u"Use");
        // The name varies because key 2 is written as "ZoneInfo" when it holds a bitmap and as
        // "Unused" when it holds cells that were unpacked from one.
        if (m.key2) numbers<uint8_t>(a, 2, m.key2Name, *m.key2);
        if (m.key9) numbers<uint8_t>(a, 9, u"NewGridArea", *m.key9);
        a.write<uint32_t>(3, m.sensitivityDay, u"SensitivityDay");
        a.write<uint32_t>(4, m.sensitivityNight, u"SensitivityNight");
        a.write<uint32_t>(5, m.minBlockDay, u"MinBlockDay");
        a.write<uint32_t>(6, m.minBlockNight, u"MinBlockNight");
        a.write<bool>(7, m.viewZone, u"ViewZone");
        if (m.ptz) a.write<bool>(10, *m.ptz, u"PtzMotion");
        a.writeObject(8, Items(actionItems(m.act)), u"Action");
        if (m.gridX) a.write<uint16_t>(11, *m.gridX, u"GridSizeX");
        if (m.gridY) a.write<uint16_t>(12, *m.gridY, u"GridSizeY");
        if (m.window) {
            a.write<int32_t>(19, m.window->interval, u"IgnoreInterval");
            a.write<bool>(24, m.window->use, u"UseIgnoreTime");
            a.write<uint32_t>(22, m.window->begin, u"IgnoreTimeBegin");
            a.write<uint32_t>(23, m.window->end, u"IgnoreTimeEnd");
            a.write<uint32_t>(20, m.window->dayBegin, u"DayTimeBegin");
            a.write<uint32_t>(21, m.window->dayEnd, u"DayTimeEnd");
        }
        a.write<uint16_t>(16, m.zoneType, u"ZoneType");
        list(a, 18, u"ZoneInfo", m.zones);
    };
}

// The stored form of a motion item holding these cells on its own grid, as written now.
Motion written(uint16_t columns, uint16_t rows, const Cells& cells) {
    Motion m;
    // Without cells an empty array is stored, not a bitmap of zeros. The helper alone would give
    // two zero bytes for a 5 x 2 grid.
    if (!cells.empty()) m.key2 = bitmapOf(columns, rows, cells);
    else m.key2 = Cells{};
    m.key9 = cells;
    m.gridX = columns;
    m.gridY = rows;
    return m;
}

Q7PolygonF32 triangle() {
    return Q7PolygonF32({{0.0f, 0.0f}, {0.5f, 0.25f}, {0.0f, 1.0f}});
}

Fill zoneItems(const char16_t* name) {
    return [name](Q7Archive& a) {
        a.writeObject(1, triangle(), u"Zone");
        writeText(a, 2, name, u"Name");
    };
}

// Keys 1 to 4, the first item's window at 12, 6, 7, 8, 10, 11 when there are items, the list at 9.
Fill motionRecord(uint16_t imageX, uint16_t imageY, uint16_t gridX, uint16_t gridY, std::optional<Window> first,
                  const std::vector<Fill>& items) {
    // The window is passed separately from the items, although a record repeats its first item's.
    // That lets a test build an older record with items but no window by passing nullopt.
    return [=](Q7Archive& a) {
        a.write<uint16_t>(1, imageX, u"ImageSizeX");
        a.write<uint16_t>(2, imageY, u"ImageSizeY");
        a.write<uint16_t>(3, gridX, u"GridSizeX");
        a.write<uint16_t>(4, gridY, u"GridSizeY");
        if (first) {
            a.write<bool>(12, first->use, u"UseIgnoreTime");
            a.write<int32_t>(6, first->interval, u"IgnoreInterval");
            a.write<uint32_t>(7, first->dayBegin, u"DayTimeBegin");
            a.write<uint32_t>(8, first->dayEnd, u"DayTimeEnd");
            a.write<uint32_t>(10, first->begin, u"IgnoreTimeBegin");
            a.write<uint32_t>(11, first->end, u"IgnoreTimeEnd");
        }
        list(a, 9, u"MotionItem", items);
    };
}

// Serves motion items and trip-zone items, which share these member names. Face detection keeps
// the condition and the day times on the record, so it does not use this.
template <typename Item>
void setWindow(Item& item, const Window& w) {
    item.condition.IgnoreInterval = w.interval;
    item.condition.UseIgnoreTime = w.use;
    item.condition.IgnoreTimeBegin = w.begin;
    item.condition.IgnoreTimeEnd = w.end;
    item.DayTimeBegin = w.dayBegin;
    item.DayTimeEnd = w.dayEnd;
}

template <typename Item>
void expectWindow(const Item& item, const Window& w) {
    EXPECT_EQ(item.condition.IgnoreInterval, w.interval);
    EXPECT_EQ(item.condition.UseIgnoreTime, w.use);
    EXPECT_EQ(item.condition.IgnoreTimeBegin, w.begin);
    EXPECT_EQ(item.condition.IgnoreTimeEnd, w.end);
    EXPECT_EQ(item.DayTimeBegin, w.dayBegin);
    EXPECT_EQ(item.DayTimeEnd, w.dayEnd);
}

// The ignore window begins at a larger number than it ends, 79200 against 21600, and has to be
// stored and read as it stands, without the two being swapped. Every member differs from the
// window below.
const Window nightOnly{30, true, 79200, 21600, 25200, 68400};
const Window lunch{-1, true, 43200, 46800, 0, 86399};

// One item is on the record's 4 x 2 grid and the other on a 5 x 2 grid of its own. The test also
// pins down what an empty record and a new item store.
TEST(EventConfigMotionTest, AFullRecordInBothForms) {
    EventConfigMotion record;
    record.ImageSizeX = 704;
    record.ImageSizeY = 480;
    record.GridSizeX = 4;
    record.GridSizeY = 2;
    record.items = {EventConfigMotion::MotionItem(4, 2), EventConfigMotion::MotionItem(5, 2)};
    auto& door = record.items[0];
    door.cells = {1, 0, 0, 0, 0, 0, 0, 1};
    door.Use = true;
    door.SensitivityDay = 7;
    door.SensitivityNight = 9;
    door.MinBlockDay = 2;
    door.MinBlockNight = 3;
    door.ViewZone = true;
    door.PtzMotion = true;
    door.Action = actionOf(alarmAction);
    door.ZoneType = 4;
    door.zones.resize(1);
    door.zones[0].Zone = triangle();
    door.zones[0].Name = u"Door";
    setWindow(door, nightOnly);
    auto& yard = record.items[1];
    yard.cells = {1, 1, 0, 0, 0, 0, 0, 0, 0, 1};
    setWindow(yard, lunch);

    Motion doorStored = written(4, 2, door.cells);
    // Compares the derived bitmap with a byte worked out by hand, so that the expected form does
    // not rest on the helper alone.
    EXPECT_EQ(*doorStored.key2, (Cells{0x18}));
    doorStored.use = true;
    doorStored.sensitivityDay = 7;
    doorStored.sensitivityNight = 9;
    doorStored.minBlockDay = 2;
    doorStored.minBlockNight = 3;
    doorStored.viewZone = true;
    doorStored.ptz = true;
    doorStored.act = alarmAction;
    doorStored.window = nightOnly;
    doorStored.zoneType = 4;
    doorStored.zones = {zoneItems(u"Door")};
    Motion yardStored = written(5, 2, yard.cells);
    EXPECT_EQ(*yardStored.key2, (Cells{0x38, 0x00}));
    yardStored.window = lunch;
    // The record's window is the first item's, nightOnly. The second item's is stored in the item
    // only.
    const Fill expected = motionRecord(704, 480, 4, 2, nightOnly, {motionItem(doorStored), motionItem(yardStored)});
    expectStoredAndRead(record, expected);

    for (bool xml : {false, true}) {
        EventConfigMotion read;
        readFrom(xml, expected, read);
        ASSERT_EQ(read.items.size(), 2u);
        const auto& item = read.items[0];
        EXPECT_EQ(item.cells, door.cells);
        EXPECT_TRUE(item.hasOwnGridSize);
        EXPECT_TRUE(item.hasOwnIgnoreCondition);
        EXPECT_TRUE(item.hasPtzMotion);
        // False although key 2 held a bitmap: key 9 supplied the cells, so nothing had to be
        // unpacked.
        EXPECT_FALSE(item.gridFromBitmap);
        expectWindow(item, nightOnly);
        expectWindow(read.items[1], lunch);
        ASSERT_EQ(item.zones.size(), 1u);
        EXPECT_EQ(item.zones[0].Name, Q7String(u"Door"));
        EXPECT_EQ(item.zones[0].Zone, triangle());
    }

    // An empty record writes no window and an empty list; a new item empty arrays for its
    // cells and zones.
    expectStoredAndRead(EventConfigMotion(), motionRecord(0, 0, 0, 0, std::nullopt, {}));
    const EventConfigMotion::MotionItem empty;
    expectForms(empty, motionItem(written(0, 0, {})));
    // Key 2 and key 18 share the name ZoneInfo, so the search text includes the key number to make
    // sure that both arrays are there.
    const std::string text = xmlOf(empty);
    for (const char* element : {"ZoneInfoArray type=\"array\" key=\"2\"", "NewGridAreaArray type=\"array\" key=\"9\"",
                                "ZoneInfoArray type=\"array\" key=\"18\""})
        EXPECT_NE(text.find(element), std::string::npos) << element << '\n' << text;
}

// Goes through every size in both directions: what a new item writes at keys 2 and 9, and what is
// read from an older item that has only the bitmap.
TEST(EventConfigMotionTest, GridsOfEverySizeStoreTheirBitmapAndUnpackIt) {
    struct Size {
        uint16_t columns, rows;
    };
    // Includes single rows and columns, grids that fill their last byte exactly, such as 8 x 8,
    // grids that do not, such as 3 x 3, and 256 x 256, the largest grid that is accepted.
    const Size sizes[] = {{1, 1}, {2, 1}, {1, 9}, {3, 3}, {4, 2}, {5, 2}, {7, 3}, {8, 8},
                          {9, 7}, {16, 12}, {22, 18}, {44, 36}, {255, 3}, {256, 256}};
    for (const Size& s : sizes) {
        // The largest grid once, and its cells, which the tree form holds one element each,
        // in the binary form only: the smaller sizes show the same in both.
        const bool large = uint32_t{s.columns} * s.rows > 4096;
        for (uint32_t seed : {0u, 2u}) {
            if (large && seed != 0) continue;
            SCOPED_TRACE(::testing::Message() << s.columns << " x " << s.rows << " seed " << seed);
            const Cells cells = patternOf(s.columns, s.rows, seed);
            const Cells bitmap = bitmapOf(s.columns, s.rows, cells);
            ASSERT_EQ(bitmap.size(), (uint32_t{s.columns} * s.rows + 7) / 8);

            // Written: the bitmap at key 2, the cells at key 9.
            EventConfigMotion::MotionItem item(s.columns, s.rows);
            item.cells = cells;
            const Bytes bytes = binaryOf(item);
            EXPECT_EQ(arrayAt(bytes, 2), bitmap);
            EXPECT_EQ(arrayAt(bytes, 9), cells);

            // Read from an older form holding only the bitmap, on the record's grid: unpacked
            // unless every byte is 0 or 1.
            bool packed = false;
            // A bitmap whose bytes are all 0 or 1 looks like a cell list and is left as it is.
            // This happens for small grids: 2 x 1 with seed 2 has just its second cell on, giving
            // the byte 0x01, while seed 0 gives 0x02, which is unpacked.
            for (uint8_t byte : bitmap) packed = packed || byte > 1;
            Motion older;
            // Key 9 and the item's own grid size are unset by default, so with the window and the
            // PTZ flag removed below, the bitmap is the only trace of the cells.
            older.key2 = bitmap;
            older.window.reset();
            older.ptz.reset();
            for (bool xml : {false, true}) {
                if (large && xml) continue;
                EventConfigMotion read;
                readFrom(xml, motionRecord(0, 0, s.columns, s.rows, std::nullopt, {motionItem(older)}), read);
                ASSERT_EQ(read.items.size(), 1u);
                const auto& got = read.items[0];
                EXPECT_EQ(got.gridFromBitmap, packed);
                // In the case that is not unpacked the list has the length of the bitmap, not of
                // the grid: one byte for 2 x 1, where the real list would have two cells.
                EXPECT_EQ(got.cells, packed ? cellsOf(s.columns, s.rows, bitmap) : bitmap);
                if (packed) {
                    EXPECT_EQ(got.cells, cells);
                }
                EXPECT_EQ(got.GridSizeX, s.columns);
                EXPECT_EQ(got.GridSizeY, s.rows);
            }
        }
    }
}

TEST(EventConfigMotionTest, OlderFormsOfTheItems) {
    // The cells behind the byte 0x18 on a 4 x 2 grid, as worked out in the first test.
    const Cells door{1, 0, 0, 0, 0, 0, 0, 1};
    Motion bitmapOnly;
    bitmapOnly.key2 = Cells{0x18};
    bitmapOnly.window.reset();
    bitmapOnly.ptz.reset();
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "binary");
        // A bitmap on the record's grid becomes cells, written back under key 2 as "Unused".
        EventConfigMotion read;
        readFrom(xml, motionRecord(0, 0, 4, 2, std::nullopt, {motionItem(bitmapOnly)}), read);
        ASSERT_EQ(read.items.size(), 1u);
        EXPECT_EQ(read.items[0].cells, door);
        EXPECT_TRUE(read.items[0].gridFromBitmap);
        EXPECT_FALSE(read.items[0].hasOwnGridSize);
        EXPECT_FALSE(read.items[0].hasPtzMotion);
        Motion rewritten = written(4, 2, door);
        // An item read from a bitmap writes its plain cells at key 2, the same eight numbers as at
        // key 9, and does not pack them again.
        rewritten.key2 = door;
        rewritten.key2Name = u"Unused";
        // No window of its own or on the record: false and 0 for all, the interval too.
        rewritten.window = Window{0, false, 0, 0, 0, 0};
        expectForms(read.items[0], motionItem(rewritten));
        // Read again without a list, the kept item keeps its cells; read again in place, the
        // cells stay what they are.
        readFrom(xml, motionRecord(0, 0, 4, 2, std::nullopt, {}), read);
        // The kept item is checked for the binary form only.
        if (!xml) {
            ASSERT_EQ(read.items.size(), 1u);
            EXPECT_EQ(read.items[0].cells, door);
            EXPECT_TRUE(read.items[0].gridFromBitmap);
        }
        // The rewritten item has key 9 and a grid size of its own, so the flag is cleared even
        // though key 2 is still there under its other name.
        readFrom(xml, [&](Q7Archive& a) { list(a, 9, u"MotionItem", {motionItem(rewritten)}); }, read);
        EXPECT_EQ(read.items.at(0).cells, door);
        EXPECT_FALSE(read.items[0].gridFromBitmap);

        // A bitmap of 0 and 1 bytes only is taken for cells.
        Motion one = bitmapOnly;
        // As a bitmap on this grid, 0x01 would mean row 0, column 3. With no byte above 1 it is
        // read as a list of one cell instead, and the flag stays false.
        one.key2 = Cells{0x01};
        EventConfigMotion single;
        readFrom(xml, motionRecord(0, 0, 4, 2, std::nullopt, {motionItem(one)}), single);
        EXPECT_EQ(single.items.at(0).cells, (Cells{1}));
        EXPECT_FALSE(single.items[0].gridFromBitmap);

        // Cells on a grid of the item's own are never unpacked.
        Motion own = bitmapOnly;
        own.key2.reset();
        // Both values are above 1 and would cause key 2 to be unpacked. Here they stay, because
        // the item has a grid size of its own; the width alone, without a height, is enough for
        // that.
        own.key9 = Cells{5, 7};
        own.gridX = 4;
        EventConfigMotion kept;
        readFrom(xml, motionRecord(0, 0, 4, 2, std::nullopt, {motionItem(own)}), kept);
        EXPECT_EQ(kept.items.at(0).cells, (Cells{5, 7}));
        EXPECT_TRUE(kept.items[0].hasOwnGridSize);
        EXPECT_FALSE(kept.items[0].gridFromBitmap);

        // Key 9 wins over key 2.
        Motion both = bitmapOnly;
        // Key 2 still holds 0x18 from the copy. The result is the two cells of key 9, so that byte
        // had no influence.
        both.key9 = Cells{0, 1};
        EventConfigMotion newer;
        readFrom(xml, motionRecord(0, 0, 2, 1, std::nullopt, {motionItem(both)}), newer);
        EXPECT_EQ(newer.items.at(0).cells, (Cells{0, 1}));
    }
}

TEST(EventConfigMotionTest, ItemsWithoutAWindowTakeTheRecords) {
    // Each case stores two items. Both get itemWindow, but extra goes to the first alone, so the
    // expected windows show whether what the first item holds affects the second as well.
    struct Case {
        const char* what;
        std::optional<Window> itemWindow;  // of every stored item
        Fill extra;                         // more items of the first stored item
        Fill recordKeys;
        std::vector<Window> expected;
        bool ownWindow;
    };
    const Fill none = [](Q7Archive&) {};
    const Case cases[] = {
        {"the record's use flag and no interval", std::nullopt, none,
         [](Q7Archive& a) { a.write<bool>(12, true, u"UseIgnoreTime"); },
         {{0, true, 0, 0, 0, 0}, {0, true, 0, 0, 0, 0}}, false},
        {"the whole record window", std::nullopt, none,
         [](Q7Archive& a) {
             a.write<bool>(12, true, u"UseIgnoreTime");
             a.write<int32_t>(6, 45, u"IgnoreInterval");
             a.write<uint32_t>(7, 1u, u"DayTimeBegin");
             a.write<uint32_t>(8, 2u, u"DayTimeEnd");
             a.write<uint32_t>(10, 3u, u"IgnoreTimeBegin");
             a.write<uint32_t>(11, 4u, u"IgnoreTimeEnd");
         },
         {{45, true, 3, 4, 1, 2}, {45, true, 3, 4, 1, 2}}, false},
        {"own windows", nightOnly, none, [](Q7Archive& a) { a.write<bool>(12, false, u"UseIgnoreTime"); },
         {nightOnly, nightOnly}, true},
        // A day-time begin without a condition is not read, and is no window of its own.
        {"a day-time begin alone", std::nullopt, [](Q7Archive& a) { a.write<uint32_t>(20, 999u, u"DayTimeBegin"); },
         [](Q7Archive& a) { a.write<uint32_t>(7, 5u, u"DayTimeBegin"); },
         {{0, false, 0, 0, 5, 0}, {0, false, 0, 0, 5, 0}}, false},
        // A condition and a begin without an end: read, but not a window of its own.
        {"no day-time end", std::nullopt,
         [](Q7Archive& a) {
             // Both values are missing from the expected windows: the use flag comes out false and
             // the begin 0, not true and 999. The items take the record's window, in which only
             // the interval, 8, was stored.
             a.write<bool>(24, true, u"UseIgnoreTime");
             a.write<uint32_t>(20, 999u, u"DayTimeBegin");
         },
         [](Q7Archive& a) { a.write<int32_t>(6, 8, u"IgnoreInterval"); },
         {{8, false, 0, 0, 0, 0}, {8, false, 0, 0, 0, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Motion item = written(2, 1, {1, 0});
        item.window = c.itemWindow;
        // Appends the extra keys after the item's regular ones. Capturing by reference is enough,
        // as the Fill is used up within this pass of the loop.
        const Fill first = [&](Q7Archive& a) {
            motionItem(item)(a);
            c.extra(a);
        };
        const Fill stored = [&](Q7Archive& a) {
            a.write<uint16_t>(3, 2, u"GridSizeX");
            a.write<uint16_t>(4, 1, u"GridSizeY");
            // The record's window keys go in ahead of the list, as in motionRecord.
            c.recordKeys(a);
            list(a, 9, u"MotionItem", {first, motionItem(item)});
        };
        for (bool xml : {false, true}) {
            EventConfigMotion read;
            readFrom(xml, stored, read);
            ASSERT_EQ(read.items.size(), c.expected.size());
            EXPECT_EQ(read.items[0].hasOwnIgnoreCondition, c.ownWindow);
            for (size_t i = 0; i < c.expected.size(); ++i) expectWindow(read.items[i], c.expected[i]);
        }
    }
}

// ---- Face detection ----

struct Face {
    // The defaults match a new face detection item, including sensitivity 2 and a classification
    // with all 32 bits set, so Face{} describes an untouched item. There is no window here because
    // the record holds it for all its items.
    bool use = false;
    Cells cells;
    uint32_t sensitivityDay = 1, sensitivityNight = 1, minBlockDay = 1, minBlockNight = 1;
    bool viewZone = false;
    Action act;
    uint32_t maxDetect = 0;
    uint16_t gridX = 0, gridY = 0, zoneType = 0;
    uint32_t sensitivity = 2, classification = 0xFFFFFFFFu;
    std::vector<Fill> zones;
};

Fill faceItem(const Face& f) {
    return [f](Q7Archive& a) {
        a.write<bool>(1, f.use, u"Use");
        // Key 2 holds plain cells here, one byte each, while in a motion item the same key holds
        // the bitmap. It is written even when there are no cells, as an empty array.
        numbers<uint8_t>(a, 2, u"NewGridArea", f.cells);
        a.write<uint32_t>(3, f.sensitivityDay, u"SensitivityDay");
        a.write<uint32_t>(4, f.sensitivityNight, u"SensitivityNight");
        a.write<uint32_t>(5, f.minBlockDay, u"MinBlockDay");
        a.write<uint32_t>(6, f.minBlockNight, u"MinBlockNight");
        a.write<bool>(7, f.viewZone, u"ViewZone");
        a.writeObject(8, Items(actionItems(f.act)), u"Action");
        a.write<uint32_t>(9, f.maxDetect, u"MaxDetectCount");
        a.write<uint16_t>(10, f.gridX, u"GridSizeX");
        a.write<uint16_t>(11, f.gridY, u"GridSizeY");
        a.write<uint16_t>(15, f.zoneType, u"ZoneType");
        a.write<uint32_t>(16, f.sensitivity, u"Sensitivity");
        a.write<uint32_t>(17, f.classification, u"Classification");
        list(a, 19, u"ZoneInfo", f.zones);
    };
}

// The window is stored once, on the record, whether or not it has items, and a nested group for
// VAEngine follows the list.
TEST(EventConfigFaceDetectionTest, AFullRecordInBothForms) {
    const EventConfigFaceDetection::FaceDetectionItem fresh;
    EXPECT_EQ(fresh.Sensitivity, 2u);
    EXPECT_EQ(fresh.Classification, 4294967295u);

    EventConfigFaceDetection record;
    record.ImageSizeX = 1920;
    record.ImageSizeY = 1080;
    record.GridSizeX = 3;
    record.GridSizeY = 2;
    record.condition.IgnoreInterval = 12;
    record.condition.UseIgnoreTime = true;
    record.condition.IgnoreTimeBegin = 100;
    record.condition.IgnoreTimeEnd = 200;
    record.DayTimeBegin = 300;
    record.DayTimeEnd = 400;
    record.VAEngine.SensitivityDay = 6;
    record.VAEngine.SensitivityNight = 4;
    // The second item is built without a size, so its form has an empty cell list and a 0 x 0 grid
    // beside the record's 3 x 2.
    record.items = {EventConfigFaceDetection::FaceDetectionItem(3, 2), EventConfigFaceDetection::FaceDetectionItem()};
    auto& lobby = record.items[0];
    lobby.cells = {0, 1, 1, 0, 1, 1};
    lobby.Use = true;
    lobby.SensitivityDay = 5;
    lobby.MinBlockNight = 8;
    lobby.ViewZone = true;
    lobby.MaxDetectCount = 10;
    lobby.Action = actionOf(alarmAction);
    lobby.ZoneType = 2;
    lobby.Sensitivity = 3;
    lobby.Classification = 0x11;
    lobby.zones.resize(1);
    lobby.zones[0].Zone = triangle();
    lobby.zones[0].Name = u"Lobby";

    Face lobbyStored;
    lobbyStored.use = true;
    lobbyStored.cells = lobby.cells;
    lobbyStored.sensitivityDay = 5;
    lobbyStored.minBlockNight = 8;
    lobbyStored.viewZone = true;
    lobbyStored.act = alarmAction;
    lobbyStored.maxDetect = 10;
    lobbyStored.gridX = 3;
    lobbyStored.gridY = 2;
    lobbyStored.zoneType = 2;
    lobbyStored.sensitivity = 3;
    lobbyStored.classification = 0x11;
    lobbyStored.zones = {zoneItems(u"Lobby")};
    // Keys 1 to 4, the condition at 6, 5, 10, 11, the day time at 7 and 8, the list, the engine.
    const Fill expected = [&](Q7Archive& a) {
        a.write<uint16_t>(1, 1920, u"ImageSizeX");
        a.write<uint16_t>(2, 1080, u"ImageSizeY");
        a.write<uint16_t>(3, 3, u"GridSizeX");
        a.write<uint16_t>(4, 2, u"GridSizeY");
        a.write<int32_t>(6, 12, u"IgnoreInterval");
        a.write<bool>(5, true, u"UseIgnoreTime");
        a.write<uint32_t>(10, 100u, u"IgnoreTimeBegin");
        a.write<uint32_t>(11, 200u, u"IgnoreTimeEnd");
        a.write<uint32_t>(7, 300u, u"DayTimeBegin");
        a.write<uint32_t>(8, 400u, u"DayTimeEnd");
        list(a, 9, u"FaceDetectionItem", {faceItem(lobbyStored), faceItem(Face{})});
        // The engine's values form a group of their own, so its keys 1 and 2 do not clash with the
        // record's.
        a.writeObject(12, Items([](Q7Archive& e) {
                          e.write<uint32_t>(1, 6u, u"SensitivityDay");
                          e.write<uint32_t>(2, 4u, u"SensitivityNight");
                      }),
                      u"VAEngine");
    };
    expectStoredAndRead(record, expected);

    // New items start on the record's grid, but an item without cells has none.
    for (bool xml : {false, true}) {
        EventConfigFaceDetection read;
        // Stores an item with nothing but its use flag. The 3 x 2 grid it ends up with must
        // therefore come from the record's keys 3 and 4.
        readFrom(xml, [](Q7Archive& a) {
            a.write<uint16_t>(3, 3, u"GridSizeX");
            a.write<uint16_t>(4, 2, u"GridSizeY");
            list(a, 9, u"FaceDetectionItem", {[](Q7Archive& i) { i.write<bool>(1, true, u"Use"); }});
        }, read);
        ASSERT_EQ(read.items.size(), 1u);
        EXPECT_TRUE(read.items[0].cells.empty());
        EXPECT_EQ(read.items[0].GridSizeX, 3);
        EXPECT_EQ(read.items[0].GridSizeY, 2);
        EXPECT_EQ(read.items[0].Sensitivity, 2u);
    }
}

// ---- Trip zones ----

struct Trip {
    // The defaults describe a trip-zone item built without a size. The cells are optional but set
    // to an empty list: an empty list is written as an empty array, while nullopt leaves out key
    // 5, and the two are read differently.
    bool use = false;
    uint32_t sensitivityDay = 1, sensitivityNight = 1;
    bool viewZone = false;
    std::optional<Cells> cells = Cells{};
    Action act;
    uint8_t direction = 0;
    uint16_t gridX = 0, gridY = 0;
    std::optional<Window> window = Window{-1, false, 0, 0, 0, 0};
};

// Keys 1 to 4, the cells at 5, 6 to 9, then the window at 14, 13, 17, 18, 15, 16.
Fill tripItem(const Trip& t) {
    return [t](Q7Archive& a) {
        a.write<bool>(1, t.use, u"Use");
        a.write<uint32_t>(2, t.sensitivityDay, u"SensitivityDay");
        a.write<uint32_t>(3, t.sensitivityNight, u"SensitivityNight");
        a.write<bool>(4, t.viewZone, u"ViewZone");
        if (t.cells) numbers<uint8_t>(a, 5, u"GridArea", *t.cells);
        a.writeObject(6, Items(actionItems(t.act)), u"Action");
        a.write<uint8_t>(7, t.direction, u"Direction");
        a.write<uint16_t>(8, t.gridX, u"GridSizeX");
        a.write<uint16_t>(9, t.gridY, u"GridSizeY");
        // The window keys are the last ones written, so returning here gives the older form of an
        // item without a window.
        if (!t.window) return;
        a.write<int32_t>(14, t.window->interval, u"IgnoreInterval");
        a.write<bool>(13, t.window->use, u"UseIgnoreTime");
        a.write<uint32_t>(17, t.window->begin, u"IgnoreTimeBegin");
        a.write<uint32_t>(18, t.window->end, u"IgnoreTimeEnd");
        a.write<uint32_t>(15, t.window->dayBegin, u"DayTimeBegin");
        a.write<uint32_t>(16, t.window->dayEnd, u"DayTimeEnd");
    };
}

// Keys 5 and 6, the first item's window at 1, 2, 3, 7, 8, 9 when there are items, the list at 4.
Fill tripRecord(uint16_t gridX, uint16_t gridY, std::optional<Window> first, const std::vector<Fill>& items) {
    // The keys are not written in numeric order: the grid at 5 and 6 leads, the window follows,
    // and the list at key 4 comes last. The order within the window also differs from the item's.
    return [=](Q7Archive& a) {
        a.write<uint16_t>(5, gridX, u"GridSizeX");
        a.write<uint16_t>(6, gridY, u"GridSizeY");
        if (first) {
            a.write<int32_t>(1, first->interval, u"IgnoreInterval");
            a.write<uint32_t>(2, first->dayBegin, u"DayTimeBegin");
            a.write<uint32_t>(3, first->dayEnd, u"DayTimeEnd");
            a.write<bool>(7, first->use, u"UseIgnoreTime");
            a.write<uint32_t>(8, first->begin, u"IgnoreTimeBegin");
            a.write<uint32_t>(9, first->end, u"IgnoreTimeEnd");
        }
        list(a, 4, u"TripZoneItem", items);
    };
}

TEST(EventConfigTripZoneTest, AFullRecordInBothForms) {
    EventConfigTripZone record;
    record.GridSizeX = 3;
    record.GridSizeY = 2;
    record.items = {EventConfigTripZone::TripZoneItem(3, 2), EventConfigTripZone::TripZoneItem()};
    // Replaces the item by assignment, so that this path is covered too: the sized item's six
    // cells and its grid have to carry over.
    record.items[1] = EventConfigTripZone::TripZoneItem(3, 2);
    auto& gate = record.items[0];
    gate.Use = true;
    gate.SensitivityDay = 4;
    gate.SensitivityNight = 6;
    gate.ViewZone = true;
    gate.cells = {1, 1, 1, 0, 0, 0};
    gate.Action = actionOf(alarmAction);
    gate.Direction = 2;
    setWindow(gate, nightOnly);
    setWindow(record.items[1], lunch);

    Trip gateStored;
    gateStored.use = true;
    gateStored.sensitivityDay = 4;
    gateStored.sensitivityNight = 6;
    gateStored.viewZone = true;
    gateStored.cells = gate.cells;
    gateStored.act = alarmAction;
    gateStored.direction = 2;
    gateStored.gridX = 3;
    gateStored.gridY = 2;
    gateStored.window = nightOnly;
    Trip emptyStored;
    // An item built for 3 x 2 starts with six cells that are off, and they are stored as six
    // zeros, not as an empty array.
    emptyStored.cells = Cells(6, 0);
    emptyStored.gridX = 3;
    emptyStored.gridY = 2;
    emptyStored.window = lunch;
    expectStoredAndRead(record, tripRecord(3, 2, nightOnly, {tripItem(gateStored), tripItem(emptyStored)}));
    expectStoredAndRead(EventConfigTripZone(), tripRecord(0, 0, std::nullopt, {}));

    for (bool xml : {false, true}) {
        // Items without a window take the record's: a missing interval reads as -1 here.
        Trip older = gateStored;
        older.window.reset();
        EventConfigTripZone read;
        readFrom(xml, [&](Q7Archive& a) {
            // Only the use flag is stored for the record, ahead of the keys that tripRecord adds.
            // Both items then get true, 0 for the times and -1 for the interval, whereas a motion
            // item gets an interval of 0 in the same situation.
            a.write<bool>(7, true, u"UseIgnoreTime");
            tripRecord(3, 2, std::nullopt, {tripItem(older), tripItem(older)})(a);
        }, read);
        ASSERT_EQ(read.items.size(), 2u);
        EXPECT_FALSE(read.items[0].hasOwnIgnoreCondition);
        for (const auto& item : read.items) expectWindow(item, {-1, true, 0, 0, 0, 0});

        // A new item without cells keeps the zero grid it was built with.
        Trip noCells;
        noCells.cells.reset();
        EventConfigTripZone fresh;
        // The six zeros expected below come from the record's 3 x 2 grid, on which the item is
        // built. A face detection item without cells ends up with an empty list instead.
        readFrom(xml, tripRecord(3, 2, std::nullopt, {tripItem(noCells)}), fresh);
        EXPECT_EQ(fresh.items.at(0).cells, Cells(6, 0));
        // An item read in place keeps its cells.
        readFrom(xml, tripRecord(3, 2, std::nullopt, {tripItem(noCells)}), record);
        EXPECT_EQ(record.items.at(0).cells, (Cells{1, 1, 1, 0, 0, 0}));
    }
}

// ---- Auto tracking ----

TEST(EventConfigAutoTrackingTest, TheListAndTheCellsOnlyWhenThereAreAny) {
    // The five limits are passed in key order, from 7 to 11: left, right, top, bottom, then the
    // waiting time.
    const auto trackItem = [](bool use, bool zoom, uint32_t size, const Cells& cells, uint16_t gx, uint16_t gy,
                              std::array<int32_t, 5> limits, const Action& act) {
        return Fill([=](Q7Archive& a) {
            a.write<bool>(1, use, u"Use");
            a.write<bool>(2, zoom, u"UseZoom");
            a.write<uint32_t>(3, size, u"ObjectSize");
            // Key 4 is left out entirely when there are no cells, unlike the other item types
            // here, which write an empty array.
            if (!cells.empty()) a.writeArray(4, cells.data(), static_cast<uint32_t>(cells.size()), u"GridArea");
            a.write<uint16_t>(5, gx, u"GridSizeX");
            a.write<uint16_t>(6, gy, u"GridSizeY");
            a.write<int32_t>(7, limits[0], u"PanLimitLeft");
            a.write<int32_t>(8, limits[1], u"PanLimitRight");
            a.write<int32_t>(9, limits[2], u"TiltLimitTop");
            a.write<int32_t>(10, limits[3], u"TiltLimitBottom");
            a.write<int32_t>(11, limits[4], u"WaitingTime");
            a.writeObject(12, Items(actionItems(act)), u"Action");
        });
    };
    const auto trackRecord = [](uint16_t ix, uint16_t iy, uint16_t gx, uint16_t gy, const std::vector<Fill>& items) {
        return Fill([=](Q7Archive& a) {
            a.write<uint16_t>(1, ix, u"ImageSizeX");
            a.write<uint16_t>(2, iy, u"ImageSizeY");
            a.write<uint16_t>(3, gx, u"GridSizeX");
            a.write<uint16_t>(4, gy, u"GridSizeY");
            // The list, too, is left out when it is empty, so an empty record consists of its four
            // sizes.
            if (!items.empty()) list(a, 5, u"AutoTrackingItems", items);
        });
    };
    EventConfigAutoTracking record;
    record.ImageSizeX = 640;
    record.ImageSizeY = 360;
    record.GridSizeX = 2;
    record.GridSizeY = 2;
    record.items.resize(2);
    // Stays valid to the end of the test because record.items is not resized again; the loop below
    // copies the item from it.
    auto& hall = record.items[0];
    hall.Use = true;
    hall.UseZoom = true;
    hall.ObjectSize = 30;
    hall.cells = {1, 0, 0, 1};
    hall.GridSizeX = 2;
    hall.GridSizeY = 2;
    hall.PanLimitLeft = -90;
    hall.PanLimitRight = 90;
    hall.TiltLimitTop = 10;
    hall.TiltLimitBottom = -45;
    hall.WaitingTime = 15;
    hall.Action = actionOf(alarmAction);
    expectStoredAndRead(record, trackRecord(640, 360, 2, 2,
                                            {trackItem(true, true, 30, {1, 0, 0, 1}, 2, 2, {-90, 90, 10, -45, 15},
                                                       alarmAction),
                                             trackItem(false, false, 0, {}, 0, 0, {0, 0, 0, 0, 0}, {})}));
    // Empty: no list, in the tree form too; reading without it empties the list, and an item
    // without cells has none.
    expectStoredAndRead(EventConfigAutoTracking(), trackRecord(0, 0, 0, 0, {}));
    EXPECT_EQ(xmlOf(EventConfigAutoTracking()).find("AutoTrackingItems"), std::string::npos);
    EXPECT_EQ(xmlOf(EventConfigAutoTracking::AutoTrackingItem()).find("GridArea"), std::string::npos);
    for (bool xml : {false, true}) {
        EventConfigAutoTracking read = record;
        // The record read into starts with two items. The group has the four sizes but no list,
        // and the items must be gone afterwards.
        readFrom(xml, trackRecord(1, 1, 1, 1, {}), read);
        EXPECT_TRUE(read.items.empty());
        EventConfigAutoTracking::AutoTrackingItem item = hall;
        // Only UseZoom is stored. The four cells that were there are dropped, while the pan limit,
        // missing just the same, keeps its -90.
        readFrom(xml, [](Q7Archive& a) { a.write<bool>(2, false, u"UseZoom"); }, item);
        EXPECT_TRUE(item.cells.empty());
        EXPECT_EQ(item.PanLimitLeft, -90);
    }
}

// ---- Grids from damaged or short data ----

TEST(EventGridSafetyTest, GridsAboveTheLargestSizeAreRefused) {
    Motion bitmapOnly;
    // A byte above 1, so it cannot pass for a cell and reading has to unpack it, which is where
    // the size of the grid matters.
    bitmapOnly.key2 = Cells{0xFF};
    bitmapOnly.window.reset();
    Motion ownGrid = bitmapOnly;
    ownGrid.key2.reset();
    ownGrid.key9 = Cells{1};
    // 257 x 256 is 65,792 cells, just one row of 256 above the 65,536 that are allowed. The item
    // has plain cells at key 9, so the limit applies to its own grid even with nothing to unpack.
    ownGrid.gridX = 257;
    ownGrid.gridY = 256;
    const auto motion = [](bool xml, const Fill& f) {
        EventConfigMotion r;
        readFrom(xml, f, r);
    };
    const auto trip = [](bool xml, const Fill& f) {
        EventConfigTripZone r;
        readFrom(xml, f, r);
    };
    const auto face = [](bool xml, const Fill& f) {
        EventConfigFaceDetection r;
        readFrom(xml, f, r);
    };
    const auto faceRecord = [](uint16_t gx, uint16_t gy) {
        return Fill([=](Q7Archive& a) {
            a.write<uint16_t>(3, gx, u"GridSizeX");
            a.write<uint16_t>(4, gy, u"GridSizeY");
            list(a, 9, u"FaceDetectionItem", {faceItem(Face{})});
        });
    };
    // Cases on either side of the limit. The size counts once items are read on the grid: 65535 x
    // 65535 is accepted for a record with an empty list and refused as soon as there is one item.
    struct Case {
        const char* what;
        std::function<void(bool, const Fill&)> read;
        Fill stored;
        bool refused;
    };
    const Case cases[] = {
        {"a motion record of 300 x 300", motion, motionRecord(0, 0, 300, 300, std::nullopt, {motionItem(bitmapOnly)}), true},
        {"a motion record of 65535 x 65535", motion,
         motionRecord(0, 0, 65535, 65535, std::nullopt, {motionItem(bitmapOnly)}), true},
        {"a motion record of 256 x 256", motion, motionRecord(0, 0, 256, 256, std::nullopt, {motionItem(bitmapOnly)}),
         false},
        {"a motion item of its own 257 x 256", motion, motionRecord(0, 0, 4, 2, std::nullopt, {motionItem(ownGrid)}),
         true},
        {"a large motion record without items", motion, motionRecord(0, 0, 65535, 65535, std::nullopt, {}), false},
        {"a trip-zone record of 300 x 300", trip, tripRecord(300, 300, std::nullopt, {tripItem(Trip{})}), true},
        {"a trip-zone record of 256 x 256", trip, tripRecord(256, 256, std::nullopt, {tripItem(Trip{})}), false},
        {"a face record of 1000 x 1000", face, faceRecord(1000, 1000), true},
        {"a face record of 44 x 36", face, faceRecord(44, 36), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            if (c.refused) EXPECT_THROW(c.read(xml, c.stored), Q7RangeException);
            else EXPECT_NO_THROW(c.read(xml, c.stored));
        }
    }
    // Built or written by the program, the same limit holds.
    EventConfigMotion::MotionItem item;
    // 300 x 300 is 90,000 cells. Setting the members goes through, and the refusal comes when the
    // item is written, as the bitmap for key 2 has to be made for the whole grid.
    item.GridSizeX = 300;
    item.GridSizeY = 300;
    item.cells = {1};
    EXPECT_THROW(binaryOf(item), Q7RangeException);
    // With this flag set, key 2 gets the cells as they are, so no bitmap is made and the size of
    // the grid does not come into play.
    item.gridFromBitmap = true;
    EXPECT_NO_THROW(binaryOf(item));
    item.gridFromBitmap = false;
    // A value above 1 makes the list count as a bitmap. Unpacking it would need all 90,000 cells,
    // so the call has to throw.
    item.cells = {2};
    EXPECT_THROW(item.unpackGridBitmap(), Q7RangeException);
}

TEST(EventGridSafetyTest, AListClaimingManyNewItemsOnALargeGridIsRefused) {
    // 64,770 elements in the two-level form, whose 254 sub-groups hold nothing, in an archive
    // large enough to seem to hold them: each new item would hold the record's zero grid.
    const Fill trip = [&](Q7Archive& a) {
        // At 65,536 cells for each new item, the 64,770 claimed items would need 4,244,766,720
        // cells, although hardly any data is stored for them.
        a.write<uint16_t>(5, 256, u"GridSizeX");
        a.write<uint16_t>(6, 256, u"GridSizeY");
        largeArchive(a);
        // claimedList returns a Fill, which is run at once on the same archive, after the grid and
        // the padding are in place.
        claimedList(4, 254u * 255u, 254)(a);
    };
    EventConfigTripZone read;
    EXPECT_THROW(readBinary(binaryOf(trip), read), Q7RangeException);
    // The refusal must leave no half-built items behind in the record.
    EXPECT_TRUE(read.items.empty());
    // The same claim on a much smaller grid. 44 x 36 is only 1,584 cells, but 64,770 items bring
    // it to 102,595,680, so the total is what counts and not just the size of one grid.
    const Fill motion = [&](Q7Archive& a) {
        a.write<uint16_t>(3, 44, u"GridSizeX");
        a.write<uint16_t>(4, 36, u"GridSizeY");
        largeArchive(a);
        claimedList(9, 254u * 255u, 254)(a);
    };
    EventConfigMotion motionRead;
    EXPECT_THROW(readBinary(binaryOf(motion), motionRead), Q7RangeException);
    // Items of a few bytes each, all holding a bitmap for the largest grid: more than 256 of
    // them would unpack to more than 256 full grids.
    Motion tiny;
    // One stored byte above 1 is enough to have a whole grid unpacked: here it turns into 65,536
    // cells.
    tiny.key2 = Cells{2};
    tiny.window.reset();
    tiny.ptz.reset();
    // Three items show that such small bitmaps are accepted as such; 257 is one more than the
    // number of full grids allowed in total.
    for (size_t count : {size_t{3}, size_t{257}}) {
        SCOPED_TRACE(count);
        const std::vector<Items> elements(count, Items(motionItem(tiny)));
        const Fill many = [&](Q7Archive& a) {
            a.write<uint16_t>(3, 256, u"GridSizeX");
            a.write<uint16_t>(4, 256, u"GridSizeY");
            a.writeObjectRange(9, elements.begin(), elements.end(), u"MotionItem");
        };
        EventConfigMotion unpacked;
        if (count > 256) {
            EXPECT_THROW(readBinary(binaryOf(many), unpacked), Q7RangeException);
        } else {
            readBinary(binaryOf(many), unpacked);
            // Looks at the last of the three items, so the first two must have been unpacked
            // without using up the allowance.
            EXPECT_EQ(unpacked.items.at(2).cells.size(), 65536u);
        }
    }
    // A count beyond what the group can hold is the archive's damage.
    EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(claimedList(9, 100000000u)), motionRead); }),
              Q7Archive::Corrupt);
}

TEST(EventGridSafetyTest, ShortBitmapsAndShortCellLists) {
    for (bool xml : {false, true}) {
        // A bitmap shorter than its grid: the bits it lacks are off.
        Motion shortBitmap;
        // One byte for a grid that needs eight.
        shortBitmap.key2 = Cells{0x18};
        shortBitmap.window.reset();
        EventConfigMotion read;
        readFrom(xml, motionRecord(0, 0, 8, 8, std::nullopt, {motionItem(shortBitmap)}), read);
        Cells expected(64, 0);
        expected[3] = 1;  // bits 3 and 4 are row 0, columns 4 and 3
        expected[4] = 1;
        EXPECT_EQ(read.items.at(0).cells, expected);
        // Runs the same short bitmap through the helper, which treats missing bytes as 0, to
        // confirm that it agrees with the cells set by hand.
        EXPECT_EQ(read.items[0].cells, cellsOf(8, 8, {0x18}));
    }
    // A cell list shorter than its grid: the cells it lacks are off; one longer: the cells
    // beyond the grid are in the list but not in the bitmap.
    struct Case {
        // Worked through for the third case, 3 x 3 with four cells on: row 0 gives bits 0 to 2, or
        // 0x07, and the fourth cell is row 1, column 0, which is bit 5, or 0x20. Together that is
        // 0x27, and the five missing cells leave the second byte at 0.
        uint16_t columns, rows;
        Cells cells;
        Cells bitmap;
    };
    const Case cases[] = {
        {4, 2, {1}, {0x08}},
        {4, 2, {0, 0, 1}, {0x02}},
        {3, 3, {1, 1, 1, 1}, {0x27, 0x00}},
        {2, 1, {1, 0, 1, 1}, {0x02}},
        {5, 2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.columns << " x " << c.rows << ", " << c.cells.size() << " cells");
        // The helper and the record differ for an empty cell list. The helper gives the two zero
        // bytes of a 5 x 2 grid with everything off, while the item stores an empty array, so that
        // case is compared with a zero grid here.
        EXPECT_EQ(bitmapOf(c.columns, c.rows, c.cells), c.cells.empty() ? bitmapOf(5, 2, Cells(10, 0)) : c.bitmap);
        EventConfigMotion::MotionItem item;
        item.GridSizeX = c.columns;
        item.GridSizeY = c.rows;
        item.cells = c.cells;
        const Bytes bytes = binaryOf(item);
        EXPECT_EQ(arrayAt(bytes, 2), c.bitmap);
        // The list is stored at the length it was given, neither filled up nor cut to the grid. In
        // the 2 x 1 case all four cells are kept here, although only the first two have a bit in
        // the bitmap.
        EXPECT_EQ(arrayAt(bytes, 9), c.cells);
    }
}

}  // namespace
}  // namespace Morv::testing
