// Shapes: type codes, text forms, stored forms and containment with its edge cases.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "Q7Foundation/Q7Shape.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace testing;

// Builds by hand the group that an integer point takes in an archive: version under key 1, type
// code under key 2, then x and y under 10 and 11. The key is the point's place in the enclosing
// group, so polygon tests start at 2, after the count under key 1.
HandItem pointItems(uint8_t key, uint8_t type, int32_t x, int32_t y) {
    return groupItem(key, {scalarItem<int8_t>(1, 1), scalarItem<int8_t>(2, static_cast<int8_t>(type)),
                           scalarItem<int32_t>(10, x), scalarItem<int32_t>(11, y)});
}

// The points are constructed in place from x and y, so they get the version and type code of a
// Q7Point. The order given is kept, and it matters: it sets the direction of the edges, on which
// the containment of edge points depends.
Q7Polygon polygonOf(std::initializer_list<std::pair<int32_t, int32_t>> vertices) {
    Q7Polygon polygon;
    for (const auto& [x, y] : vertices) polygon.Points.emplace_back(x, y);
    return polygon;
}

Q7PolygonF32 polygonF32Of(std::initializer_list<std::pair<float, float>> vertices) {
    Q7PolygonF32 polygon;
    for (const auto& [x, y] : vertices) polygon.Points.emplace_back(x, y);
    return polygon;
}

// Shared by the tests below, which rely on these corners: x and y both run from 0 to 10.
const Q7Rectangle square(Q7Point(0, 0), Q7Point(10, 10));

// The shapes are made with new and deleted through the base pointer, which is only defined if
// Q7Shape has a virtual destructor. The checks don't stop the test on failure, so the delete is
// still reached.
TEST(Q7Shape, EveryClassCarriesVersionOneAndItsTypeCode) {
    const std::pair<const Q7Shape*, int> shapes[] = {
        {new Q7Point, 0},      {new Q7Line, 1},      {new Q7Rectangle, 2},      {new Q7Polygon, 3},
        {new Q7PointF32, 4},   {new Q7LineF32, 5},   {new Q7RectangleF32, 6},   {new Q7PolygonF32, 7},
    };
    for (const auto& [shape, code] : shapes) {
        EXPECT_EQ(shape->Version, 1);
        EXPECT_EQ(shape->Type, code);
        // None of the eight classes offers a hash or a copy through these calls, so code that
        // holds a Q7Shape must expect 0 and a null pointer.
        EXPECT_EQ(shape->hash(), 0u);
        EXPECT_EQ(shape->clone(), nullptr);
        delete shape;
    }
    // Corners and ends are shapes with a header of their own: a float rectangle has code 6, its
    // corners have 4.
    const Q7RectangleF32 rectangle;
    EXPECT_EQ(rectangle.LeftTop.Type, 4);
    EXPECT_EQ(rectangle.BottomRight.Version, 1);
    EXPECT_EQ(Q7Line().End.Type, 0);
}

TEST(Q7Shape, TextForms) {
    EXPECT_EQ(Q7Point(3, -4).toString(), Q7String(u"(3, -4)"));
    EXPECT_EQ(Q7PointF32(1.5f, 2.0f).toString(), Q7String(u"(1.500, 2.000)"));
    // The float nearest to -0.0005 lies slightly beyond it, so three decimals round it away from
    // zero to -0.001. Large values are written out without an exponent.
    EXPECT_EQ(Q7PointF32(-0.0005f, 1e6f).toString(), Q7String(u"(-0.001, 1000000.000)"));
    EXPECT_TRUE(square.toString().isEmpty());
    EXPECT_TRUE(polygonOf({{1, 2}}).toString().isEmpty());
    EXPECT_TRUE(Q7LineF32().toString().isEmpty());
}

TEST(Q7Shape, ToPolygonAppendsTheFourCornersInOrder) {
    // The polygon starts with a point of its own, which must still be in front afterwards:
    // toPolygon adds to the list and does not clear it.
    Q7Polygon polygon = polygonOf({{-1, -1}});
    square.toPolygon(polygon);
    EXPECT_TRUE(polygon == polygonOf({{-1, -1}, {0, 0}, {0, 10}, {10, 10}, {10, 0}}));
    for (const Q7Point& corner : polygon.Points) {
        EXPECT_EQ(corner.Version, 1);
        EXPECT_EQ(corner.Type, 0);
    }
    Q7PolygonF32 floats;
    Q7RectangleF32(Q7PointF32(1, 2), Q7PointF32(3, 4)).toPolygon(floats);
    EXPECT_TRUE(floats == polygonF32Of({{1, 2}, {1, 4}, {3, 4}, {3, 2}}));
    EXPECT_EQ(floats.Points[1].Type, 4);
}

