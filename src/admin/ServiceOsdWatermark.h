// The on-screen-display watermark settings of the administration service: three switches, a
// text and the watermark's appearance. This program only stores, copies and compares them.
#pragma once

#include <cstdint>
#include <tuple>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7String.h"
#include "ui/gr1/tstring.h"

namespace Morv {

class DulvOsdWatermark : public record::RecordOf<DulvOsdWatermark> {
public:
    DulvOsdWatermark() = default;
    DulvOsdWatermark(const DulvOsdWatermark& other) = default;
    DulvOsdWatermark& operator=(const DulvOsdWatermark& other) = default;
    ~DulvOsdWatermark() override;

    Q7Object* clone() const override;
    // Floats by value, so a NaN equals nothing, not even itself.
    virtual bool equals(const DulvOsdWatermark& other) const;

    uint8_t kind = 0;
    gr1::tstring text;
    uint32_t colour1 = 0xFFFFFF;
    uint32_t colour2 = 0x141414;
    uint8_t option = 0;
    uint32_t integer1 = 10;
    float real1 = 0.0f;
    float real2 = 1.0f;
    uint32_t integer2 = 1;

    static constexpr auto fields = std::tuple{
        record::field(&DulvOsdWatermark::kind, 1, u""),
        record::field(&DulvOsdWatermark::text, 2, u""),
        record::field(&DulvOsdWatermark::colour1, 3, u""),
        record::field(&DulvOsdWatermark::colour2, 4, u""),
        record::field(&DulvOsdWatermark::option, 5, u""),
        record::field(&DulvOsdWatermark::integer1, 6, u""),
        record::field(&DulvOsdWatermark::real1, 7, u""),
        record::field(&DulvOsdWatermark::real2, 8, u""),
        record::field(&DulvOsdWatermark::integer2, 32, u""),
    };
};

class ServiceOsdWatermark : public record::RecordOf<ServiceOsdWatermark> {
public:
    ServiceOsdWatermark() = default;
    ServiceOsdWatermark(const ServiceOsdWatermark& other) = default;
    ServiceOsdWatermark& operator=(const ServiceOsdWatermark& other) = default;
    ~ServiceOsdWatermark() override;

    Q7Object* clone() const override;

    // The table; the watermark by its own equality.
    virtual bool equals(const ServiceOsdWatermark& other) const { return sameFields(other); }

    bool option1 = false;
    bool option2 = false;
    bool option3 = false;
    Q7String text;
    DulvOsdWatermark watermark;

    // The switches only when on and the text only when not empty; reading takes their absence
    // as off and empty. An absent watermark keeps its values.
    static constexpr auto fields = std::tuple{
        record::row(&ServiceOsdWatermark::option1, 1, u"").omittedWhen(false),
        record::row(&ServiceOsdWatermark::option2, 2, u"").omittedWhen(false),
        record::row(&ServiceOsdWatermark::option3, 3, u"").omittedWhen(false),
        record::row(&ServiceOsdWatermark::text, 16, u"").whenNotEmpty(),
        record::row(&ServiceOsdWatermark::watermark, 17, u"").keepWhenAbsent(),
    };
};

}  // namespace Morv
