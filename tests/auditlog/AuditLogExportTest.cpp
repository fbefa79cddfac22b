// Export records of the client family: still images, screen images and logs.
#include <gtest/gtest.h>

#include "AuditLogTestSupport.h"
#include "auditlog/AuditLogExport.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// Sets three fields and leaves any others as the constructor made them.
Q7Spot spotAt(uint32_t id, const Q7Time& time, uint32_t value) {
    Q7Spot spot;
    spot.id = id;
    spot.time = time;
    spot.value = value;
    return spot;
}

TEST(AuditLogExportForms, StillImageArchiveAndStreamByteForByte) {
    // The class fixes its own code, so the constructor takes none. Here the leaf code is also the
    // fourth number of the path.
    AuditLogClientExportImageStill record;
    EXPECT_EQ(record.path(), (std::vector<uint32_t>{200000, 204000, 204100, 204101}));
    EXPECT_EQ(record.leafCode(), 204101u);
    record.setTime(recordTestTime());
    record.setFile(u"a.jpg", true);
    record.setSubject(guid(3, 0x1));
    record.setSummary(guid(4, 0x2));
    record.setSpot(spotAt(7, recordTestTime(), 9));
    const std::vector<uint32_t> path{200000, 204000, 204100, 204101};
    const Bytes expected = archiveBytes([&](Q7Archive& a) {
        writeBaseItems(a, path, 204101);
        // Groups 6 and 7 are empty. The file name and clipboard flag sit in group 8, shared with
        // the screen image, and the still image's own items are in group 9.
        a.createGroup(6);
        a.createGroup(7);
        a.createGroup(8);
        a.pathInto(8);
        a.writeObject(1, Q7String(u"a.jpg"));
        a.write<bool>(2, true);
        a.pathOut();
        a.createGroup(9);
        a.pathInto(9);
        a.writeObject(1, guid(3, 0x1));
        a.writeObject(2, guid(4, 0x2));
        a.writeObject(3, spotAt(7, recordTestTime(), 9));
        a.pathOut();
    });
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { record.archive(a); }), expected);
    // The stream has the same values in the same order but no groups, and the flag becomes a
    // single byte, 1 for true.
    EXPECT_EQ(streamOf([&](Q7Stream& s) { record.write(s); }), streamOf([&](Q7Stream& s) {
                  writeBaseStream(s, path, 204101);
                  Q7String(u"a.jpg").write(s);
                  s.writeInt8(1);
                  guid(3, 0x1).write(s);
                  guid(4, 0x2).write(s);
                  spotAt(7, recordTestTime(), 9).write(s);
              }));
    expectRoundTrips<AuditLogClientExportImageStill>(record, [](const auto& back, const auto&) {
        EXPECT_EQ(back.leafCode(), 204101u);
        EXPECT_EQ(back.recordFileName(), Q7String(u"a.jpg"));
        EXPECT_TRUE(back.recordToClipboard());
        EXPECT_EQ(back.summary(), guid(4, 0x2));
        EXPECT_EQ(back.spot().value, 9u);
        // The target is the subject, guid(3, 0x1), and not the summary object.
        EXPECT_EQ(back.targetGuid(), guid(3, 0x1));
    });
    expectTruncatedStreamsRefused(record, [] { return std::make_unique<AuditLogClientExportImageStill>(); });
}

