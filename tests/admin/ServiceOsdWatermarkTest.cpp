/*
 * Checks how ServiceOsdWatermark and the watermark record inside it are written, read back, cloned
 * and compared. The helpers lay out the expected bytes by hand from an Appearance, so a change of
 * item number, type, width or order in the record breaks a comparison. Where a test must tell a
 * field that was reset from one that was left alone, it reads into a record from filled(), whose
 * fields differ from the defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "RecordTestSupport.h"
#include "StreamTestSupport.h"
#include "admin/ServiceOsdWatermark.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// No field here has its default value, so a read into this record shows which fields it resets.
// filledAppearance repeats the watermark part and has to change with it.
ServiceOsdWatermark filled() {
    ServiceOsdWatermark w;
    w.option1 = true;
    w.option2 = true;
    w.option3 = true;
    w.text = Q7String(u"Mark");
    w.watermark.kind = 2;
    w.watermark.text = gr1::tstring(u"Wm");
    w.watermark.colour1 = 0x112233;
    w.watermark.colour2 = 0x445566;
    w.watermark.option = 3;
    w.watermark.integer1 = 20;
    w.watermark.real1 = 0.5f;
    w.watermark.real2 = 0.25f;
    w.watermark.integer2 = 7;
    return w;
}

struct Appearance {
    uint8_t kind;
    std::string text;
    uint32_t colour1, colour2;
    uint8_t option;
    uint32_t integer1;
    float real1, real2;
    uint32_t integer2;
};

const Appearance defaults{0, "", 0xFFFFFF, 0x141414, 0, 10, 0.0f, 1.0f, 1};
const Appearance filledAppearance{2, "Wm", 0x112233, 0x445566, 3, 20, 0.5f, 0.25f, 7};

// The watermark's nine items; an empty text is a group with nothing in it.
HandItem watermarkItem(const Appearance& a) {
    // integer2 breaks the run of item numbers: it sits at 32, directly after item 8.
    return groupItem(17, {scalarItem<uint8_t>(1, a.kind), a.text.empty() ? groupItem(2, {}) : stringItem(2, a.text),
                          scalarItem<uint32_t>(3, a.colour1), scalarItem<uint32_t>(4, a.colour2),
                          scalarItem<uint8_t>(5, a.option), scalarItem<uint32_t>(6, a.integer1),
                          scalarItem<float>(7, a.real1), scalarItem<float>(8, a.real2),
                          scalarItem<uint32_t>(32, a.integer2)});
}

Bytes watermarkStream(const Appearance& a) {
    Bytes bytes{a.kind};
    // This text carries a 32-bit byte count, unlike the 16-bit count of the record's own text.
    // "Wm" gives 2, 0, 0, 0, 'W', 'm', and the whole form is 30 bytes plus the text.
    append<int32_t>(bytes, static_cast<int32_t>(a.text.size()));
    bytes.insert(bytes.end(), a.text.begin(), a.text.end());
    append(bytes, a.colour1);
    append(bytes, a.colour2);
    bytes.push_back(a.option);
    append(bytes, a.integer1);
    append(bytes, a.real1);
    append(bytes, a.real2);
    append(bytes, a.integer2);
    return bytes;
}

void expectEqualBothWays(const ServiceOsdWatermark& a, const ServiceOsdWatermark& b) {
    EXPECT_TRUE(a.equals(b));
    EXPECT_TRUE(b.equals(a));
}

TEST(OsdWatermark, ADefaultRecordWritesOnlyTheWatermarkWithItsDefaults) {
    const ServiceOsdWatermark w;
    const Bytes expected = handArchive({watermarkItem(defaults)});
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { w.archive(a); }), expected);
    // Unlike the archive, the stream writes unset fields as well: three switch bytes of 0 and a
    // 16-bit text count of 0 come before the watermark.
    Bytes stream{0, 0, 0, 0, 0};
    const Bytes inner = watermarkStream(defaults);
    stream.insert(stream.end(), inner.begin(), inner.end());
    EXPECT_EQ(streamBytes(w), stream);
    // Starting from a filled record proves that the read turns the switches off, empties both
    // texts and puts the watermark's defaults back.
    ServiceOsdWatermark back = filled();
    readArchive(expected, [&](Q7Archive& a) { back.unarchive(a); });
    expectEqualBothWays(back, w);
}

TEST(OsdWatermark, EveryItemByteForByteAndBackFromEachForm) {
    const ServiceOsdWatermark w = filled();
    const Bytes expected = handArchive({scalarItem<bool>(1, true), scalarItem<bool>(2, true), scalarItem<bool>(3, true),
                                        stringItem(16, "Mark"), watermarkItem(filledAppearance)});
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { w.archive(a); }), expected);
    Bytes stream{1, 1, 1, 4, 0, 'M', 'a', 'r', 'k'};
    const Bytes inner = watermarkStream(filledAppearance);
    stream.insert(stream.end(), inner.begin(), inner.end());
    EXPECT_EQ(streamBytes(w), stream);

    ServiceOsdWatermark fromBinary, fromXml, fromStream;
    readArchive(expected, [&](Q7Archive& a) { fromBinary.unarchive(a); });
    roundTripXml(w, fromXml);
    readStream(stream, fromStream);
    expectEqualBothWays(fromBinary, w);
    expectEqualBothWays(fromXml, w);
    expectEqualBothWays(fromStream, w);
    // The caller owns what clone returns, hence the unique_ptr. The cast checks that the copy has
    // the record's own class and is not just some other Q7Object.
    std::unique_ptr<Q7Object> copy(w.clone());
    auto* cloned = dynamic_cast<ServiceOsdWatermark*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    expectEqualBothWays(*cloned, w);
    std::unique_ptr<Q7Object> innerCopy(w.watermark.clone());
    auto* innerCloned = dynamic_cast<DulvOsdWatermark*>(innerCopy.get());
    ASSERT_NE(innerCloned, nullptr);
    EXPECT_TRUE(innerCloned->equals(w.watermark));
}

TEST(OsdWatermark, SwitchesAndTextAreWrittenOnlyWhenSetAndReadBackAsOffAndEmpty) {
    ServiceOsdWatermark w;
    w.option2 = true;
    const Bytes expected = handArchive({scalarItem<bool>(2, true), watermarkItem(defaults)});
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { w.archive(a); }), expected);
    ServiceOsdWatermark back = filled();
    readArchive(expected, [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_FALSE(back.option1);
    EXPECT_TRUE(back.option2);
    EXPECT_FALSE(back.option3);
    EXPECT_TRUE(back.text.isEmpty());
    // Without item 17 the watermark stays; a missing inner item leaves its field.
    back = filled();
    // Group 17 holds just colour1, so colour2 and the text must still be those of filled().
    readArchive(handArchive({groupItem(17, {scalarItem<uint32_t>(3, 0xABCDEF)})}),
                [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_EQ(back.watermark.colour1, 0xABCDEFu);
    EXPECT_EQ(back.watermark.colour2, 0x445566u);
    EXPECT_EQ(back.watermark.text, gr1::tstring(u"Wm"));
    const ServiceOsdWatermark before = filled();
    back = filled();
    readArchive(handArchive({}), [&](Q7Archive& a) { back.unarchive(a); });
    // The comparison is limited to the watermark, because the same empty archive resets the
    // switches and the text.
    EXPECT_TRUE(back.watermark.equals(before.watermark));
    // A stored item of another type is the archive's exception.
    EXPECT_THROW(readArchive(handArchive({scalarItem<uint32_t>(1, 1)}), [&](Q7Archive& a) { back.unarchive(a); }),
                 Q7Exception);
}

TEST(OsdWatermark, AnyDifferingFieldMakesRecordsUnequalAndNaNEqualsNothing) {
    const ServiceOsdWatermark base = filled();
    // One change for each compared field: three switches, the text and nine watermark fields. "WM"
    // against "Wm" also shows that case counts. A field added to equals needs an entry here.
    const std::function<void(ServiceOsdWatermark&)> changes[] = {
        [](auto& w) { w.option1 = false; },
        [](auto& w) { w.option2 = false; },
        [](auto& w) { w.option3 = false; },
        [](auto& w) { w.text = Q7String(u"Marks"); },
        [](auto& w) { w.watermark.kind = 3; },
        [](auto& w) { w.watermark.text = gr1::tstring(u"WM"); },
        [](auto& w) { w.watermark.colour1 = 0; },
        [](auto& w) { w.watermark.colour2 = 0; },
        [](auto& w) { w.watermark.option = 0; },
        [](auto& w) { w.watermark.integer1 = 0; },
        [](auto& w) { w.watermark.real1 = 0.75f; },
        [](auto& w) { w.watermark.real2 = 0.75f; },
        [](auto& w) { w.watermark.integer2 = 0; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        ServiceOsdWatermark other = base;
        changes[i](other);
        EXPECT_FALSE(base.equals(other));
        EXPECT_FALSE(other.equals(base));
    }
    ServiceOsdWatermark withNaN = base;
    withNaN.watermark.real1 = std::nanf("");
    const ServiceOsdWatermark copy = withNaN;
    EXPECT_FALSE(withNaN.equals(copy));
    // Comparing the record with itself is false too, so equals must not take a shortcut on
    // identical addresses.
    EXPECT_FALSE(withNaN.equals(withNaN));
    // Zeros of either sign are equal values.
    ServiceOsdWatermark negativeZero = ServiceOsdWatermark();
    // The bits differ from those of the default 0.0f, so a byte-wise comparison would fail here.
    negativeZero.watermark.real1 = -0.0f;
    EXPECT_TRUE(negativeZero.equals(ServiceOsdWatermark()));
}

TEST(OsdWatermark, AStreamCountBeyondTheDataIsRefused) {
    // Three switches, a 16-bit text count of 0 and the watermark's kind make six bytes; the next
    // four are the watermark text's count, with no data behind it.
    Bytes stream{0, 0, 0, 0, 0, 0};
    append<int32_t>(stream, 0x7FFFFFFF);
    ServiceOsdWatermark w;
    EXPECT_THROW(readStream(stream, w), Q7Exception);
}

}  // namespace
