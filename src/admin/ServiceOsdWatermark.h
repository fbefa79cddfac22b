// The on-screen-display watermark settings of the administration service: three switches, a
// text and the watermark's appearance. This program only stores, copies and compares them.
#pragma once

#include <cstdint>
#include <tuple>

#include "Q7Foundation/Q7Record.h"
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

class ServiceOsdWatermark : public Q7Object {
public:
    ServiceOsdWatermark() = default;
    ServiceOsdWatermark(const ServiceOsdWatermark& other) = default;
    ServiceOsdWatermark& operator=(const ServiceOsdWatermark& other) = default;
    ~ServiceOsdWatermark() override;

    Q7Object* clone() const override;
    // The switches only when on and the text only when not empty; reading takes their absence
    // as off and empty.
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;

    virtual bool equals(const ServiceOsdWatermark& other) const;

    bool option1 = false;
    bool option2 = false;
    bool option3 = false;
    Q7String text;
    DulvOsdWatermark watermark;
};

}  // namespace Morv