// ---- Containment ----

struct PointCase {
    // Whole numbers this small convert to float exactly, so one table serves the integer and the
    // float shapes.
    int32_t x, y;
    bool inside;
};

// The corners follow from a segment counting its end as on it, but not its start. (10, 0) starts
// the closing edge but ends the one from (10, 10), so it is out. (0, 0) starts the first edge and
// ends only the closing one, which the segment test does not accept, so the crossing count decides
// and it is in.
TEST(Q7Shape, RectangleContainmentFollowsTheEdgeRules) {
    // Edges that the on-segment test accepts exclude their points; the closing edge from (10, 0)
    // back to (0, 0) runs towards smaller x, so the crossing count decides there.
    const PointCase cases[] = {
        {5, 5, true},   {5, 10, false}, {0, 5, false},  {10, 5, false}, {10, 0, false}, {5, 0, true},
        {0, 0, true},   {10, 10, false}, {0, 10, false}, {-1, 5, false}, {11, 5, false}, {5, 11, false},
        {5, -1, false}, {9, 9, true},   {1, 1, true},
    };
    // The rectangle must answer as the polygon of its corners does. Another corner order in
    // toPolygon would turn the edges round and change which edge points are inside.
    Q7Polygon corners;
    square.toPolygon(corners);
    for (const auto& c : cases) {
        EXPECT_EQ(square.contains(Q7Point(c.x, c.y)), c.inside) << c.x << ", " << c.y;
        EXPECT_EQ(corners.contains(Q7Point(c.x, c.y)), c.inside) << c.x << ", " << c.y;
        const Q7RectangleF32 floats(Q7PointF32(0, 0), Q7PointF32(10, 10));
        EXPECT_EQ(floats.contains(Q7PointF32(static_cast<float>(c.x), static_cast<float>(c.y))), c.inside)
            << c.x << ", " << c.y;
    }
}

TEST(Q7Shape, RectangleContainsLinesAndRectanglesButNoPolygon) {
    EXPECT_TRUE(square.contains(Q7Line(Q7Point(2, 2), Q7Point(8, 8))));
    EXPECT_FALSE(square.contains(Q7Line(Q7Point(2, 2), Q7Point(8, 18))));
    EXPECT_TRUE(square.contains(Q7Rectangle(Q7Point(2, 2), Q7Point(8, 8))));
    EXPECT_FALSE(square.contains(Q7Rectangle(Q7Point(2, 2), Q7Point(12, 8))));
    // The point (5, 5) is well inside, so the refusal is due to the polygon type. A polygon does
    // accept another polygon, as PolygonEdgeCases shows.
    EXPECT_FALSE(square.contains(polygonOf({{5, 5}})));
    EXPECT_FALSE(square.contains(Q7Polygon()));
    // Integer and float shapes do not mix, even where the coordinates would fit.
    EXPECT_FALSE(square.contains(Q7PointF32(5, 5)));
    const Q7RectangleF32 floats(Q7PointF32(0, 0), Q7PointF32(10, 10));
    EXPECT_TRUE(floats.contains(Q7LineF32(Q7PointF32(2, 2), Q7PointF32(8, 8))));
    EXPECT_TRUE(floats.contains(Q7RectangleF32(Q7PointF32(2, 2), Q7PointF32(8, 8))));
    EXPECT_FALSE(floats.contains(polygonF32Of({{5, 5}})));
    EXPECT_FALSE(floats.contains(Q7Point(5, 5)));
}