TEST(AuditLogExportForms, ScreenAndLogByteForByte) {
    AuditLogClientExportImageScreen screen;
    screen.setTime(recordTestTime());
    screen.setFile(u"s.png", false);
    // The arguments are the name, panoramic and printed. Both flags are true, yet a single one
    // follows the name in the expected bytes, so a stored printed flag would show.
    screen.setScreen(u"Wall", true, true);
    const std::vector<uint32_t> screenPath{200000, 204000, 204100, 204102};
    EXPECT_EQ(screen.path(), screenPath);
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { screen.archive(a); }), archiveBytes([&](Q7Archive& a) {
                  writeBaseItems(a, screenPath, 204102);
                  a.createGroup(6);
                  a.createGroup(7);
                  a.createGroup(8);
                  a.pathInto(8);
                  a.writeObject(1, Q7String(u"s.png"));
                  a.write<bool>(2, false);
                  a.pathOut();
                  a.createGroup(9);
                  a.pathInto(9);
                  a.writeObject(1, Q7String(u"Wall"));
                  a.write<bool>(2, true);  // printed is not stored
                  a.pathOut();
              }));
    EXPECT_EQ(streamOf([&](Q7Stream& s) { screen.write(s); }), streamOf([&](Q7Stream& s) {
                  writeBaseStream(s, screenPath, 204102);
                  Q7String(u"s.png").write(s);
                  s.writeInt8(0);
                  Q7String(u"Wall").write(s);
                  s.writeInt8(1);
              }));
    // A clone keeps the printed flag; a record read back has it cleared.
    const std::unique_ptr<Q7Object> cloned(screen.clone());
    // clone returns a pointer to the base class that the caller owns, hence the unique_ptr and the
    // cast.
    EXPECT_TRUE(dynamic_cast<const AuditLogClientExportImageScreen&>(*cloned).recordPrinted());
    AuditLogClientExportImageScreen back;
    // Panoramic is set to the opposite of the stored value, so finding it true proves that it was
    // read. Printed is already true to show that reading leaves it alone.
    back.setScreen(u"", false, true);
    readArchive(archiveBytes([&](Q7Archive& a) { screen.archive(a); }), [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_TRUE(back.recordPanoramic());
    EXPECT_TRUE(back.recordPrinted());  // untouched by reading: the form does not carry it
    // The same bytes read into a new record give printed as false, its starting value.
    AuditLogClientExportImageScreen fresh;
    readArchive(archiveBytes([&](Q7Archive& a) { screen.archive(a); }), [&](Q7Archive& a) { fresh.unarchive(a); });
    EXPECT_FALSE(fresh.recordPrinted());

    AuditLogClientExportLog log;
    log.setTime(recordTestTime());
    // The last argument is again the printed flag, but a log does store it, as item 6 and as the
    // last byte of the stream.
    log.setLog(u"log.csv", u"Events", true);
    // The order is service, subject, summary, stored as items 3, 4 and 5. The subject is the one
    // returned as the target.
    log.setGuids(guid(1, 0x1), guid(2, 0x2), guid(3, 0x3));
    // With three path levels instead of four, the log's own items land in group 8, the number that
    // images use for their file.
    const std::vector<uint32_t> logPath{200000, 204000, 204200};
    EXPECT_EQ(log.path(), logPath);
    EXPECT_EQ(log.leafCode(), 204200u);
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { log.archive(a); }), archiveBytes([&](Q7Archive& a) {
                  writeBaseItems(a, logPath, 204200);
                  a.createGroup(6);
                  a.createGroup(7);
                  a.createGroup(8);
                  a.pathInto(8);
                  a.writeObject(1, Q7String(u"log.csv"));
                  a.writeObject(2, Q7String(u"Events"));
                  a.writeObject(3, guid(1, 0x1));
                  a.writeObject(4, guid(2, 0x2));
                  a.writeObject(5, guid(3, 0x3));
                  a.write<bool>(6, true);
                  a.pathOut();
              }));
    EXPECT_EQ(streamOf([&](Q7Stream& s) { log.write(s); }), streamOf([&](Q7Stream& s) {
                  writeBaseStream(s, logPath, 204200);
                  Q7String(u"log.csv").write(s);
                  Q7String(u"Events").write(s);
                  guid(1, 0x1).write(s);
                  guid(2, 0x2).write(s);
                  guid(3, 0x3).write(s);
                  s.writeInt8(1);
              }));
    expectRoundTrips<AuditLogClientExportLog>(log, [](const auto& back, const auto&) {
        EXPECT_TRUE(back.recordPrinted());
        EXPECT_EQ(back.recordTitle(), Q7String(u"Events"));
        EXPECT_EQ(back.service(), guid(1, 0x1));
        EXPECT_EQ(back.targetGuid(), guid(2, 0x2));
    });
    expectTruncatedStreamsRefused(log, [] { return std::make_unique<AuditLogClientExportLog>(); });

    // The two classes in between can be stored on their own as well. They get no extra checks, so
    // the helper's own comparison has to do.
    AuditLogClientExportImage image(204100);
    image.setFile(u"x", true);
    expectRoundTrips<AuditLogClientExportImage>(image, {});
    AuditLogClientExport plain(204001);
    expectRoundTrips<AuditLogClientExport>(plain, {});
}

class AuditLogExportTexts : public AuditLogTextTest {};

