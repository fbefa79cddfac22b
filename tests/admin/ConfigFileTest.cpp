/*
 * Checks that configuration records keep their exact byte layout, fall back to stated defaults on
 * bad input, and leave the previous file whole when a save cannot finish. Expected files are put
 * together by hand from plain values, and the test machine writes and reads them without going
 * through ConfigFile. The administration and federation records load their file while being
 * constructed; save() replaces it, saveAppending() adds to it, and lastSaveError() tells how that
 * went. Later tests hold a file call in one thread while another object works on the same path, to
 * check that loads and saves take turns.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "RecordTestSupport.h"
#include "StreamTestSupport.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7SafeSave.h"
#include "admin/ConfigFile.h"
#include "wsi/testkit.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// Goes by iterators and not by C strings, so zero bytes inside an archive survive the conversion
// in both directions.
std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

Bytes bytesOfText(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A plain copy of a record's values, kept apart from the classes under test. The constants below
// fill it by position, so the order of the fields must not change without them.
struct AdminValues {
    uint16_t port;
    std::string address;
    uint16_t secondaryPort;
    bool extraFlag, secondaryFlag;
    std::string extraAddress1;
    uint16_t extraPort1;
    std::string extraAddress2;
    uint16_t extraPort2;
};

// Neither 65535 nor 40000 fits a signed 16-bit item: they become -1 and -25536 there, so only the
// unsigned items can bring them back.
const AdminValues filledValues{65535, "203.0.113.7", 40000, true, true, "a1", 1001, "a2", 1002};

// The administration layout: both ports twice, as signed and as unsigned items.
Bytes adminFile(const AdminValues& v) {
    // The items stand in the order in which they are written, not in the order of their numbers: 6
    // follows 1, and 7 follows 3. The comparison is byte for byte, so this order is part of what
    // is checked.
    return handArchive({groupItem(
        1, {scalarItem<int16_t>(1, static_cast<int16_t>(v.port)), scalarItem<uint16_t>(6, v.port),
            stringItem(2, v.address), scalarItem<int16_t>(3, static_cast<int16_t>(v.secondaryPort)),
            scalarItem<uint16_t>(7, v.secondaryPort), scalarItem<bool>(4, v.extraFlag),
            scalarItem<bool>(5, v.secondaryFlag), stringItem(8, v.extraAddress1), scalarItem<uint16_t>(9, v.extraPort1),
            stringItem(10, v.extraAddress2), scalarItem<uint16_t>(11, v.extraPort2)})});
}

// Here each port is stored once, unsigned, so the later numbers differ from the administration
// layout: item 6 is the first extra address here and the listening port there. One layout cannot
// stand in for the other.
Bytes federationFile(const AdminValues& v) {
    return handArchive({groupItem(
        1, {scalarItem<uint16_t>(1, v.port), stringItem(2, v.address), scalarItem<uint16_t>(3, v.secondaryPort),
            scalarItem<bool>(4, v.extraFlag), scalarItem<bool>(5, v.secondaryFlag), stringItem(6, v.extraAddress1),
            scalarItem<uint16_t>(7, v.extraPort1), stringItem(8, v.extraAddress2), scalarItem<uint16_t>(9, v.extraPort2)})});
}

// Sets the fields directly, while expectValues reads four of them back as port(), address(),
// secondaryPort() and secondaryFlag(). A round trip therefore also checks that these methods
// answer from the right fields.
void fill(AdministrationServiceConfig& c, const AdminValues& v) {
    c.listeningPort = v.port;
    c.externalAddress = Q7String(v.address);
    c.externalPort = v.secondaryPort;
    c.extraFlag = v.extraFlag;
    c.useExternalAddress = v.secondaryFlag;
    c.extraAddress1 = Q7String(v.extraAddress1);
    c.extraPort1 = v.extraPort1;
    c.extraAddress2 = Q7String(v.extraAddress2);
    c.extraPort2 = v.extraPort2;
}

void expectValues(const AdministrationServiceConfig& c, const AdminValues& v, const std::string& what) {
    EXPECT_EQ(c.port(), v.port) << what;
    EXPECT_EQ(c.address(), Q7String(v.address)) << what;
    EXPECT_EQ(c.secondaryPort(), v.secondaryPort) << what;
    EXPECT_EQ(c.extraFlag, v.extraFlag) << what;
    EXPECT_EQ(c.secondaryFlag(), v.secondaryFlag) << what;
    EXPECT_EQ(c.extraAddress1, Q7String(v.extraAddress1)) << what;
    EXPECT_EQ(c.extraPort1, v.extraPort1) << what;
    EXPECT_EQ(c.extraAddress2, Q7String(v.extraAddress2)) << what;
    EXPECT_EQ(c.extraPort2, v.extraPort2) << what;
}

// The two sets of defaults differ only in the listening and secondary ports, 11001 against 11000.
const AdminValues adminDefaults{11001, "0.0.0.0", 11001, false, false, "", 10011, "", 10011};
const AdminValues federationDefaults{11000, "0.0.0.0", 11000, false, false, "", 10011, "", 10011};

const char16_t folderPath[] = u"C:\\Services";
const char16_t adminPath[] = u"C:\\Services\\AdministrationServiceConfig.conf";
const char16_t federationPath[] = u"C:\\Services\\FederationServiceConfig.conf";

class ConfigFileTest : public ::testing::Test {
protected:
    // The folder exists before each test, but no configuration file does, so a record constructed
    // first thing shows its defaults.
    void SetUp() override { machine = wsi::testkit::MachineBuilder().folder(folderPath).build(); }

    void put(const std::u16string& path, const Bytes& bytes) const { machine->writeFile(path, text(bytes)); }
    Bytes fileBytes(const std::u16string& path) const { return bytesOfText(machine->readFile(path)); }

    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

TEST_F(ConfigFileTest, FoldersAreTakenUnderTheProgramsFolderUnlessAbsolute) {
    const Q7String program = modulePath();
    // Cuts before the last backslash, so the folder has none at its end and the relative cases
    // supply their own.
    const Q7String programFolder = program.substring(0, static_cast<int32_t>(program.findLastOf(Q7String(u"\\"))));
    struct Case {
        const char16_t* folder;
        Q7String expectedFolder;
        Q7String expectedPath;
    };
    // A drive path and a "\\server" path count as absolute, and anything else that is not empty
    // goes under the program's folder. A backslash already at the end is kept and not doubled. An
    // empty folder stays empty and leaves the bare file name, without the program's folder.
    const Case cases[] = {
        {u"conf\\sub", programFolder + Q7String(u"\\conf\\sub"), programFolder + Q7String(u"\\conf\\sub\\f.conf")},
        {u"ab", programFolder + Q7String(u"\\ab"), programFolder + Q7String(u"\\ab\\f.conf")},
        {u"C:\\Data\\New", Q7String(u"C:\\Data\\New"), Q7String(u"C:\\Data\\New\\f.conf")},
        {u"C:\\Data\\Slash\\", Q7String(u"C:\\Data\\Slash\\"), Q7String(u"C:\\Data\\Slash\\f.conf")},
        {u"\\\\server\\share", Q7String(u"\\\\server\\share"), Q7String(u"\\\\server\\share\\f.conf")},
        {u"", Q7String(), Q7String(u"f.conf")},
    };
    for (const Case& c : cases) {
        ConfigFile file(Q7String(u"f.conf"), Q7String(c.folder));
        EXPECT_EQ(file.folder, c.expectedFolder) << Q7String(c.folder).toStdString();
        EXPECT_EQ(file.fullPath(), c.expectedPath) << Q7String(c.folder).toStdString();
    }
    // Nothing is saved in the loop, so the folders were made by constructing the objects or asking
    // for their paths.
    EXPECT_TRUE(pathExists(programFolder + Q7String(u"\\conf\\sub")));
    EXPECT_TRUE(machine->exists(u"C:\\Data\\New"));
}

TEST_F(ConfigFileTest, BothFilesByteForByteAndBack) {
    {
        // The block ends this object before the file is read back below, so those values can come
        // only from the file.
        AdministrationServiceConfig admin(Q7String(u"AdministrationServiceConfig.conf"), Q7String(folderPath));
        expectValues(admin, adminDefaults, "administration defaults");
        fill(admin, filledValues);
        admin.save();
        EXPECT_EQ(fileBytes(adminPath), adminFile(filledValues));
    }
    {
        FederationServiceConfig federation(Q7String(u"FederationServiceConfig.conf"), Q7String(folderPath));
        expectValues(federation, federationDefaults, "federation defaults");
        fill(federation, filledValues);
        federation.save();
        EXPECT_EQ(fileBytes(federationPath), federationFile(filledValues));
    }
    // 65535 survives through the unsigned item although the signed one holds -1.
    AdministrationServiceConfig admin(Q7String(u"AdministrationServiceConfig.conf"), Q7String(folderPath));
    expectValues(admin, filledValues, "administration read back");
    FederationServiceConfig federation(Q7String(u"FederationServiceConfig.conf"), Q7String(folderPath));
    expectValues(federation, filledValues, "federation read back");
}

TEST_F(ConfigFileTest, FilesThatAreNotWhatTheyShouldBeLeaveTheStatedValues) {
    const Bytes full = adminFile(filledValues);
    // With only the signed items 1 and 3 in the file, the ports are taken from them and everything
    // else stays at its default.
    AdminValues olderWriter = adminDefaults;
    olderWriter.port = 12345;
    olderWriter.secondaryPort = 23456;
    // Items 2, 4 and 5 come ahead of the mistyped item 6 and keep what they brought. Item 9 comes
    // after it and is not taken, so extraPort1 stays 10011 instead of becoming 1.
    AdminValues stoppedAtItem6 = adminDefaults;
    stoppedAtItem6.address = "198.51.100.1";
    stoppedAtItem6.extraFlag = true;
    stoppedAtItem6.secondaryFlag = true;
    struct Case {
        const char* what;
        bool present;
        Bytes bytes;
        AdminValues expected;
    };
    // The first 20 bytes of a good file must give plain defaults and no half-read values. The last
    // case is a single byte over maxFileSize, so it tests the bound itself.
    const Case cases[] = {
        {"missing", false, {}, adminDefaults},
        {"empty", true, {}, adminDefaults},
        {"truncated", true, Bytes(full.begin(), full.begin() + 20), adminDefaults},
        {"not an archive", true, bytesOfText("port=1234\n"), adminDefaults},
        {"only the signed ports",
         true,
         handArchive({groupItem(1, {scalarItem<int16_t>(1, 12345), scalarItem<int16_t>(3, 23456)})}),
         olderWriter},
        {"item 6 of another type",
         true,
         handArchive({groupItem(1, {stringItem(2, "198.51.100.1"), scalarItem<bool>(4, true), scalarItem<bool>(5, true),
                                    stringItem(6, "not a port"), scalarItem<uint16_t>(9, 1)})}),
         stoppedAtItem6},
        {"larger than the bound", true, Bytes(ConfigFile::maxFileSize + 1, 0), adminDefaults},
    };
    for (const Case& c : cases) {
        if (c.present) put(adminPath, c.bytes);
        else std::remove(machine->hostPath(adminPath).c_str());
        AdministrationServiceConfig admin(Q7String(u"AdministrationServiceConfig.conf"), Q7String(folderPath));
        expectValues(admin, c.expected, c.what);
    }
    // A federation file without item 1 keeps the federation's own port.
    AdminValues noItem1 = filledValues;
    // The missing item has to fall back to the federation's 11000, not to the 11001 that the
    // administration record uses.
    noItem1.port = 11000;
    std::vector<HandItem> items = {groupItem(1, {stringItem(2, "203.0.113.7"), scalarItem<uint16_t>(3, 40000),
                                                 scalarItem<bool>(4, true), scalarItem<bool>(5, true),
                                                 stringItem(6, "a1"), scalarItem<uint16_t>(7, 1001),
                                                 stringItem(8, "a2"), scalarItem<uint16_t>(9, 1002)})};
    put(federationPath, handArchive(items));
    FederationServiceConfig federation(Q7String(u"FederationServiceConfig.conf"), Q7String(folderPath));
    expectValues(federation, noItem1, "federation without item 1");
}

TEST_F(ConfigFileTest, AReadOnlyFileIsStillRead) {
    // The machine from SetUp goes first, since the assignment below would otherwise build the
    // second one while the first still stands.
    machine.reset();
    machine = wsi::testkit::MachineBuilder()
                  .file(adminPath, text(adminFile(filledValues)), true)
                  .build();
    AdministrationServiceConfig admin(Q7String(u"AdministrationServiceConfig.conf"), Q7String(folderPath));
    expectValues(admin, filledValues, "read-only");
}

TEST_F(ConfigFileTest, SavingReplacesALongerFileAndAppendingAddsToIt) {
    // Longer than any record here, so if the save did not shorten the file, some 0xEE bytes would
    // remain behind the record.
    put(adminPath, Bytes(4000, 0xEE));
    AdministrationServiceConfig admin(Q7String(u"AdministrationServiceConfig.conf"), Q7String(folderPath));
    expectValues(admin, adminDefaults, "not an archive");
    admin.save();
    const Bytes once = adminFile(adminDefaults);
    EXPECT_EQ(fileBytes(adminPath), once);
    // An append writes a whole record of its own, so the file is then exactly two equal archives
    // one after the other.
    admin.saveAppending();
    Bytes twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(fileBytes(adminPath), twice);
}

TEST_F(ConfigFileTest, ThroughATemporaryFileNothingIsLeftBeside) {
    put(adminPath, Bytes(4000, 0xEE));
    AdministrationServiceConfig admin(Q7String(u"AdministrationServiceConfig.conf"), Q7String(folderPath));
    // Has to be set before save(), which otherwise writes without the temporary file.
    admin.writeThroughTemp = true;
    fill(admin, filledValues);
    admin.save();
    EXPECT_EQ(fileBytes(adminPath), adminFile(filledValues));
    EXPECT_FALSE(machine->exists(u"C:\\Services\\AdministrationServiceConfig.conf.tmp"));
}

// A name planted where a save once wrote (a hard link or a symbolic link to a user's file at
// "<file>.tmp", or at the file's own name when appending) never gets the record: the user's file
// stays byte for byte.
TEST_F(ConfigFileTest, ANamePlantedBesideTheFileNeverReceivesTheRecord) {
    const std::u16string userPath = u"C:\\Services\\notes.txt";
    const std::u16string tmpPath = std::u16string(adminPath) + u".tmp";
    const Bytes userFile = bytesOfText("the user's own 17");
    const Bytes previous = adminFile(filledValues);
    struct Case {
        const char* name;
        std::u16string at;
        bool symbolic;
        bool writeThroughTemp;
        bool appending;
    };
    const Case cases[] = {
        {"hard link at .tmp", tmpPath, false, true, false},
        {"symbolic link at .tmp", tmpPath, true, true, false},
        {"hard link at .tmp, appending", tmpPath, false, true, true},
        {"symbolic link at .tmp, appending", tmpPath, true, true, true},
        {"hard link at the file, appending", adminPath, false, false, true},
        {"symbolic link at the file, appending", adminPath, true, false, true},
        {"hard link at the file, appending through .tmp", adminPath, false, true, true},
    };
    // The host names themselves: the machine's own lookup would follow a link there.
    const auto hostName = [&](const std::u16string& path) {
        // Only the last part of the path is joined to the folder's host path, so the result names
        // the link itself and not the file it leads to.
        return machine->hostPath(folderPath) + "/" + Q7String(path.substr(path.rfind(u'\\') + 1)).toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(userPath, userFile);
        put(adminPath, previous);
        // For the cases at the file's own name this takes away the file just put there, since a
        // link cannot be made over an existing name. For the .tmp cases there is nothing to
        // remove, which is not an error.
        std::filesystem::remove(hostName(c.at));
        if (c.symbolic) {
            machine->link(c.at, wsi::testkit::TestMachine::driveTarget(userPath));
        } else {
            // A hard link is a second name of the same file, so a write through the planted name
            // would show up in notes.txt.
            ASSERT_EQ(::link(hostName(userPath).c_str(), hostName(c.at).c_str()), 0);
        }
        AdministrationServiceConfig admin(Q7String(u"AdministrationServiceConfig.conf"), Q7String(folderPath));
        admin.writeThroughTemp = c.writeThroughTemp;
        fill(admin, adminDefaults);
        c.appending ? admin.saveAppending() : admin.save();
        EXPECT_EQ(fileBytes(userPath), userFile);
        // True for the cases where the file's own name has become the user's file. Those are all
        // appends and must fail. With the link at .tmp the save has to succeed and leave the
        // link's target alone.
        const bool atFile = c.at == adminPath;
        // Appending to a name that is not the file's own alone is refused and reported.
        EXPECT_EQ(admin.lastSaveError() != 0, atFile);
        if (!atFile) {
            // An append is expected to keep the previous record in front, a plain save only to
            // leave the new one.
            Bytes expected = c.appending ? previous : Bytes();
            const Bytes record = adminFile(adminDefaults);
            expected.insert(expected.end(), record.begin(), record.end());
            EXPECT_EQ(fileBytes(adminPath), expected);
        }
        // Both names go before the next round. If a link stayed at the file's name, the next put()
        // would follow it into the user's file.
        std::filesystem::remove(hostName(tmpPath));
        std::filesystem::remove(hostName(adminPath));
    }
}

// A file-size limit in a child stands in for a full disk: every form of save keeps the previous
// file byte for byte and reports the failure.
TEST_F(ConfigFileTest, AFullDiskKeepsThePreviousFileAndIsReported) {
    // The threadsafe style runs the test program afresh for the child, so the size limit and the
    // ignored signal never touch the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Bytes previous = adminFile(filledValues);
    for (const bool throughTemp : {false, true}) {
        for (const bool appending : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "through .tmp " << throughTemp << ", appending " << appending);
            put(adminPath, previous);
            // Runs in the child, and its exit code tells the step that failed: 10 for the limit,
            // 11 for a save that reported success, 12 for a changed file. SIGXFSZ would end the
            // process by default; once it is ignored, a write past the limit returns an error, as
            // a full disk would.
            const auto save = [&] {
                ::signal(SIGXFSZ, SIG_IGN);
                // Room for the previous file, not for the record after it or a long address.
                const rlimit limit{previous.size() + 16, previous.size() + 16};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(10);
                AdministrationServiceConfig admin(Q7String(u"AdministrationServiceConfig.conf"), Q7String(folderPath));
                admin.writeThroughTemp = throughTemp;
                // The address grows from 11 characters to 200, far more than the 16 spare bytes,
                // so even a plain save of one record does not fit.
                admin.externalAddress = Q7String(std::string(200, 'a'));
                appending ? admin.saveAppending() : admin.save();
                if (admin.lastSaveError() == 0) std::_Exit(11);
                if (fileBytes(adminPath) != previous) std::_Exit(12);
                // _Exit leaves without running destructors or exit handlers, so the child does not
                // take the fixture down.
                std::_Exit(0);
            };
            EXPECT_EXIT(save(), ::testing::ExitedWithCode(0), "");
            EXPECT_EQ(fileBytes(adminPath), previous);
        }
    }
}

TEST_F(ConfigFileTest, AppendingThroughATemporaryFileKeepsWhatTheFileHeld) {
    const Bytes previous = adminFile(filledValues);
    put(adminPath, previous);
    AdministrationServiceConfig admin(Q7String(u"AdministrationServiceConfig.conf"), Q7String(folderPath));
    admin.writeThroughTemp = true;
    fill(admin, adminDefaults);
    // If only the new record went through the temporary file, moving that file over the old one
    // would lose the previous record.
    admin.saveAppending();
    EXPECT_EQ(admin.lastSaveError(), 0u);
    Bytes expected = previous;
    const Bytes record = adminFile(adminDefaults);
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(fileBytes(adminPath), expected);
}

// A record with a stream form of its own, kept raw.
class StreamedConfig : public ConfigFile {
public:
    using ConfigFile::ConfigFile;
    // Must write number and name in the order in which read() takes them, since the raw form has
    // no item numbers to tell them apart. The casts to and from int32_t keep all 32 bits of
    // number.
    void write(Q7Stream& stream) const override {
        stream.writeInt32(static_cast<int32_t>(number));
        name.write(stream);
    }
    void read(Q7Stream& stream) override {
        number = static_cast<uint32_t>(stream.readInt32());
        name.read(stream);
    }
    uint32_t number = 0;
    Q7String name;
};

TEST_F(ConfigFileTest, RawStreamFilesHoldTheRecordsStreamForm) {
    StreamedConfig out(Q7String(u"raw.bin"), Q7String(folderPath));
    out.rawStream = true;
    // The four bytes all differ, so a wrong byte order in the file would be noticed.
    out.number = 0x01020304;
    out.name = Q7String(u"svc");
    out.save();
    Bytes expected;
    append<uint32_t>(expected, 0x01020304);
    appendText(expected, "svc");
    EXPECT_EQ(fileBytes(u"C:\\Services\\raw.bin"), expected);

    StreamedConfig in(Q7String(u"raw.bin"), Q7String(folderPath));
    in.rawStream = true;
    // rawStream can only be set once the object exists, so the raw form needs this explicit load
    // afterwards.
    in.load();
    EXPECT_EQ(in.number, 0x01020304u);
    EXPECT_EQ(in.name, Q7String(u"svc"));
    // A short file keeps what was read before its end, and the load ends quietly.
    put(u"C:\\Services\\raw.bin", Bytes(expected.begin(), expected.begin() + 5));
    // Five bytes are the whole number and one byte of the name, so number is complete when the
    // input runs out.
    StreamedConfig shortened(Q7String(u"raw.bin"), Q7String(folderPath));
    shortened.rawStream = true;
    shortened.load();
    EXPECT_EQ(shortened.number, 0x01020304u);
}

// Two appenders of one file at once: the second waits while the first holds its turn, paused
// before its move, and both records are kept.
TEST_F(ConfigFileTest, OverlappingAppendsKeepBothRecords) {
    using wsi::testkit::PausedFileCall;
    AdministrationServiceConfig first(Q7String(u"AdministrationServiceConfig.conf"), Q7String(folderPath));
    // Both objects are constructed before the file exists, so this one holds defaults and knows
    // nothing of the first record. Its append has to build on what the file holds when its turn
    // comes.
    AdministrationServiceConfig second(Q7String(u"AdministrationServiceConfig.conf"), Q7String(folderPath));
    fill(first, filledValues);
    {
        // Set up before the thread starts, so that the move cannot slip past it.
        PausedFileCall pause(PausedFileCall::move, "AdministrationServiceConfig.conf");
        std::thread one([&] { first.saveAppending(); });
        if (!pause.reached()) {
            // FAIL() returns from the test, and destroying a thread that is still joinable would
            // end the whole program.
            one.join();
            FAIL() << "the save ended without reaching the step";
        }
        // The second saver looks up its folder for its turn's name, then waits for the turn.
        PausedFileCall asks(PausedFileCall::create, "Services", false);
        std::thread two([&] { second.saveAppending(); });
        // Expected, not asserted: leaving here would destroy two threads that have not been
        // joined.
        EXPECT_TRUE(asks.reached());
        // Has to come before the joins, because the first saver stands in its move until then and
        // the second is waiting for the first.
        pause.release();
        one.join();
        two.join();
    }
    EXPECT_EQ(first.lastSaveError(), 0u);
    EXPECT_EQ(second.lastSaveError(), 0u);
    // The order is fixed: the first saver holds the turn, so its record comes first and the
    // defaults of the second follow.
    Bytes both = adminFile(filledValues);
    const Bytes defaults = adminFile(adminDefaults);
    both.insert(both.end(), defaults.begin(), defaults.end());
    EXPECT_EQ(fileBytes(adminPath), both);
}

// A load paused in the middle of its read, the file open (without delete sharing, as the run
// time opens): it reads in the savers' turn, so a save or an append of another object meanwhile
// waits for it instead of failing at its move, and the load has the previous record whole.
TEST_F(ConfigFileTest, ASaveWaitsForALoadInTheMiddleOfItsRead) {
    using wsi::testkit::PausedFileCall;
    AdminValues changed = filledValues;
    changed.port = 1234;
    const struct Case {
        const char* what;
        bool appending;
    } cases[] = {{"a save", false}, {"an append", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(adminPath, adminFile(filledValues));
        AdministrationServiceConfig saver(Q7String(u"AdministrationServiceConfig.conf"), Q7String(folderPath));
        fill(saver, changed);
        std::unique_ptr<AdministrationServiceConfig> loaded;
        PausedFileCall reads(PausedFileCall::read, "AdministrationServiceConfig.conf");
        // Constructing the record is the load, and it stops in its read with the file open.
        std::thread loading([&] {
            loaded = std::make_unique<AdministrationServiceConfig>(Q7String(u"AdministrationServiceConfig.conf"),
                                                                   Q7String(folderPath));
        });
        if (reads.reached()) {
            Q7SaveLock turn(adminPath);
            // Asks for the savers' turn on the same path with a wait of 0. It has to be refused,
            // since the paused load holds the turn.
            EXPECT_FALSE(turn.acquire(0)) << "the load holds the file outside the savers' turn";
            // The lock object lives on to the end of this block, so a turn it did get would
            // otherwise keep the saver below waiting.
            turn.release();
            EXPECT_TRUE(wsi::testkit::runBesidePausedCall(reads, "Services", [&] {
                c.appending ? saver.saveAppending() : saver.save();
            }));
        } else {
            ADD_FAILURE() << "the load ended without reading the file";
        }
        // The other thread assigns loaded, so it may be looked at only after the join.
        loading.join();
        EXPECT_EQ(saver.lastSaveError(), 0u);
        // The load began first and must show the old port 65535, although the file holds 1234 in
        // its newest record by now.
        expectValues(*loaded, filledValues, "loaded");
        Bytes expected = c.appending ? adminFile(filledValues) : Bytes{};
        const Bytes saved = adminFile(changed);
        expected.insert(expected.end(), saved.begin(), saved.end());
        EXPECT_EQ(fileBytes(adminPath), expected);
    }
}

// A file whose path is up to MAX_PATH - 1 characters long is saved and appended to as it was
// A record whose writing fails halfway (an error of its code, memory refused) leaves the file as
// it was, whether saved or appended, and the save reports it.
TEST_F(ConfigFileTest, ARecordFailingHalfwayLeavesTheFile) {
    // Its archive() writes one item and then throws, so the record is already partly produced when
    // the failure comes.
    struct Failing : AdministrationServiceConfig {
        // Keeps the pointer and not a copy of the text, which is enough for the string literals
        // passed in below.
        explicit Failing(const char* kind) : AdministrationServiceConfig(Q7String(u"AdministrationServiceConfig.conf"), Q7String(folderPath)), kind(kind) {}
        void archive(Q7Archive& archive) const override {
            archive.write<uint16_t>(6, listeningPort, u"");
            if (std::string(kind) == "memory") throw std::bad_alloc();
            throw std::runtime_error("a record's own failure");
        }
        const char* kind;
    };
    {
        AdministrationServiceConfig admin(Q7String(u"AdministrationServiceConfig.conf"), Q7String(folderPath));
        fill(admin, filledValues);
        admin.save();
        ASSERT_EQ(admin.lastSaveError(), 0u);
    }
    const Bytes previous = fileBytes(adminPath);
    for (const char* kind : {"memory", "code"}) {
        for (const bool appending : {false, true}) {
            SCOPED_TRACE(::testing::Message() << kind << (appending ? " appending" : " saving"));
            Failing failing(kind);
            // The exception has to be caught inside the save and turned into an error code. A
            // caller sees it only through lastSaveError().
            EXPECT_NO_THROW(appending ? failing.saveAppending() : failing.save());
            EXPECT_NE(failing.lastSaveError(), 0u);
            EXPECT_EQ(fileBytes(adminPath), previous);
        }
    }
}

// Every file a save can write, up to the longest name a direct save takes and beyond, the
// load reads back.
TEST_F(ConfigFileTest, EveryFileASaveWritesIsLoaded) {
    const std::u16string name = u"AdministrationServiceConfig.conf";
    // MAX_PATH is 260 and counts the terminating zero, so 259 characters are the longest ordinary
    // path. The last two lengths go beyond it.
    for (const size_t length : {size_t(200), size_t(233), size_t(MAX_PATH - 1), size_t(MAX_PATH), size_t(300)}) {
        SCOPED_TRACE(length);
        // Folders of at most 60 characters down to the length, made beside the run time.
        std::u16string folder = u"C:";
        // The 2 taken off is for the backslashes before the new folder and before the file name.
        // For 200 the folders get 60, 60 and 42 characters: 2 + 61 + 61 + 43 = 167, and one
        // backslash with the 32-character name makes 200.
        while (folder.size() + 1 + name.size() < length)
            folder += u"\\" + std::u16string(std::min<size_t>(60, length - name.size() - folder.size() - 2), u'f');
        ASSERT_EQ(folder.size() + 1 + name.size(), length);
        std::filesystem::create_directories(machine->hostPath(folder));
        {
            // The braces are needed: with parentheses, this line would declare a function with
            // parameters called name and folder.
            AdministrationServiceConfig admin{Q7String(name), Q7String(folder)};
            fill(admin, filledValues);
            admin.save();
            ASSERT_EQ(admin.lastSaveError(), 0u);
        }
        AdministrationServiceConfig loaded{Q7String(name), Q7String(folder)};
        expectValues(loaded, filledValues, "read back");
        // The search starts behind "C:\" and finds the end of the first folder, so removing that
        // one takes the whole chain with it.
        std::filesystem::remove_all(machine->hostPath(folder.substr(0, folder.find(u'\\', 3))));
    }
}

// written directly, hidden and with its attributes kept; a read-only one is not replaced.
TEST_F(ConfigFileTest, LongPathsAndAttributesAreKeptThroughASave) {
    const std::u16string name = u"AdministrationServiceConfig.conf";
    for (const size_t length : {size_t(233), size_t(245), size_t(MAX_PATH - 1)}) {
        for (const DWORD attributes : {DWORD(FILE_ATTRIBUTE_HIDDEN), DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
                                       DWORD(FILE_ATTRIBUTE_READONLY)}) {
            SCOPED_TRACE(::testing::Message() << length << " " << attributes);
            // Folders of at most 60 characters down to the length.
            std::u16string folder = u"C:";
            while (folder.size() + 1 + name.size() < length)
                folder += u"\\" + std::u16string(std::min<size_t>(60, length - name.size() - folder.size() - 2), u'f');
            const std::u16string path = folder + u"\\" + name;
            ASSERT_EQ(path.size(), length);
            AdministrationServiceConfig admin{Q7String(name), Q7String(folder)};
            // The file has to exist before attributes can be set on it, and this record of
            // defaults is the content that the append must keep.
            admin.save();
            ASSERT_EQ(admin.lastSaveError(), 0u);
            ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes));
            // Reads back what the system reports, so the comparison after the save does not depend
            // on it returning exactly the bits that were asked for.
            const DWORD before = GetFileAttributesW(path.c_str());
            fill(admin, filledValues);
            admin.saveAppending();
            const bool readOnly = attributes == FILE_ATTRIBUTE_READONLY;
            // The read-only file refuses the append with ERROR_ACCESS_DENIED and keeps its one
            // record. The hidden and system files take the second record like any other.
            EXPECT_EQ(admin.lastSaveError(), readOnly ? static_cast<uint32_t>(ERROR_ACCESS_DENIED) : 0u);
            Bytes expected = adminFile(adminDefaults);
            if (!readOnly) {
                const Bytes added = adminFile(filledValues);
                expected.insert(expected.end(), added.begin(), added.end());
            }
            EXPECT_EQ(fileBytes(path), expected);
            EXPECT_EQ(GetFileAttributesW(path.c_str()), before);
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            std::filesystem::remove_all(machine->hostPath(folder.substr(0, folder.find(u'\\', 3))));
        }
    }
}

}  // namespace