TEST(Q7Shape, FloatLineContainsPointsOnItsSegmentInOneDirectionOnly) {
    const Q7LineF32 line(Q7PointF32(0, 0), Q7PointF32(10, 0));
    EXPECT_TRUE(line.contains(Q7PointF32(5, 0)));
    EXPECT_TRUE(line.contains(Q7PointF32(10, 0)));
    EXPECT_FALSE(line.contains(Q7PointF32(0, 0)));
    EXPECT_FALSE(line.contains(Q7PointF32(5, 0.001f)));
    EXPECT_FALSE(line.contains(Q7PointF32(11, 0)));
    // The same segment with its ends exchanged: running towards smaller x, it accepts neither its
    // middle nor its end.
    const Q7LineF32 backwards(Q7PointF32(10, 0), Q7PointF32(0, 0));
    EXPECT_FALSE(backwards.contains(Q7PointF32(5, 0)));
    EXPECT_FALSE(backwards.contains(Q7PointF32(0, 0)));
    // The point is halfway along a segment of length 5, and the direction from the start is (0.6,
    // 0.8) to both the point and the end.
    EXPECT_TRUE(Q7LineF32(Q7PointF32(0, 0), Q7PointF32(3, 4)).contains(Q7PointF32(1.5f, 2)));
    EXPECT_TRUE(line.contains(Q7LineF32(Q7PointF32(2, 0), Q7PointF32(10, 0))));
    // This is the line itself, yet it is refused, because its start is the one end that does not
    // count as on the segment.
    EXPECT_FALSE(line.contains(Q7LineF32(Q7PointF32(0, 0), Q7PointF32(10, 0))));
    EXPECT_FALSE(line.contains(Q7Point(5, 0)));
    // A segment whose ends coincide contains nothing, not even its own point.
    const Q7LineF32 dot(Q7PointF32(1, 1), Q7PointF32(1, 1));
    EXPECT_FALSE(dot.contains(Q7PointF32(1, 1)));
    EXPECT_FALSE(Q7PointF32(1, 1).contains(Q7PointF32(1, 1)));
    EXPECT_FALSE(Q7Point(1, 1).contains(Q7Point(1, 1)));
}

TEST(Q7Shape, OnSegmentTestsTakeTheToleranceAndFailOnNaN) {
    // A power of two is exact in a float, so plain equality is right here. The value is far below
    // the step between floats near 1, which is 2 to the power -23.
    EXPECT_EQ(segmentTolerance, std::ldexp(1.0f, -52));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons such as less and greater are false for NaN, so a test that only rejects
    // differences above the tolerance would let NaN through.
    EXPECT_FALSE(isPointOnSegmentF32(Q7PointF32(nan, 0), Q7PointF32(0, 0), Q7PointF32(10, 0), segmentTolerance));
    EXPECT_FALSE(isPointOnSegmentF32(Q7PointF32(5, 0), Q7PointF32(0, 0), Q7PointF32(nan, 0), segmentTolerance));
    // Off the line by far less than a unit: the directions differ by more than the tolerance.
    EXPECT_FALSE(isPointOnSegmentF32(Q7PointF32(5, 0.25f), Q7PointF32(0, 0), Q7PointF32(10, 1), segmentTolerance));
    // The slope is 0.05 to the point and 0.1 along the segment. That gap of about 0.05 passes a
    // tolerance of 0.1.
    EXPECT_TRUE(isPointOnSegmentF32(Q7PointF32(5, 0.25f), Q7PointF32(0, 0), Q7PointF32(10, 1), 0.1f));
    EXPECT_TRUE(isPointOnSegment(Q7Point(2, 4), Q7Point(1, 2), Q7Point(3, 6), segmentTolerance));
    // Falling y is no obstacle as long as x grows. The next line turns the rising segment round,
    // so that x shrinks, and the same point is refused.
    EXPECT_TRUE(isPointOnSegment(Q7Point(2, 4), Q7Point(1, 6), Q7Point(3, 2), segmentTolerance));
    EXPECT_FALSE(isPointOnSegment(Q7Point(2, 4), Q7Point(3, 6), Q7Point(1, 2), segmentTolerance));
    EXPECT_FALSE(isPointOnSegment(Q7Point(1, 2), Q7Point(1, 2), Q7Point(3, 6), segmentTolerance));
}

