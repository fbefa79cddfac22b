/*
 * Checks the storage of a record made of four sub-records, each with its own numbered items. The
 * record writes and reads only the sub-records named in the list bound to it, in the order of that
 * list, and does nothing without one. Hand-written layouts and filled records are made from the
 * same constants, so each form is compared with a description that does not pass through the
 * record's archive code. The tests then cover new records, the bound order, absent items, the
 * region list, and items of a wrong type.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ConfigRecordTestSupport.h"
#include "Q7Setup/AnprConfig.h"

namespace Morv::testing {
namespace {

// ---- Laid-out items ----

Fill triggerItems(bool use, uint32_t active, uint32_t inactive) {
    // Captured by copy, since some of these fills are kept as constants and run long after the
    // call that made them.
    return [=](Q7Archive& a) {
        a.write<bool>(1, use, u"Use");
        a.write<uint32_t>(2, active, u"ActiveTime");
        a.write<uint32_t>(3, inactive, u"InactiveTime");
    };
}

// Keys 1, 4, 2, 3, 5.
Fill strobeItems(bool use, uint8_t mode, int32_t onDelay, int32_t offDelay, float onDwell) {
    // Mode is laid out between Use and the delays although its key is higher; keep this order when
    // items are added.
    return [=](Q7Archive& a) {
        a.write<bool>(1, use, u"Use");
        a.write<uint8_t>(4, mode, u"Mode");
        a.write<int32_t>(2, onDelay, u"OnDelayTime");
        a.write<int32_t>(3, offDelay, u"OffDelayTime");
        a.write<float>(5, onDwell, u"OnDwellTime");
    };
}

// The constants below fill this by position, in the order of the keys 1 to 15, so a member moved
// here shifts the values of each constant.
struct Ident {
    uint8_t captureCount, protocol;
    uint16_t protocolPort, captureMode;
    uint32_t nightShutter;
    int32_t nightGain;
    uint8_t capturePeriod;
    uint16_t lowerShutter, upperShutter, lowerGain, upperGain;
    int8_t dayTarget, nightTarget;
    uint8_t aeAuto, install;
};

// Keys 1 to 15.
Fill identItems(const Ident& i) {
    // The type given to each write is part of the expectation: a CaptureMode stored as int16_t,
    // for example, fails to read, as the last test shows.
    return [i](Q7Archive& a) {
        a.write<uint8_t>(1, i.captureCount, u"CaptureCount");
        a.write<uint8_t>(2, i.protocol, u"ThirdPartyProtocol");
        a.write<uint16_t>(3, i.protocolPort, u"ThirdPartyProtocolPort");
        a.write<uint16_t>(4, i.captureMode, u"CaptureMode");
        a.write<uint32_t>(5, i.nightShutter, u"NightShutterSpeed");
        a.write<int32_t>(6, i.nightGain, u"NightGainLimit");
        a.write<uint8_t>(7, i.capturePeriod, u"CapturePeriod");
        a.write<uint16_t>(8, i.lowerShutter, u"NightLowerShutterSpeed");
        a.write<uint16_t>(9, i.upperShutter, u"NightUpperShutterSpeed");
        a.write<uint16_t>(10, i.lowerGain, u"NightLowerGainLimit");
        a.write<uint16_t>(11, i.upperGain, u"NightUpperGainLimit");
        a.write<int8_t>(12, i.dayTarget, u"DayAeTargetGain");
        a.write<int8_t>(13, i.nightTarget, u"NightAeTargetGain");
        a.write<uint8_t>(14, i.aeAuto, u"AeAutoMode");
        a.write<uint8_t>(15, i.install, u"InstallMode");
    };
}

// Corners in the order left, top, right, bottom. They are signed, and one of the regions below
// starts at -4.
struct Rect {
    int32_t left, top, right, bottom;
};

// A rectangle's shape items: version 1, type 2, then its two corners as points (type 0).
Fill rectangleItems(const Rect& r) {
    // Builds the items of one corner. Its coordinates use keys 10 and 11, the same numbers the
    // rectangle uses for its corners; they do not clash because each corner is written as an
    // object of its own.
    const auto point = [](int32_t x, int32_t y) {
        return Fill([=](Q7Archive& p) {
            p.write<int8_t>(1, 1, u"Version");
            p.write<int8_t>(2, 0, u"Type");
            p.write<int32_t>(10, x, u"x");
            p.write<int32_t>(11, y, u"y");
        });
    };
    return [=](Q7Archive& a) {
        a.write<int8_t>(1, 1, u"Version");
        a.write<int8_t>(2, 2, u"Type");
        a.writeObject(10, Items(point(r.left, r.top)), u"LeftTop");
        a.writeObject(11, Items(point(r.right, r.bottom)), u"BottomRight");
    };
}

// Filled by position like the identification values, with the regions as a nested list in seventh
// place, matching key 7.
struct Recognition {
    int16_t roll, yaw, pitch;
    uint8_t sensitivityDet, sensitivityOcr, lines;
    std::vector<Rect> regions;
    uint16_t minWidth, minHeight;
    uint8_t marginWidth, marginHeight;
    bool ignoreDuplicates;
    uint32_t ignoreTime;
    uint8_t previousWeight, currentWeight;
    bool send;
    const char16_t* serverIp;
    uint16_t serverPort;
    uint32_t resultMask;
    uint8_t resultType, recognitionType;
    bool triggerEvent;
};

// Keys 1 to 22; the regions by the list rules.
Fill recognitionItems(const Recognition& r) {
    // Copies the whole struct, regions included. The server address stays a pointer, so it must
    // point to text that outlives the fill, such as a literal.
    return [r](Q7Archive& a) {
        a.write<int16_t>(1, r.roll, u"ImgRoll");
        a.write<int16_t>(2, r.yaw, u"ImgYaw");
        a.write<int16_t>(3, r.pitch, u"ImgPitch");
        a.write<uint8_t>(4, r.sensitivityDet, u"SensitivityDet");
        a.write<uint8_t>(5, r.sensitivityOcr, u"SensitivityOcr");
        a.write<uint8_t>(6, r.lines, u"DetectLineCount");
        std::vector<Fill> regions;
        // Each region becomes a fill of its own, in the order given, because the tests look at
        // regions by index.
        for (const Rect& rect : r.regions) regions.push_back(rectangleItems(rect));
        list(a, 7, u"RoiRects", regions);
        a.write<uint16_t>(8, r.minWidth, u"OcrMinWidth");
        a.write<uint16_t>(9, r.minHeight, u"OcrMinHeight");
        a.write<uint8_t>(10, r.marginWidth, u"OcrMarginWidth");
        a.write<uint8_t>(11, r.marginHeight, u"OcrMarginHeight");
        a.write<bool>(12, r.ignoreDuplicates, u"IgnoreDuplicateResult");
        a.write<uint32_t>(13, r.ignoreTime, u"IgnoreDuplicateTime");
        a.write<uint8_t>(14, r.previousWeight, u"PrevResultWeight");
        a.write<uint8_t>(15, r.currentWeight, u"CurResultWeight");
        a.write<bool>(16, r.send, u"SendResult");
        writeText(a, 17, r.serverIp, u"ServerIp");
        a.write<uint16_t>(18, r.serverPort, u"ServerPort");
        a.write<uint32_t>(19, r.resultMask, u"ResultInfoMask");
        a.write<uint8_t>(20, r.resultType, u"RecognitionResultType");
        a.write<uint8_t>(21, r.recognitionType, u"RecognitionType");
        a.write<bool>(22, r.triggerEvent, u"TriggerEvent");
    };
}

// The capture mode of 65535 is the one value that is not 0. AeAutoMode and InstallMode start at 0
// too, which differs from the 255 they get when a read does not find them.
const Ident newIdent{0, 0, 0, 65535, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Each value differs from the one in a new record, so a field that is skipped in writing or
// reading shows up. The negative gains also show that the sign is kept.
const Ident gateIdent{3, 2, 9000, 1, 250, -6, 4, 100, 2000, 5, 48, -3, 7, 1, 2};
// Here the recognition type of 255 is the only value that is not zero, empty or false.
const Recognition newRecognition{0, 0, 0, 0, 0, 0, {}, 0, 0, 0, 0, false, 0, 0, 0, false, u"", 0, 0, 0, 255, false};
// The mask 0x80000003 has its top bit set and the pitch of -300 does not fit in 8 bits, so a wrong
// sign or a narrower type would change them.
const Recognition gateRecognition{-5, 12, -300, 60, 70, 2, {{10, 20, 630, 460}, {-4, 0, 100, 50}},
                                  80, 24, 4, 3, true, 30000, 40, 60, true, u"192.0.2.7", 9500, 0x80000003u,
                                  2, 1, true};

// ---- Records set up like the laid-out items ----

void set(AnprConfigIdent& d, const Ident& i) {
    // Assigns every field, so the result does not depend on what the record held before.
    d.CaptureCount = i.captureCount;
    d.ThirdPartyProtocol = i.protocol;
    d.ThirdPartyProtocolPort = i.protocolPort;
    d.CaptureMode = i.captureMode;
    d.NightShutterSpeed = i.nightShutter;
    d.NightGainLimit = i.nightGain;
    d.CapturePeriod = i.capturePeriod;
    d.NightLowerShutterSpeed = i.lowerShutter;
    d.NightUpperShutterSpeed = i.upperShutter;
    d.NightLowerGainLimit = i.lowerGain;
    d.NightUpperGainLimit = i.upperGain;
    d.DayAeTargetGain = i.dayTarget;
    d.NightAeTargetGain = i.nightTarget;
    d.AeAutoMode = i.aeAuto;
    d.InstallMode = i.install;
}

void set(AnprConfigRecognition& d, const Recognition& r) {
    d.ImgRoll = r.roll;
    d.ImgYaw = r.yaw;
    d.ImgPitch = r.pitch;
    d.SensitivityDet = r.sensitivityDet;
    d.SensitivityOcr = r.sensitivityOcr;
    d.DetectLineCount = r.lines;
    // Regions are appended below, so old ones have to go first; otherwise a record set up twice
    // would hold four regions and not two.
    d.RoiRects.clear();
    for (const Rect& rect : r.regions)
        d.RoiRects.emplace_back(Q7Point(rect.left, rect.top), Q7Point(rect.right, rect.bottom));
    d.OcrMinWidth = r.minWidth;
    d.OcrMinHeight = r.minHeight;
    d.OcrMarginWidth = r.marginWidth;
    d.OcrMarginHeight = r.marginHeight;
    d.IgnoreDuplicateResult = r.ignoreDuplicates;
    d.IgnoreDuplicateTime = r.ignoreTime;
    d.PrevResultWeight = r.previousWeight;
    d.CurResultWeight = r.currentWeight;
    d.SendResult = r.send;
    d.ServerIp = r.serverIp;
    d.ServerPort = r.serverPort;
    d.ResultInfoMask = r.resultMask;
    d.RecognitionResultType = r.resultType;
    d.RecognitionType = r.recognitionType;
    d.TriggerEvent = r.triggerEvent;
}

// Leaves subCategories unbound. A caller that stores or reads the whole record must bind a list
// first, and that list must outlive the record's use of it.
AnprConfig filledRecord() {
    AnprConfig record;
    record.Trigger.Use = true;
    record.Trigger.ActiveTime = 1500;
    record.Trigger.InactiveTime = 4000000000u;
    record.Strobe.Use = true;
    record.Strobe.Mode = 3;
    record.Strobe.OnDelayTime = -20;
    record.Strobe.OffDelayTime = 40;
    record.Strobe.OnDwellTime = 2.5f;
    set(record.Ident, gateIdent);
    set(record.Recognition, gateRecognition);
    return record;
}

// The numbers for the trigger and the strobe repeat those in filledRecord and must be changed
// together with them. The two fills after them copy gateIdent and gateRecognition during start-up,
// so they have to stay below those constants, which are initialised in order of definition.
const Fill filledTrigger = triggerItems(true, 1500, 4000000000u);
const Fill filledStrobe = strobeItems(true, 3, -20, 40, 2.5f);
const Fill filledIdent = identItems(gateIdent);
const Fill filledRecognition = recognitionItems(gateRecognition);

// ---- Tests ----

TEST(AnprConfigTest, NewRecordsHoldTheirDefaults) {
    const AnprConfig record;
    EXPECT_EQ(record.categoryType, 255);
    EXPECT_EQ(record.version, 1u);
    // Each sub-record is checked on its own, because the record as a whole would write nothing
    // with no list bound.
    expectForms(record.Trigger, triggerItems(false, 0, 0));
    expectForms(record.Strobe, strobeItems(false, 0, 0, 0, 0.0f));
    expectForms(record.Ident, identItems(newIdent));
    expectForms(record.Recognition, recognitionItems(newRecognition));
}

TEST(AnprConfigTest, ACompleteRecordStoredInTheBoundOrderAndReadBack) {
    struct Case {
        const char* what;
        // The array behind this list lives as long as the table that is initialised with it. A
        // case copied out of the table and kept longer would point to storage that is gone.
        std::initializer_list<uint8_t> ids;
        Fill expected;
    };
    // Ids 1, 3, 5 and 6 stand for Trigger, Ident, Strobe and Recognition, and other ids are passed
    // over. The list 5, 0, 3, 200 therefore gives Strobe and then Ident, and the list 2, 4 gives
    // an empty archive.
    const Case cases[] = {
        {"1 to 6: the four sub-records, 2 and 4 skipped",
         {1, 2, 3, 4, 5, 6},
         [](Q7Archive& a) {
             a.writeObject(1, Items(filledTrigger), u"Trigger");
             a.writeObject(3, Items(filledIdent), u"Ident");
             a.writeObject(5, Items(filledStrobe), u"Strobe");
             a.writeObject(6, Items(filledRecognition), u"Recognition");
         }},
        {"6 then 1",
         {6, 1},
         [](Q7Archive& a) {
             a.writeObject(6, Items(filledRecognition), u"Recognition");
             a.writeObject(1, Items(filledTrigger), u"Trigger");
         }},
        {"5, 0, 3, 200", {5, 0, 3, 200}, [](Q7Archive& a) {
             a.writeObject(5, Items(filledStrobe), u"Strobe");
             a.writeObject(3, Items(filledIdent), u"Ident");
         }},
        {"2 and 4 only", {2, 4}, [](Q7Archive&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record keeps a pointer to the ids, so they are declared before it and outlive both
        // the record and the readers made below.
        const auto ids = subCategories(c.ids);
        AnprConfig record = filledRecord();
        record.subCategories = &ids;
        // Every reader needs the same list bound before it reads, or it would skip all that is
        // stored.
        const auto make = [&] {
            auto read = std::make_unique<AnprConfig>();
            read->subCategories = &ids;
            return read;
        };
        expectStoredForms(record, c.expected, make);
    }
    // Without a bound list nothing is written, and nothing read.
    const AnprConfig unbound = filledRecord();
    expectForms(unbound, [](Q7Archive&) {});

    const auto all = subCategories({1, 3, 5, 6});
    for (bool xml : {false, true}) {
        AnprConfig read;
        read.subCategories = &all;
        readFrom(xml, [](Q7Archive& a) {
            a.writeObject(1, Items(filledTrigger), u"Trigger");
            a.writeObject(3, Items(filledIdent), u"Ident");
            a.writeObject(5, Items(filledStrobe), u"Strobe");
            a.writeObject(6, Items(filledRecognition), u"Recognition");
        }, read);
        // The spot checks take values that a wrong type would spoil: an unsigned number above the
        // int32_t range, negative delays and gains, and 2.5, which a float holds exactly and which
        // can be compared for equality.
        EXPECT_EQ(read.Trigger.InactiveTime, 4000000000u);
        EXPECT_EQ(read.Strobe.OnDelayTime, -20);
        EXPECT_EQ(read.Strobe.OnDwellTime, 2.5f);
        EXPECT_EQ(read.Ident.NightGainLimit, -6);
        EXPECT_EQ(read.Ident.DayAeTargetGain, -3);
        // Fatal, because the next lines index the regions.
        ASSERT_EQ(read.Recognition.RoiRects.size(), 2u);
        EXPECT_EQ(read.Recognition.RoiRects[1].LeftTop.x, -4);
        EXPECT_EQ(read.Recognition.RoiRects[0].BottomRight.y, 460);
        EXPECT_EQ(read.Recognition.ServerIp.str(), u"192.0.2.7");
        EXPECT_EQ(read.Recognition.ResultInfoMask, 0x80000003u);
        EXPECT_EQ(read.Recognition.ImgPitch, -300);
        // An absent sub-record keeps what the member held.
        AnprConfig partial = filledRecord();
        // All four sub-records are bound but only Strobe is stored. Its Use goes from true to
        // false, while the trigger, the capture mode of 1 and both regions stay as filled.
        partial.subCategories = &all;
        readFrom(xml, [](Q7Archive& a) { a.writeObject(5, Items(strobeItems(false, 1, 0, 0, 1.0f)), u"Strobe"); },
                 partial);
        EXPECT_FALSE(partial.Strobe.Use);
        EXPECT_TRUE(partial.Trigger.Use);
        EXPECT_EQ(partial.Ident.CaptureMode, 1);
        EXPECT_EQ(partial.Recognition.RoiRects.size(), 2u);
    }
    // The record is archived from inside the fill so that its list is bound when it writes; the
    // second function supplies readers bound to the same list.
    expectDamageSurvived(binaryOf([&](Q7Archive& a) {
                             AnprConfig record = filledRecord();
                             record.subCategories = &all;
                             record.archive(a);
                         }),
                         [&] {
                             auto read = std::make_unique<AnprConfig>();
                             read->subCategories = &all;
                             return read;
                         });
}

TEST(AnprConfigTest, MissingItemsTakeTheirValuesForThatCase) {
    // Every sub-record read from an empty group over the filled record: the items marked
    // "unchanged" keep the filled values, the others take their missing-item values.
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "binary");
        // Starts from filled values, since on a new record a kept 0 and a 0 put in for an absent
        // item would look the same.
        AnprConfig read = filledRecord();
        const Fill empty = [](Q7Archive&) {};
        readFrom(xml, empty, read.Trigger);
        readFrom(xml, empty, read.Strobe);
        readFrom(xml, empty, read.Ident);
        readFrom(xml, empty, read.Recognition);

        const AnprConfig filled = filledRecord();
        // The trigger has no value for absent items, so its bytes must equal those of an untouched
        // filled record.
        EXPECT_EQ(binaryOf(read.Trigger), binaryOf(filled.Trigger));
        // Only OnDwellTime changes, from 2.5 to -1, which is also not the 0 of a new record.
        expectForms(read.Strobe, strobeItems(true, 3, -20, 40, -1.0f));
        Ident ident = gateIdent;
        // From here on only the items that are replaced are listed. CaptureCount, the protocol and
        // its port, NightShutterSpeed and NightGainLimit keep the gate's values, such as port 9000
        // and gain -6.
        ident.captureMode = 65535;
        ident.capturePeriod = 0;
        ident.lowerShutter = ident.upperShutter = ident.lowerGain = ident.upperGain = 0;
        ident.dayTarget = ident.nightTarget = 0;
        ident.aeAuto = ident.install = 255;
        expectForms(read.Ident, identItems(ident));
        Recognition recognition = gateRecognition;
        // An absent region list empties the held one, and the two items after it return to 255 and
        // false. The rest stays, for example the server port of 9500.
        recognition.regions = {};
        recognition.recognitionType = 255;
        recognition.triggerEvent = false;
        expectForms(read.Recognition, recognitionItems(recognition));
    }
    // A new identification record read without AeAutoMode and InstallMode gets 255 for both.
    AnprConfigIdent ident;
    readBinary(binaryOf([](Q7Archive& a) { a.write<uint8_t>(1, 2, u"CaptureCount"); }), ident);
    EXPECT_EQ(ident.AeAutoMode, 255);
    EXPECT_EQ(ident.InstallMode, 255);
    // Shows that the one stored item was read, so the two values of 255 do not come from a read
    // that did nothing.
    EXPECT_EQ(ident.CaptureCount, 2);
}

TEST(AnprConfigTest, RegionsFollowTheListRules) {
    // Without regions: nothing in a binary archive, an empty element in a tree.
    AnprConfigRecognition none;
    // XML keeps the name of the empty list, while the binary form on the next line must match a
    // layout with no regions.
    EXPECT_NE(xmlOf(none).find("RoiRects"), std::string::npos);
    EXPECT_EQ(binaryOf(none), binaryOf(recognitionItems(newRecognition)));

    struct Case {
        const char* what;
        Fill stored;
        size_t regions;
        int32_t firstLeft;
    };
    // The reader holds the gate's two regions beforehand, the first with left 10. No stored list
    // leaves none, and one stored region replaces both. In the last case the first region reads
    // left 0 and not 10, so regions are built anew and not read over the held ones.
    const Case cases[] = {
        {"no RoiRects", [](Q7Archive& a) { a.write<int16_t>(1, 1, u"ImgRoll"); }, 0, 0},
        {"one region", [](Q7Archive& a) { list(a, 7, u"RoiRects", {rectangleItems({7, 8, 9, 10})}); }, 1, 7},
        // A new region starts empty: a stored one without corners reads as (0, 0), (0, 0).
        {"a region without corners",
         [](Q7Archive& a) { list(a, 7, u"RoiRects", {[](Q7Archive&) {}, rectangleItems({1, 1, 2, 2})}); }, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            AnprConfigRecognition read;
            set(read, gateRecognition);
            readFrom(xml, c.stored, read);
            ASSERT_EQ(read.RoiRects.size(), c.regions);
            // The first case leaves no region to look at, and its firstLeft is not used.
            if (c.regions != 0) {
                EXPECT_EQ(read.RoiRects[0].LeftTop.x, c.firstLeft);
            }
        }
    }
    // Region counts far beyond the archive, and regions of another type, fail with the
    // archive's exception.
    const Fill claims = [](Q7Archive& a) {
        // Writes a list group whose count claims 200000000 regions with no element behind it. The
        // read must end with the corrupt code and not take the count at its word.
        a.createGroup(7);
        a.pathInto(7);
        a.write<uint32_t>(1, 200000000u);
        a.pathOut();
    };
    AnprConfigRecognition read;
    EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(claims), read); }), Q7Archive::Corrupt);
    for (bool xml : {false, true}) {
        EXPECT_EQ(archiveFailureCode([&] {
                      readFrom(xml, [](Q7Archive& a) {
                          // Version is stored as a uint32_t where a region has an int8_t, so the
                          // failure arises inside an element and must still reach the caller, in
                          // both forms.
                          list(a, 7, u"RoiRects", {[](Q7Archive& r) { r.write<uint32_t>(1, 1u, u"Version"); }});
                      }, read);
                  }),
                  Q7Archive::WrongType);
    }
}

TEST(AnprConfigTest, ItemsOfAnotherTypeFailWithTheArchivesException) {
    struct Case {
        const char* what;
        Fill stored;
        // Picks the sub-record to read into. The sub-record is read directly, so no list of ids
        // has to be bound.
        Q7Object& (*of)(AnprConfig&);
    };
    // Each item has the right key and name but a wrong type: a double for a float, a signed for an
    // unsigned 16-bit number, and a number for a text. None of them may be converted silently.
    const Case cases[] = {
        {"a double dwell time", [](Q7Archive& a) { a.write<double>(5, 1.0, u"OnDwellTime"); },
         [](AnprConfig& r) -> Q7Object& { return r.Strobe; }},
        {"a signed capture mode", [](Q7Archive& a) { a.write<int16_t>(4, 1, u"CaptureMode"); },
         [](AnprConfig& r) -> Q7Object& { return r.Ident; }},
        {"a numeric server address", [](Q7Archive& a) { a.write<uint32_t>(17, 1u, u"ServerIp"); },
         [](AnprConfig& r) -> Q7Object& { return r.Recognition; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            AnprConfig read;
            const int32_t code = archiveFailureCode([&] { readFrom(xml, c.stored, c.of(read)); });
            // Either code is accepted, so the test does not fix which of the two a given mismatch
            // raises. The code is printed to show what came instead.
            EXPECT_TRUE(code == Q7Archive::WrongType || code == Q7Archive::WrongSize) << code;
        }
    }
}

}  // namespace
}  // namespace Morv::testing
