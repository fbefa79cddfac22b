// Colours of the configuration records (on-screen text and background, display items, a
// camera's LED): four 8-bit channels stored as named items.
#pragma once

#include <cstdint>
#include <tuple>

#include "Q7Foundation/Q7Record.h"

namespace Morv {

// What every colour is.
class Q7Color {
public:
    virtual ~Q7Color() = 0;
};

// Items 30 "Red", 31 "Green", 32 "Blue" and 33 "Alpha"; a missing item leaves its channel as it
// is. In the stream: the four channels, one byte each, in the same order.
class Q7RgbColor : public Q7Color, public record::RecordOf<Q7RgbColor> {
public:
    Q7RgbColor() = default;
    Q7RgbColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : red(red), green(green), blue(blue), alpha(alpha) {}
    ~Q7RgbColor() override;

    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;

    static constexpr uint32_t streamSize = 4;
    static constexpr auto fields = std::tuple{
        record::field(&Q7RgbColor::red, 30, u"Red"),
        record::field(&Q7RgbColor::green, 31, u"Green"),
        record::field(&Q7RgbColor::blue, 32, u"Blue"),
        record::field(&Q7RgbColor::alpha, 33, u"Alpha"),
    };
};

}  // namespace Morv