TEST(Q7Shape, PolygonEdgeCases) {
    // Without vertices, or with one, nothing is inside; an empty polygon lies in any polygon.
    EXPECT_FALSE(Q7Polygon().contains(Q7Point(0, 0)));
    EXPECT_FALSE(polygonOf({{1, 1}}).contains(Q7Point(1, 1)));
    EXPECT_FALSE(polygonOf({{1, 1}}).contains(Q7Point(0, 0)));
    // An empty polygon has no vertex that could lie outside.
    EXPECT_TRUE(polygonOf({{1, 1}}).contains(Q7Polygon()));
    EXPECT_TRUE(Q7Polygon().contains(Q7Polygon()));
    // Collinear vertices enclose nothing.
    const Q7Polygon flat = polygonOf({{0, 0}, {10, 0}, {5, 0}});
    // Two points between the ends, one beside the line and one on its extension past x = 10.
    for (const Q7Point& p : {Q7Point(5, 0), Q7Point(3, 0), Q7Point(5, 1), Q7Point(12, 0)})
        EXPECT_FALSE(flat.contains(p)) << p.x << ", " << p.y;
    // A bow tie: the even-odd rule counts the two lobes inside and the gap between them out.
    const Q7Polygon bowTie = polygonOf({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    // Going right from (2, 5), the ray meets both diagonals at x = 5 and the side at x = 10: three
    // crossings, odd, so inside. From (5, 2) it meets one diagonal at x = 8 and the side at x =
    // 10: two, even, so outside.
    EXPECT_TRUE(bowTie.contains(Q7Point(2, 5)));
    EXPECT_TRUE(bowTie.contains(Q7Point(8, 5)));
    EXPECT_FALSE(bowTie.contains(Q7Point(5, 2)));
    EXPECT_FALSE(bowTie.contains(Q7Point(5, 8)));
    // A concave polygon: its notch is outside.
    const Q7Polygon notched = polygonOf({{0, 0}, {0, 10}, {5, 5}, {10, 10}, {10, 0}});
    EXPECT_TRUE(notched.contains(Q7Point(5, 2)));
    EXPECT_FALSE(notched.contains(Q7Point(5, 8)));
    EXPECT_TRUE(notched.contains(Q7Line(Q7Point(1, 1), Q7Point(9, 1))));
    EXPECT_FALSE(notched.contains(Q7Line(Q7Point(1, 1), Q7Point(5, 8))));
    EXPECT_TRUE(notched.contains(Q7Rectangle(Q7Point(1, 1), Q7Point(9, 3))));
    // The corners (1, 9) and (9, 9) lie exactly on the two edges of the notch, which run towards
    // larger x and so exclude their points.
    EXPECT_FALSE(notched.contains(Q7Rectangle(Q7Point(1, 1), Q7Point(9, 9))));
    EXPECT_TRUE(notched.contains(polygonOf({{2, 1}, {8, 1}, {5, 3}})));
    EXPECT_FALSE(notched.contains(polygonOf({{2, 1}, {8, 1}, {5, 9}})));
    // Float polygons; a NaN point is never inside.
    const Q7PolygonF32 triangle = polygonF32Of({{0, 0}, {0, 4}, {4, 0}});
    // The slanted side is x + y = 4: the sum is 2 for this point and 6 for the next.
    EXPECT_TRUE(triangle.contains(Q7PointF32(1, 1)));
    EXPECT_FALSE(triangle.contains(Q7PointF32(3, 3)));
    EXPECT_FALSE(triangle.contains(Q7PointF32(std::numeric_limits<float>::quiet_NaN(), 1)));
    EXPECT_TRUE(triangle.contains(Q7LineF32(Q7PointF32(0.5f, 0.5f), Q7PointF32(1, 2))));
    EXPECT_TRUE(triangle.contains(Q7RectangleF32(Q7PointF32(0.5f, 0.5f), Q7PointF32(1, 1))));
    EXPECT_TRUE(triangle.contains(polygonF32Of({{0.5f, 0.5f}})));
    EXPECT_FALSE(triangle.contains(Q7Point(1, 1)));
}

TEST(Q7Shape, FarApartIntegerCoordinatesWrapWithoutFaulting) {
    // The crossing's product and quotient leave 32 bits here (INT32_MIN / -1 among them);
    // the answer is outside what the test supports, but computing it must not fault.
    const Q7Polygon far = polygonOf({{0, 0}, {5, 5}, {INT_MIN, -1}});
    (void)far.contains(Q7Point(0, -1));
    // The difference between INT_MAX and INT_MIN is 4294967295, which does not fit a signed 32-bit
    // integer.
    const Q7Polygon huge = polygonOf({{INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}});
    (void)huge.contains(Q7Point(1, 1));
    (void)huge.contains(Q7Point(INT_MAX, INT_MAX));
    // The answers are discarded on purpose. Getting here is the result, since a fault would end
    // the whole test program.
    SUCCEED();
}

TEST(Q7Shape, AStoredTypeCodeThatDoesNotNameTheClassIsNotContained) {
    Q7Point point(5, 5);
    // Reading takes the stored code as it is, even one that belongs to another class. Containment
    // goes by that code, so a point that claims 3, a polygon's code, must be refused and not be
    // treated as a polygon.
    readArchive(handArchive({scalarItem<int8_t>(2, 3)}), [&](Q7Archive& a) { point.unarchive(a); });
    EXPECT_EQ(point.Type, 3);
    EXPECT_FALSE(square.contains(point));
    EXPECT_FALSE(polygonOf({{0, 0}, {0, 10}, {10, 10}, {10, 0}}).contains(point));
}

// ---- Stored forms ----

TEST(Q7Shape, PointAndLineFormsByteForByte) {
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { Q7Point(3, -4).archive(a); }),
              handArchive({scalarItem<int8_t>(1, 1), scalarItem<int8_t>(2, 0), scalarItem<int32_t>(10, 3),
                           scalarItem<int32_t>(11, -4)}));
    // The stream form has no keys: one byte each for version and type, then the coordinates in
    // four bytes, lowest first. So -4 is FC FF FF FF, and 1.5f, which is 3FC00000, ends in C0 3F.
    EXPECT_EQ(streamBytes(Q7Point(3, -4)), (Bytes{1, 0, 3, 0, 0, 0, 0xFC, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(streamBytes(Q7PointF32(1.5f, -2)), (Bytes{1, 4, 0, 0, 0xC0, 0x3F, 0, 0, 0, 0xC0}));

    // The line's keys 10 and 11 hold its ends, and inside those groups 10 and 11 are x and y. The
    // numbers do not clash because a group has keys of its own.
    const HandItem start = groupItem(10, {scalarItem<int8_t>(1, 1), scalarItem<int8_t>(2, 4),
                                          scalarItem<float>(10, 1.5f), scalarItem<float>(11, 2.0f)});
    const HandItem end = groupItem(11, {scalarItem<int8_t>(1, 1), scalarItem<int8_t>(2, 4),
                                        scalarItem<float>(10, -1.0f), scalarItem<float>(11, 0.0f)});
    const Q7LineF32 line(Q7PointF32(1.5f, 2), Q7PointF32(-1, 0));
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { line.archive(a); }),
              handArchive({scalarItem<int8_t>(1, 1), scalarItem<int8_t>(2, 5), start, end}));
    // A line streams as its own two header bytes followed by the complete streams of both points,
    // headers included: 2 + 10 + 10 = 22 bytes.
    Bytes stream{1, 5};
    for (const Bytes& part : {streamBytes(line.Start), streamBytes(line.End)}) stream.insert(stream.end(), part.begin(), part.end());
    EXPECT_EQ(streamBytes(line), stream);
}

TEST(Q7Shape, PolygonFormsByteForByte) {
    const Q7Polygon polygon = polygonOf({{1, 2}, {-3, 4}});
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { polygon.archive(a); }),
              handArchive({scalarItem<int8_t>(1, 1), scalarItem<int8_t>(2, 3),
                           groupItem(10, {scalarItem<uint32_t>(1, 2), pointItems(2, 0, 1, 2), pointItems(3, 0, -3, 4)})}));
    // Two header bytes, a four-byte count and ten bytes per point make 26.
    EXPECT_EQ(streamBytes(polygon), (Bytes{1, 3, 2, 0, 0, 0, 1, 0, 1, 0, 0, 0, 2, 0, 0, 0,
                                           1, 0, 0xFD, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0}));
    // An empty polygon writes no key 10.
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { Q7Polygon().archive(a); }),
              handArchive({scalarItem<int8_t>(1, 1), scalarItem<int8_t>(2, 3)}));
}

