// The shape family: points, lines, rectangles and polygons in an integer and a single-precision
// form. A shape knows its kind by a type code held in the object, stores itself in archives
// and streams, and answers whether it contains another shape.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7Record.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7Shape : public Q7Object {
public:
    enum Code : uint8_t {
        PointCode = 0,
        LineCode = 1,
        RectangleCode = 2,
        PolygonCode = 3,
        PointF32Code = 4,
        LineF32Code = 5,
        RectangleF32Code = 6,
        PolygonF32Code = 7,
    };

    explicit Q7Shape(uint8_t type) : Type(type) {}
    Q7Shape(const Q7Shape& other) = default;
    Q7Shape& operator=(const Q7Shape& other) = default;
    ~Q7Shape() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    // Slot 15: whether the other shape lies inside this one.
    virtual bool contains(const Q7Shape& other) const = 0;

    uint8_t Version = 1;
    uint8_t Type;

    static constexpr auto fields = std::tuple{
        record::field<int8_t>(&Q7Shape::Version, 1, u"Version"),
        record::field<int8_t>(&Q7Shape::Type, 2, u"Type"),
    };

protected:
    bool sameShape(const Q7Shape& other) const { return record::equalFields(*this, other, fields); }
};

// The integer family has type codes 0 to 3, the float family 4 to 7.
template <typename T>
constexpr uint8_t shapeFamily = std::is_same_v<T, float> ? 4 : 0;

template <typename T>
class Q7BasicPoint : public Q7Shape {
public:
    static constexpr uint8_t code = shapeFamily<T> + PointCode;

    Q7BasicPoint() : Q7Shape(code) {}
    Q7BasicPoint(T px, T py) : Q7Shape(code), x(px), y(py) {}
    Q7BasicPoint(const Q7BasicPoint& other) = default;
    Q7BasicPoint& operator=(const Q7BasicPoint& other) = default;
    ~Q7BasicPoint() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    // "(3, -4)"; the float form with three decimals, "(1.500, 2.000)".
    Q7String toString() const override;
    // A point contains nothing.
    bool contains(const Q7Shape& other) const override;

    bool operator==(const Q7BasicPoint& other) const {
        return sameShape(other) && record::equalFields(*this, other, fields);
    }

    T x = 0;
    T y = 0;

    static constexpr auto fields = std::tuple{
        record::field(&Q7BasicPoint::x, 10, u"x"),
        record::field(&Q7BasicPoint::y, 11, u"y"),
    };
};

using Q7Point = Q7BasicPoint<int32_t>;
using Q7PointF32 = Q7BasicPoint<float>;

template <typename T>
class Q7BasicLine : public Q7Shape {
public:
    using Point = Q7BasicPoint<T>;
    static constexpr uint8_t code = shapeFamily<T> + LineCode;

    Q7BasicLine() : Q7Shape(code) {}
    Q7BasicLine(const Point& start, const Point& end) : Q7Shape(code), Start(start), End(end) {}
    Q7BasicLine(const Q7BasicLine& other) = default;
    Q7BasicLine& operator=(const Q7BasicLine& other) = default;
    ~Q7BasicLine() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    // A point on the segment from Start to End, or a line whose both ends are.
    bool contains(const Q7Shape& other) const override;

    bool operator==(const Q7BasicLine& other) const {
        return sameShape(other) && record::equalFields(*this, other, fields);
    }

    Point Start;
    Point End;

    static constexpr auto fields = std::tuple{
        record::field(&Q7BasicLine::Start, 10, u"Start"),
        record::field(&Q7BasicLine::End, 11, u"End"),
    };
};

using Q7Line = Q7BasicLine<int32_t>;
using Q7LineF32 = Q7BasicLine<float>;

template <typename T>
class Q7BasicPolygon : public Q7Shape {
public:
    using Point = Q7BasicPoint<T>;
    static constexpr uint8_t code = shapeFamily<T> + PolygonCode;

    Q7BasicPolygon() : Q7Shape(code) {}
    explicit Q7BasicPolygon(std::vector<Point> points) : Q7Shape(code), Points(std::move(points)) {}
    Q7BasicPolygon(const Q7BasicPolygon& other) = default;
    Q7BasicPolygon& operator=(const Q7BasicPolygon& other) = default;
    ~Q7BasicPolygon() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    bool contains(const Q7Shape& other) const override;

    // The even-odd crossing test; a point on an edge that the on-segment test accepts is not
    // inside, and a polygon without vertices contains nothing.
    static bool containsPoint(const std::vector<Point>& vertices, const Point& point);

    bool operator==(const Q7BasicPolygon& other) const { return sameShape(other) && Points == other.Points; }

    std::vector<Point> Points;
};

using Q7Polygon = Q7BasicPolygon<int32_t>;
using Q7PolygonF32 = Q7BasicPolygon<float>;

template <typename T>
class Q7BasicRectangle : public Q7Shape {
public:
    using Point = Q7BasicPoint<T>;
    static constexpr uint8_t code = shapeFamily<T> + RectangleCode;

    Q7BasicRectangle() : Q7Shape(code) {}
    Q7BasicRectangle(const Point& leftTop, const Point& bottomRight)
        : Q7Shape(code), LeftTop(leftTop), BottomRight(bottomRight) {}
    Q7BasicRectangle(const Q7BasicRectangle& other) = default;
    Q7BasicRectangle& operator=(const Q7BasicRectangle& other) = default;
    ~Q7BasicRectangle() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    // Tested as the polygon of its four corners; a rectangle never contains a polygon.
    bool contains(const Q7Shape& other) const override;

    // Appends LeftTop, (left, bottom), BottomRight and (right, top) to the polygon.
    void toPolygon(Q7BasicPolygon<T>& polygon) const;

    bool operator==(const Q7BasicRectangle& other) const {
        return sameShape(other) && record::equalFields(*this, other, fields);
    }

    Point LeftTop;
    Point BottomRight;

    static constexpr auto fields = std::tuple{
        record::field(&Q7BasicRectangle::LeftTop, 10, u"LeftTop"),
        record::field(&Q7BasicRectangle::BottomRight, 11, u"BottomRight"),
    };
};

using Q7Rectangle = Q7BasicRectangle<int32_t>;
using Q7RectangleF32 = Q7BasicRectangle<float>;

// The tolerance of the on-segment tests, 2^-52.
inline constexpr float segmentTolerance = 2.220446049250313e-16f;

// Whether P lies on the segment from A to B: P.x between A.x and B.x in that order, P.y
// between them in either order, and the direction from A to P that of A to B within the
// tolerance. A itself and every point of a segment whose ends coincide are not on it. The
// integer form converts each coordinate to a float first.
bool isPointOnSegment(const Q7Point& p, const Q7Point& a, const Q7Point& b, float tolerance);
bool isPointOnSegmentF32(const Q7PointF32& p, const Q7PointF32& a, const Q7PointF32& b, float tolerance);

extern template class Q7BasicPoint<int32_t>;
extern template class Q7BasicPoint<float>;
extern template class Q7BasicLine<int32_t>;
extern template class Q7BasicLine<float>;
extern template class Q7BasicPolygon<int32_t>;
extern template class Q7BasicPolygon<float>;
extern template class Q7BasicRectangle<int32_t>;
extern template class Q7BasicRectangle<float>;

}  // namespace Morv
