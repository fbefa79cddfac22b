/*
 * Stores points, lines, polygons and rectangles in archives and streams and decides whether one
 * shape contains another. Saving and loading go through the shared base part first, then the
 * shape's own part, so writer and reader must keep the same order. Containment first settles what
 * the other shape is, by its type code and a cast, then reduces the question to single points.
 * Lines ask the on-segment test, while polygons and rectangles run an even-odd crossing count that
 * also uses that test to shut out edge points. One set of templates serves both coordinate types,
 * with overloaded helpers supplying the integer or float arithmetic.
 */
#include "Q7Foundation/Q7Shape.h"

#include <cmath>

namespace Morv {

// ---- Base ----

Q7Shape::~Q7Shape() = default;

void Q7Shape::archive(Q7Archive& archive) const { record::archiveFields(archive, *this, fields); }

// Type is among these fields, so loading replaces the code the constructor set with the stored
// one.
void Q7Shape::unarchive(Q7Archive& archive) { record::unarchiveFields(archive, *this, fields); }

void Q7Shape::write(Q7Stream& stream) const { record::writeFields(stream, *this, fields); }

void Q7Shape::read(Q7Stream& stream) { record::readFields(stream, *this, fields); }

namespace {

// The other shape as the class its type code names. A shape read from an archive takes the
// stored code, which need not name its class; such a shape is answered as not contained
// rather than taken as a class it is not.
template <typename S>
const S* shapeAs(const Q7Shape& other) {
    return other.Type == S::code ? dynamic_cast<const S*>(&other) : nullptr;
}

// The squares and their sum are of type float; only the root is taken in double.
float lengthOf(float dx, float dy) {
    return static_cast<float>(std::sqrt(static_cast<double>(dy * dy + dx * dx)));
}

// The x where the edge from a to b crosses the height y, as the integer test computes it in
// 32-bit arithmetic. The products of far-apart coordinates wrap as 32-bit machine arithmetic
// does, without the undefined behaviour of a signed overflow or the trap of INT32_MIN / -1.
int32_t crossingX(const Q7Point& a, const Q7Point& b, int32_t y) {
    const auto wrap = [](uint32_t v) { return static_cast<int32_t>(v); };
    const int32_t dx = wrap(static_cast<uint32_t>(b.x) - static_cast<uint32_t>(a.x));
    const int32_t dy = wrap(static_cast<uint32_t>(y) - static_cast<uint32_t>(a.y));
    const int32_t height = wrap(static_cast<uint32_t>(b.y) - static_cast<uint32_t>(a.y));
    // For example, 65536 times 65536 is 2^32, which wraps to 0 here.
    const int32_t product = wrap(static_cast<uint32_t>(dx) * static_cast<uint32_t>(dy));
    // The caller only asks about edges whose ends differ in y, so height is not 0. Division drops
    // the fraction: from (0,0) to (10,4) at y = 1 the quotient is 10 / 4 = 2, not 2.5.
    const int32_t quotient = height == -1 ? wrap(0u - static_cast<uint32_t>(product)) : product / height;
    return wrap(static_cast<uint32_t>(quotient) + static_cast<uint32_t>(a.x));
}

// Keeps the fraction, unlike the integer form. It too needs ends of different height, or it would
// divide by zero.
float crossingX(const Q7PointF32& a, const Q7PointF32& b, float y) {
    return (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x;
}

// These two overloads share one name so that the templates below get the test for their own
// coordinate type.
bool onSegment(const Q7Point& p, const Q7Point& a, const Q7Point& b) {
    return isPointOnSegment(p, a, b, segmentTolerance);
}

bool onSegment(const Q7PointF32& p, const Q7PointF32& a, const Q7PointF32& b) {
    return isPointOnSegmentF32(p, a, b, segmentTolerance);
}

}  // namespace

bool isPointOnSegmentF32(const Q7PointF32& p, const Q7PointF32& a, const Q7PointF32& b, float tolerance) {
    // Written so that every comparison with a NaN fails.
    if (!(a.x <= p.x && p.x <= b.x)) return false;
    if (!((a.y <= p.y && p.y <= b.y) || (a.y >= p.y && p.y >= b.y))) return false;
    const float dxB = b.x - a.x;
    const float dyB = b.y - a.y;
    const float lenB = lengthOf(dxB, dyB);
    const float dxP = p.x - a.x;
    const float dyP = p.y - a.y;
    const float lenP = lengthOf(dxP, dyP);
    // Compares the unit directions from A to P and from A to B. With A (0,0), B (6,8) and P (3,4)
    // both are (0.6, 0.8), so P is on the segment. When P equals A, or A equals B, a length is 0
    // and 0 / 0 gives NaN, which fails the comparison. Floats from 0.5 up differ by at least
    // 2^-24, so with a tolerance of 2^-52 a component of that size must match exactly.
    return std::fabs(dxP / lenP - dxB / lenB) <= tolerance && std::fabs(dyP / lenP - dyB / lenB) <= tolerance;
}

bool isPointOnSegment(const Q7Point& p, const Q7Point& a, const Q7Point& b, float tolerance) {
    const auto f = [](const Q7Point& q) {
        return Q7PointF32(static_cast<float>(q.x), static_cast<float>(q.y));
    };
    // Above 2^24 a float cannot hold every integer: 16777217 is tested as 16777216.
    return isPointOnSegmentF32(f(p), f(a), f(b), tolerance);
}

// ---- Points ----

template <typename T>
Q7BasicPoint<T>::~Q7BasicPoint() = default;

template <typename T>
void Q7BasicPoint<T>::archive(Q7Archive& archive) const {
    Q7Shape::archive(archive);
    // Numbered from 10, clear of the base's items 1 and 2.
    record::archiveFields(archive, *this, fields);
}

template <typename T>
void Q7BasicPoint<T>::unarchive(Q7Archive& archive) {
    Q7Shape::unarchive(archive);
    record::unarchiveFields(archive, *this, fields);
}

template <typename T>
void Q7BasicPoint<T>::write(Q7Stream& stream) const {
    // The base part gives the two bytes and x and y the eight that pointStreamSize counts; a new
    // stored field here means changing that constant too.
    Q7Shape::write(stream);
    record::writeFields(stream, *this, fields);
}

template <typename T>
void Q7BasicPoint<T>::read(Q7Stream& stream) {
    Q7Shape::read(stream);
    record::readFields(stream, *this, fields);
}

template <typename T>
Q7String Q7BasicPoint<T>::toString() const {
    if constexpr (std::is_same_v<T, float>)
        return withFormat(u"(%.3f, %.3f)", static_cast<double>(x), static_cast<double>(y));
    else
        return withFormat(u"(%d, %d)", x, y);
}

template <typename T>
bool Q7BasicPoint<T>::contains(const Q7Shape&) const {
    return false;
}

// ---- Lines ----

template <typename T>
Q7BasicLine<T>::~Q7BasicLine() = default;

template <typename T>
void Q7BasicLine<T>::archive(Q7Archive& archive) const {
    Q7Shape::archive(archive);
    record::archiveFields(archive, *this, fields);
}

template <typename T>
void Q7BasicLine<T>::unarchive(Q7Archive& archive) {
    Q7Shape::unarchive(archive);
    record::unarchiveFields(archive, *this, fields);
}

template <typename T>
void Q7BasicLine<T>::write(Q7Stream& stream) const {
    Q7Shape::write(stream);
    record::writeFields(stream, *this, fields);
}

template <typename T>
void Q7BasicLine<T>::read(Q7Stream& stream) {
    Q7Shape::read(stream);
    record::readFields(stream, *this, fields);
}

template <typename T>
bool Q7BasicLine<T>::contains(const Q7Shape& other) const {
    // Start itself does not count as on the segment, so a line that begins at this line's Start is
    // not contained, not even an equal one.
    if (const Point* point = shapeAs<Point>(other)) return onSegment(*point, Start, End);
    if (const Q7BasicLine* line = shapeAs<Q7BasicLine>(other))
        return onSegment(line->Start, Start, End) && onSegment(line->End, Start, End);
    return false;
}

// ---- Polygons ----

template <typename T>
Q7BasicPolygon<T>::~Q7BasicPolygon() = default;

template <typename T>
void Q7BasicPolygon<T>::archive(Q7Archive& archive) const {
    Q7Shape::archive(archive);
    // An empty polygon stores no item 10 at all; unarchive takes a missing item as no vertices.
    if (!Points.empty())
        archive.writeObjects(10, Points.data(), static_cast<uint32_t>(Points.size()), u"Point");
}

template <typename T>
void Q7BasicPolygon<T>::unarchive(Q7Archive& archive) {
    Q7Shape::unarchive(archive);
    // Cleared before the early returns, so that old vertices do not survive loading an empty
    // polygon.
    Points.clear();
    if (!archive.itemInfo(10)) return;
    // Checked before the points are made for it, so a hostile count is refused up front.
    if (record::readListCount(archive, 10, u"Point") == 0) return;
    archive.readVector(10, Points);
}

template <typename T>
void Q7BasicPolygon<T>::write(Q7Stream& stream) const {
    Q7Shape::write(stream);
    // Unlike the archive form, the count is written even when it is 0, because the reader always
    // expects it. Each point then writes its own two header bytes as well as its coordinates.
    stream.writeInt32(static_cast<int32_t>(Points.size()));
    for (const Point& point : Points) point.write(stream);
}

// Each point's stream form: its two bytes and two 4-byte coordinates.
constexpr uint32_t pointStreamSize = 10;

template <typename T>
void Q7BasicPolygon<T>::read(Q7Stream& stream) {
    Q7Shape::read(stream);
    Points.clear();
    const uint32_t n = record::readStreamCount(stream, pointStreamSize, u"Q7Stream::readObjects");
    if (n == 0) return;
    Points.resize(n);
    for (Point& point : Points) point.read(stream);
}

template <typename T>
bool Q7BasicPolygon<T>::containsPoint(const std::vector<Point>& vertices, const Point& point) {
    const size_t n = vertices.size();
    if (n == 0) return false;
    bool inside = false;
    // j trails i by one and starts at the last vertex, so the first round counts crossings of the
    // closing edge.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& vi = vertices[i];
        const Point& vj = vertices[j];
        // Being on an edge settles the answer at once, whatever the crossings so far. This check
        // looks from i to i + 1 and leaves the closing edge to the check after the loop.
        if (i < n - 1 && onSegment(point, vi, vertices[i + 1])) return false;
        // The lower end counts and the upper does not, so a vertex at the point's height is not
        // counted twice where the outline passes through it. A level edge meets neither condition,
        // which keeps crossingX from dividing by zero.
        if ((vi.y <= point.y && point.y < vj.y) || (vj.y <= point.y && point.y < vi.y)) {
            if (point.x < crossingX(vi, vj, point.y)) inside = !inside;
        }
    }
    if (onSegment(point, vertices[n - 1], vertices[0])) return false;
    return inside;
}

template <typename T>
bool Q7BasicPolygon<T>::contains(const Q7Shape& other) const {
    const auto inside = [this](const Point& point) { return containsPoint(Points, point); };
    if (const Point* point = shapeAs<Point>(other)) return inside(*point);
    if (const auto* line = shapeAs<Q7BasicLine<T>>(other)) return inside(line->Start) && inside(line->End);
    if (const auto* rectangle = shapeAs<Q7BasicRectangle<T>>(other)) {
        const Point& lt = rectangle->LeftTop;
        const Point& br = rectangle->BottomRight;
        // The two corners the rectangle does not store are built from the coordinates of the two
        // it does.
        return inside(lt) && inside(Point(br.x, lt.y)) && inside(br) && inside(Point(lt.x, br.y));
    }
    if (const auto* polygon = shapeAs<Q7BasicPolygon>(other)) {
        // Only vertices are tested, not the edges between them. A polygon without vertices passes,
        // as there is none to fail.
        for (const Point& vertex : polygon->Points)
            if (!inside(vertex)) return false;
        return true;
    }
    return false;
}

// ---- Rectangles ----

template <typename T>
Q7BasicRectangle<T>::~Q7BasicRectangle() = default;

template <typename T>
void Q7BasicRectangle<T>::archive(Q7Archive& archive) const {
    Q7Shape::archive(archive);
    record::archiveFields(archive, *this, fields);
}

template <typename T>
void Q7BasicRectangle<T>::unarchive(Q7Archive& archive) {
    Q7Shape::unarchive(archive);
    record::unarchiveFields(archive, *this, fields);
}

template <typename T>
void Q7BasicRectangle<T>::write(Q7Stream& stream) const {
    Q7Shape::write(stream);
    record::writeFields(stream, *this, fields);
}

template <typename T>
void Q7BasicRectangle<T>::read(Q7Stream& stream) {
    Q7Shape::read(stream);
    record::readFields(stream, *this, fields);
}

template <typename T>
void Q7BasicRectangle<T>::toPolygon(Q7BasicPolygon<T>& polygon) const {
    // The corners go round the outline; another order could make the edges cross and change what
    // counts as inside. Nothing is cleared first, so callers wanting just the rectangle pass an
    // empty polygon.
    polygon.Points.push_back(LeftTop);
    polygon.Points.push_back(Point(LeftTop.x, BottomRight.y));
    polygon.Points.push_back(BottomRight);
    polygon.Points.push_back(Point(BottomRight.x, LeftTop.y));
}

template <typename T>
bool Q7BasicRectangle<T>::contains(const Q7Shape& other) const {
    Q7BasicPolygon<T> corners;
    toPolygon(corners);
    // For corners (0,0) and (4,4) the outline is (0,0), (0,4), (4,4), (4,0). The point (2,2) lies
    // left of the crossing at x = 4 but not of the one at x = 0, so inside flips once and the
    // answer is true.
    const auto inside = [&corners](const Point& point) { return corners.containsPoint(corners.Points, point); };
    if (const Point* point = shapeAs<Point>(other)) return inside(*point);
    if (const auto* line = shapeAs<Q7BasicLine<T>>(other)) return inside(line->Start) && inside(line->End);
    if (const auto* rectangle = shapeAs<Q7BasicRectangle>(other)) {
        Q7BasicPolygon<T> otherCorners;
        rectangle->toPolygon(otherCorners);
        for (const Point& corner : otherCorners.Points)
            if (!inside(corner)) return false;
        return true;
    }
    return false;
}

// The member bodies above are visible only here, so each coordinate type needs its instantiations
// in this list, matching the extern declarations in the header; a further type without them would
// not link.
template class Q7BasicPoint<int32_t>;
template class Q7BasicPoint<float>;
template class Q7BasicLine<int32_t>;
template class Q7BasicLine<float>;
template class Q7BasicPolygon<int32_t>;
template class Q7BasicPolygon<float>;
template class Q7BasicRectangle<int32_t>;
template class Q7BasicRectangle<float>;

}  // namespace Morv