TEST(Q7Shape, EveryShapeReadsBackFromEveryForm) {
    expectRoundTrips(Q7Point(INT_MIN, INT_MAX));
    // The XML form keeps six decimals.
    expectRoundTrips(Q7PointF32(-1.25f, 1e6f));
    expectRoundTrips(Q7Line(Q7Point(1, 2), Q7Point(3, 4)));
    expectRoundTrips(Q7LineF32(Q7PointF32(1, 2), Q7PointF32(3, 4)));
    expectRoundTrips(square);
    expectRoundTrips(Q7RectangleF32(Q7PointF32(0.5f, 1), Q7PointF32(2, 3)));
    expectRoundTrips(polygonOf({{1, 2}, {3, 4}, {5, 6}}));
    expectRoundTrips(polygonF32Of({{1.5f, 2}, {3, 4.25f}}));
    expectRoundTrips(Q7Polygon());
}

TEST(Q7Shape, ThreeHundredPointsGoIntoSubGroupsAndReadBack) {
    Q7Polygon polygon;
    // No two points are equal, so a lost, repeated or misplaced one shows in the comparison after
    // the round trip.
    for (int32_t i = 0; i < 300; ++i) polygon.Points.emplace_back(i, -i);
    const Bytes bytes = archiveBytes([&](Q7Archive& a) { polygon.archive(a); });
    readArchive(bytes, [](Q7Archive& a) {
        // Keys are looked up in the group entered last, so the count and the items 2 to 4 must be
        // checked before going on into group 3.
        a.pathInto(10);
        uint32_t count = 0;
        EXPECT_TRUE(a.read<uint32_t>(1, count));
        EXPECT_EQ(count, 300u);
        // Preset to a value that the check below would refuse, so a call that leaves it unset
        // cannot pass.
        uint8_t type = 99;
        EXPECT_TRUE(a.itemInfo(2, &type));
        EXPECT_EQ(type, Q7Archive::Type::PATH);
        EXPECT_TRUE(a.itemInfo(3));
        EXPECT_FALSE(a.itemInfo(4));
        a.pathInto(3);
        // The second sub-group ends at key 45, which leaves 255 of the 300 points for the first:
        // as many as a one-byte key can number from 1.
        EXPECT_TRUE(a.itemInfo(45));
        EXPECT_FALSE(a.itemInfo(46));
    });
    expectRoundTrips(polygon);
}