// The detail starts with a title, and each value that is set adds an indented, labelled line. A
// new record therefore shows the title alone.
TEST_F(AuditLogExportTexts, StillImage) {
    AuditLogClientExportImageStill still;
    EXPECT_EQ(still.detailText(), Q7String(u"Export Still Image"));
    EXPECT_EQ(still.categoryText(), Q7String(u"Export"));
    EXPECT_EQ(still.typeText(), Q7String(u"Export Image"));
    // With the clipboard flag set, the word Clipboard takes the place of the name, although a.jpg
    // was passed in.
    still.setFile(u"a.jpg", true);
    EXPECT_EQ(still.detailText(), Q7String(u"Export Still Image\n    Filename : Clipboard"));
    still.setFile(u"a.jpg", false);
    EXPECT_EQ(still.detailText(), Q7String(u"Export Still Image\n    Filename : a.jpg"));
    // A spot with a valid time adds the third line. The expected time comes from dateTimeText, so
    // it follows the date presets.
    still.setSpot(spotAt(1, recordTestTime(), 0));
    EXPECT_EQ(still.detailText(), Q7String(u"Export Still Image\n    Filename : a.jpg\n    Recorded Time : ")
                                      .append(AuditLogClient::dateTimeText(recordTestTime())));
    // The summary names the summary object first.
    EXPECT_TRUE(still.targetText().isEmpty());
    // The subject alone is enough for a target text, but without a resolver it has no name and
    // shows as dashes.
    still.setSubject(guid(1, 0xa));
    EXPECT_EQ(still.targetText(), Q7String(u"- - - - - - - -"));
    nameGuidsByNumber();
    // Once both are set and can be named, the summary leads and the subject follows in brackets.
    still.setSummary(guid(1, 0xb));
    EXPECT_EQ(still.targetText(), Q7String(u"nb (na)"));
    useGerman();
    EXPECT_EQ(AuditLogClientExportImageStill().detailText(), german(7157));
}

// Printed outranks panoramic in the title: the first row has both and reads "Print Screen Image".
// Unlike the still image, the clipboard flag does not replace the file name, so s.png is shown.
TEST_F(AuditLogExportTexts, ScreenImage) {
    struct Case {
        bool printed, panoramic, clipboard;
        const char16_t* file;
        const char16_t* screen;
        const char16_t* detail;
    };
    const Case cases[] = {
        {true, true, false, u"", u"", u"Print Screen Image"},
        {false, true, false, u"", u"", u"Export Panorama Screen Image"},
        {false, false, false, u"", u"", u"Export Screen Image"},
        {false, false, true, u"s.png", u"Wall", u"Export Screen Image\n    Filename : s.png\n    Screen : Wall"},
        {false, false, false, u"", u"Wall", u"Export Screen Image\n    Screen : Wall"},
    };
    for (const Case& c : cases) {
        // A new record for each row, so no flag or name carries over from the one before.
        AuditLogClientExportImageScreen screen;
        screen.setFile(c.file, c.clipboard);
        screen.setScreen(c.screen, c.panoramic, c.printed);
        EXPECT_EQ(screen.detailText(), Q7String(c.detail));
        EXPECT_TRUE(screen.targetText().isEmpty());
        // The screen is known by a plain name and not by a guid, so there is no target to report.
        EXPECT_EQ(screen.targetGuid(), MORVGUID::nullGuid());
    }
    // Printed and panoramic: after storing, only the panorama is known.
    AuditLogClientExportImageScreen both;
    // Before storing, this record would read "Print Screen Image". The printed flag is lost on the
    // way, so the title changes for the record read back.
    both.setScreen(u"", true, true);
    AuditLogClientExportImageScreen back;
    readArchive(archiveBytes([&](Q7Archive& a) { both.archive(a); }), [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_EQ(back.detailText(), Q7String(u"Export Panorama Screen Image"));
}

// The title is the log's own, and below it comes either the file name or the word Print, depending
// on the printed flag.
TEST_F(AuditLogExportTexts, Log) {
    AuditLogClientExportLog log;
    log.setLog(u"", u"", true);
    // Even with an empty title the line break stays, so the text begins with a newline.
    EXPECT_EQ(log.detailText(), Q7String(u"\n    Print"));
    log.setLog(u"f.csv", u"Events", false);
    EXPECT_EQ(log.detailText(), Q7String(u"Events\n    Filename : f.csv"));
    log.setLog(u"f.csv", u"Events", true);
    EXPECT_EQ(log.detailText(), Q7String(u"Events\n    Print"));
    // A service that cannot be named is left out of the detail, where a target would show dashes.
    log.setGuids(guid(1, 0x5), guid(1, 0xa), MORVGUID::nullGuid());
    EXPECT_EQ(log.detailText(), Q7String(u"Events\n    Print"));  // the service has no name
    EXPECT_TRUE(log.targetText().isEmpty());
    // The record is not touched here. Its texts change because names are looked up on each call.
    nameGuidsByNumber();
    EXPECT_EQ(log.detailText(), Q7String(u"Events\n    Print\n    Service : n5"));
    EXPECT_TRUE(log.targetText().isEmpty());  // no summary, though the subject has a name
    // With a summary set the target appears, the summary nb first and the subject na in brackets.
    log.setGuids(guid(1, 0x5), guid(1, 0xa), guid(1, 0xb));
    EXPECT_EQ(log.targetText(), Q7String(u"nb (na)"));
    // Taking the resolver away turns the same target into dashes, as its guids are still not null.
    AuditLogNameResolver::instance().primary = nullptr;
    EXPECT_EQ(log.targetText(), Q7String(u"- - - - - - - -"));
    EXPECT_EQ(log.typeText(), Q7String(u"Export Log"));
}

}  // namespace