TEST(Q7Shape, ReadingAPolygonReplacesItsPoints) {
    const Q7Polygon stored = polygonOf({{7, 8}});
    Q7Polygon polygon = polygonOf({{1, 1}, {2, 2}});
    // The target holds more points than the stored polygon, so leftovers would show. Unlike
    // toPolygon, reading must not append.
    roundTripBinary(stored, polygon);
    EXPECT_TRUE(polygon == stored);
    polygon = polygonOf({{1, 1}, {2, 2}});
    // With an empty polygon there are no points to read, so the old ones must go even when nothing
    // takes their place.
    roundTripXml(Q7Polygon(), polygon);
    EXPECT_TRUE(polygon.Points.empty());
    polygon = polygonOf({{1, 1}, {2, 2}});
    readStream(streamBytes(stored), polygon);
    EXPECT_TRUE(polygon == stored);
}

TEST(Q7Shape, HostilePointCountsAreRefusedBeforeAllocating) {
    // 10 million points declared in 12 bytes of stream.
    Q7Polygon polygon;
    // The count bytes 80 96 98 00 are 10000000, lowest first. At ten bytes a point that needs 100
    // million bytes, and six are left.
    EXPECT_THROW(readStream(Bytes{1, 3, 0x80, 0x96, 0x98, 0x00, 1, 0, 0, 0, 0, 0}, polygon), Q7RangeException);
    // Two points declared, one there.
    EXPECT_THROW(readStream(Bytes{1, 3, 2, 0, 0, 0, 1, 0, 1, 0, 0, 0, 2, 0, 0, 0}, polygon), Q7RangeException);
    // In an archive: a count beyond the archive, and one that fits its bytes but not as groups.
    for (const uint32_t count : {10000000u, 60u}) {
        const Bytes bytes = handArchive({groupItem(10, {scalarItem<uint32_t>(1, count), pointItems(2, 0, 1, 2)})});
        // The archive reports its own Corrupt failure where the stream throws Q7RangeException.
        // The message is compared too, so rewording it breaks this test.
        expectFailure([&] { readArchive(bytes, [&](Q7Archive& a) { polygon.unarchive(a); }); }, Q7Archive::Corrupt,
                      u"Q7Archive::findItem(), the archive may be corrupt");
    }
}

}  // namespace
}  // namespace Morv
