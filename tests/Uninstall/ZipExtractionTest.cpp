// Unpacking component archives made here at run time: stored, deflated and LZMA entries,
// folders, the list of unpacked paths, overwriting, an archive made by another zip writer
// (Python's), and damaged and hostile archives that must leave nothing outside the target
// and no broken file inside it.
#include <gtest/gtest.h>

#include "InstallLogText.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7SafeSave.h"
#include "Uninstall/UninstallInfo.h"
#include "Uninstall/ZipExtraction.h"
#include "ZipArchiveMaker.h"
#include "wsi/testkit.h"
#include "wsi/testkit_snapshot.h"

using namespace Morv;
using namespace wsi::testkit;
using ziptest::Entry;
using ziptest::Method;

namespace {

const std::u16string kArchive = u"C:\\Source\\package\\component.zip";
const std::u16string kTarget = u"C:\\Program Files\\MALVO\\Server";

std::string noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(random() & 0xFF);
    return out;
}

class ZipExtraction : public ::testing::Test {
protected:
    void SetUp() override {
        machine = MachineBuilder().folder(u"C:\\Source\\package").folder(kTarget).folder(u"C:\\Program Files\\MALVO\\Install").build();
        info = std::make_unique<::UninstallInfo>();
        info->installRoot = Q7String(u"C:\\Program Files\\MALVO");
        log = std::make_unique<InstallFileLog>();
        ASSERT_TRUE(log->start(info->installFolder(), u"install", 0));
    }
    void TearDown() override {
        log.reset();
        info.reset();
        machine.reset();
    }

    void write(const std::vector<Entry>& entries) { ziptest::writeZip(machine->hostPath(kArchive), entries); }
    std::u16string in(const std::u16string& relative) const { return kTarget + u"\\" + relative; }

    std::string logText() { return installLogText(*log, *info, *machine); }

    // Every file below the target, by its path relative to it (zip separators), with its content.
    std::map<std::string, std::string> filesInTarget() const {
        std::map<std::string, std::string> files;
        const std::filesystem::path root = machine->hostPath(kTarget);
        for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
            if (!item.is_regular_file()) continue;
            std::ifstream file(item.path(), std::ios::binary);
            files[std::filesystem::relative(item.path(), root).generic_string()] =
                std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        return files;
    }

    std::unique_ptr<TestMachine> machine;
    std::unique_ptr<::UninstallInfo> info;
    std::unique_ptr<InstallFileLog> log;
};

TEST_F(ZipExtraction, StoredDeflatedAndLzmaEntriesAndFoldersAreUnpackedAndListed) {
    const std::string big = noise(70000, 1);  // several input buffers and output chunks
    const std::string text(30000, 'x');
    write({{"docs/", "", Method::Stored},
           {"a/b/c.txt", "stored text", Method::Stored},
           {"readme.txt", text, Method::Deflated},
           {"bin/tool.exe", big, Method::Lzma},
           {"bin/data.bin", big.substr(0, 40000) + text, Method::LzmaWithoutEndMarker},
           {"bin/empty.dat", "", Method::Lzma}});
    // With and without the trailing backslash the same paths come out.
    for (const std::u16string& target : {kTarget, kTarget + u"\\"}) {
        std::set<Q7String> extracted;
        ASSERT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(target), &extracted));
        const std::set<Q7String> expected = {Q7String(in(u"docs\\")), Q7String(in(u"a\\b\\c.txt")),
                                             Q7String(in(u"readme.txt")), Q7String(in(u"bin\\tool.exe")),
                                             Q7String(in(u"bin\\data.bin")), Q7String(in(u"bin\\empty.dat"))};
        EXPECT_EQ(extracted, expected);
        EXPECT_TRUE(std::filesystem::is_directory(machine->hostPath(in(u"docs"))));
        EXPECT_TRUE(std::filesystem::is_directory(machine->hostPath(in(u"a\\b"))));
        EXPECT_EQ(machine->readFile(in(u"a\\b\\c.txt")), "stored text");
        EXPECT_EQ(machine->readFile(in(u"readme.txt")), text);
        EXPECT_EQ(machine->readFile(in(u"bin\\tool.exe")), big);
        EXPECT_EQ(machine->readFile(in(u"bin\\data.bin")), big.substr(0, 40000) + text);
        EXPECT_TRUE(machine->exists(in(u"bin\\empty.dat")));
        EXPECT_EQ(machine->readFile(in(u"bin\\empty.dat")), "");
    }
    // A set without one: the paths are still unpacked.
    std::filesystem::remove(machine->hostPath(in(u"readme.txt")));
    EXPECT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), nullptr));
    EXPECT_EQ(machine->readFile(in(u"readme.txt")), text);
}

// Many entries whose data lies far from the archive's directory, over several blocks of the
// file and across their boundaries, in each method: every one comes out as it went in.
TEST_F(ZipExtraction, ManyEntriesSpreadOverTheArchiveComeOutWhole) {
    const Method methods[] = {Method::Stored, Method::Deflated, Method::Lzma, Method::LzmaWithoutEndMarker};
    std::vector<Entry> entries;
    std::map<std::string, std::string> expected;
    for (uint32_t i = 0; i < 400; ++i) {
        const std::string name = "part" + std::to_string(i % 7) + "/file" + std::to_string(i) + ".dat";
        std::string data = noise(700 + (i * 37) % 900, i);
        entries.push_back({name, data, methods[i % 4]});
        expected[name] = std::move(data);
    }
    write(entries);
    ASSERT_GT(std::filesystem::file_size(machine->hostPath(kArchive)), 4u * 65536u);
    ZipExtractionOutcome outcome;
    ASSERT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), nullptr, &outcome));
    EXPECT_TRUE(outcome.whole());
    EXPECT_EQ(outcome.unpacked, entries.size());
    EXPECT_EQ(filesInTarget(), expected);
}

TEST_F(ZipExtraction, AnArchiveOfAnotherZipWriterWithItsLzmaEntriesIsUnpacked) {
    const std::string script = machine->hostPath(u"C:\\Source\\make.py");
    {
        std::ofstream out(script);
        out << "import random, sys, zipfile\n"
               "random.seed(7)\n"
               "data = random.randbytes(50000)\n"
               "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
               "    z.writestr('lzma/noise.bin', data, compress_type=zipfile.ZIP_LZMA)\n"
               "    z.writestr('lzma/text.txt', b'line of text\\n' * 4000, compress_type=zipfile.ZIP_LZMA)\n"
               "    z.writestr('deflated.txt', b'abc' * 1000, compress_type=zipfile.ZIP_DEFLATED)\n"
               "    z.writestr('stored.bin', data[:1000], compress_type=zipfile.ZIP_STORED)\n"
               "    z.writestr('folder/', b'')\n"
               "open(sys.argv[1] + '.noise', 'wb').write(data)\n";
    }
    const std::string archive = machine->hostPath(kArchive);
    // Debian's interpreter, not a wrapper that another tool put first on the path.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string command = python + " '" + script + "' '" + archive + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "python3 is needed (tools/install-deps.sh installs it)";
    std::ifstream noiseFile(archive + ".noise", std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(noiseFile)), std::istreambuf_iterator<char>());
    ASSERT_EQ(data.size(), 50000u);

    std::set<Q7String> extracted;
    ASSERT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted));
    EXPECT_EQ(extracted.size(), 5u);
    EXPECT_EQ(machine->readFile(in(u"lzma\\noise.bin")), data);
    std::string lines;
    for (int i = 0; i < 4000; ++i) lines += "line of text\n";
    EXPECT_EQ(machine->readFile(in(u"lzma\\text.txt")), lines);
    std::string abc;
    for (int i = 0; i < 1000; ++i) abc += "abc";
    EXPECT_EQ(machine->readFile(in(u"deflated.txt")), abc);
    EXPECT_EQ(machine->readFile(in(u"stored.bin")), data.substr(0, 1000));
    EXPECT_TRUE(extracted.count(Q7String(in(u"folder\\"))));
}

TEST_F(ZipExtraction, ExistingFilesAreOverwrittenAndAFolderOfTheNameIsPassedOver) {
    machine->writeFile(in(u"config.ini"), std::string(5000, 'o'));
    std::filesystem::create_directories(machine->hostPath(in(u"busy")));
    write({{"config.ini", "new", Method::Deflated}, {"busy", "file where a folder is", Method::Stored}, {"z.txt", "z"}});
    std::set<Q7String> extracted;
    ASSERT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted));
    EXPECT_EQ(machine->readFile(in(u"config.ini")), "new");
    EXPECT_TRUE(std::filesystem::is_directory(machine->hostPath(in(u"busy"))));
    EXPECT_EQ(machine->readFile(in(u"z.txt")), "z");
}

TEST_F(ZipExtraction, EmptyArchivesMissingArchivesAndAnEmptyTarget) {
    write({});
    std::set<Q7String> extracted;
    EXPECT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted));
    EXPECT_TRUE(extracted.empty());
    EXPECT_FALSE(extractZipArchive(Q7String(u"C:\\Source\\missing.zip"), Q7String(kTarget), &extracted));
    EXPECT_FALSE(extractZipArchive(Q7String(kArchive), Q7String(), &extracted));
    machine->writeFile(u"C:\\Source\\not.zip", "this is no archive at all");
    EXPECT_FALSE(extractZipArchive(Q7String(u"C:\\Source\\not.zip"), Q7String(kTarget), &extracted));
    EXPECT_TRUE(extracted.empty());
}

// Names that would land outside the target folder are refused and logged; the others of the
// same archive are unpacked.
TEST_F(ZipExtraction, EntriesNamedOutsideTheTargetAreRefusedAndLogged) {
    machine->writeFile(u"C:\\Program Files\\MALVO\\keep.txt", "mine");
    const char* const hostile[] = {
        "../evil.txt",        "a/../../evil.txt",   "..\\evil.txt",      "a\\..\\..\\..\\evil.txt",
        "/evil.txt",          "\\evil.txt",         "C:/Windows/evil.txt", "C:evil.txt",
        "D:\\evil.txt",       "a/.../evil.txt",     "a/. ./evil.txt",    "..",
        "../keep.txt",        "file.txt:stream",    "\\\\server\\share\\evil.txt", "./../evil.txt",
    };
    std::vector<Entry> entries;
    for (const char* name : hostile) entries.push_back({name, "evil", Method::Deflated});
    entries.push_back({"ok/inside.txt", "fine", Method::Lzma});
    entries.push_back({"a/b/../inside2.txt", "also fine?", Method::Stored});
    write(entries);
    const MachineSnapshot before = snapshotMachine(*machine);
    std::set<Q7String> extracted;
    ASSERT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted));
    const SnapshotDifference changes = compareSnapshots(before, snapshotMachine(*machine));
    // Only the one sound entry appears: inside the target and nowhere else.
    EXPECT_EQ(extracted, (std::set<Q7String>{Q7String(in(u"ok\\inside.txt"))}));
    EXPECT_EQ(machine->readFile(in(u"ok\\inside.txt")), "fine");
    EXPECT_EQ(changes.outside({kTarget + u"\\ok", u"C:\\Program Files\\MALVO\\Install"}).text(), "");
    EXPECT_EQ(machine->readFile(u"C:\\Program Files\\MALVO\\keep.txt"), "mine");
    const std::string text = logText();
    for (const char* name : hostile) {
        std::string shown = name;
        for (char& c : shown)
            if (c == '/') c = '\\';
        EXPECT_NE(text.find("Zip entry refused, " ), std::string::npos);
        EXPECT_NE(text.find(shown + " (C:\\Source\\package\\component.zip)"), std::string::npos) << name;
    }
    EXPECT_NE(text.find("a\\b\\..\\inside2.txt"), std::string::npos);
}

// Archives and entries that do not come out whole end with nothing of them written.
TEST_F(ZipExtraction, DamagedAndHostileEntriesLeaveNoFile) {
    const std::string zeros(8 << 20, '\0');
    const struct {
        const char* what;
        std::vector<Entry> bad;
        const char* logged;
    } cases[] = {
        {"CRC of a stored entry", {{"bad.bin", "payload", Method::Stored, 0x12345678u}}, "its CRC does not match"},
        {"CRC of a deflated entry", {{"bad.bin", std::string(5000, 'd'), Method::Deflated, 0x1u}}, "its CRC does not match"},
        {"CRC of an LZMA entry", {{"bad.bin", noise(3000, 3), Method::Lzma, 0x2u}}, "its CRC does not match"},
        {"stored entry claiming 4 GB", {{"bad.bin", "tiny", Method::Stored, std::nullopt, 4ull << 30}}, "beyond the limit"},
        {"LZMA entry claiming 4 GB", {{"bad.bin", "tiny", Method::Lzma, std::nullopt, 4ull << 30}}, "beyond the limit"},
        {"deflated zip bomb", {{"bad.bin", zeros, Method::Deflated}}, "beyond the compression limit"},
        {"LZMA zip bomb", {{"bad.bin", zeros, Method::Lzma}}, "beyond the compression limit"},
        {"deflated entry that claims more than it holds", {{"bad.bin", "short", Method::Deflated, std::nullopt, 900}},
         "ends early"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(machine->hostPath(kTarget));
        std::filesystem::create_directories(machine->hostPath(kTarget));
        std::vector<Entry> entries = c.bad;
        entries.push_back({"good.txt", "good", Method::Lzma});
        write(entries);
        const MachineSnapshot before = snapshotMachine(*machine);
        std::set<Q7String> extracted;
        EXPECT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted));
        EXPECT_EQ(extracted, (std::set<Q7String>{Q7String(in(u"good.txt"))}));
        EXPECT_FALSE(machine->exists(in(u"bad.bin")));
        EXPECT_EQ(machine->readFile(in(u"good.txt")), "good");
        EXPECT_EQ(compareSnapshots(before, snapshotMachine(*machine))
                      .outside({in(u"good.txt"), u"C:\\Program Files\\MALVO\\Install"})
                      .text(),
                  "");
    }
    const std::string text = logText();
    for (const auto& c : cases) EXPECT_NE(text.find(c.logged), std::string::npos) << c.what;
}

// Small entries, each of them allowed, that together promise far more than the archive holds.
TEST_F(ZipExtraction, AnArchiveWhoseEntriesTogetherExpandTooFarStopsUnpackingThem) {
    std::vector<Entry> entries;
    for (int i = 0; i < 40; ++i) entries.push_back({"part" + std::to_string(i) + ".bin", std::string(200000, '\0')});
    write(entries);
    std::set<Q7String> extracted;
    ASSERT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted));
    const uint64_t archiveSize = std::filesystem::file_size(machine->hostPath(kArchive));
    const uint64_t allowed = (archiveSize * kMaxZipCompressionRatio + kZipRatioFreeBytes) / 200000;
    EXPECT_EQ(extracted.size(), allowed);
    EXPECT_LT(extracted.size(), 40u);
    EXPECT_NE(logText().find("the archive's entries expand beyond the compression limit"), std::string::npos);
}

TEST_F(ZipExtraction, ACutArchiveOrADamagedEntryHeaderWritesNothing) {
    write({{"one.txt", std::string(10000, '1')}, {"two.txt", std::string(10000, '2'), Method::Lzma}});
    const std::string host = machine->hostPath(kArchive);
    const uint64_t size = std::filesystem::file_size(host);
    // Cut in the middle: the directory at the end is gone.
    std::filesystem::resize_file(host, size / 2);
    const MachineSnapshot before = snapshotMachine(*machine);
    std::set<Q7String> extracted;
    EXPECT_FALSE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted));
    EXPECT_TRUE(extracted.empty());
    EXPECT_TRUE(compareSnapshots(before, snapshotMachine(*machine)).empty());

    // A local header that disagrees with the directory: that entry is skipped.
    write({{"one.txt", "one", Method::Lzma}, {"two.txt", "two", Method::Deflated}});
    {
        std::fstream file(host, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(14);  // the first local header's CRC
        file.put('\x55');
    }
    ASSERT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted));
    EXPECT_EQ(extracted, (std::set<Q7String>{Q7String(in(u"two.txt"))}));
    EXPECT_FALSE(machine->exists(in(u"one.txt")));
}

TEST_F(ZipExtraction, ADamagedDeflateStreamLeavesNoShortFileAndTheNextEntryFollows) {
    write({{"first.bin", noise(20000, 5), Method::Deflated}, {"second.txt", "second", Method::Deflated}});
    const std::string host = machine->hostPath(kArchive);
    {
        std::fstream file(host, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(30 + 9 + 100);  // inside the first entry's data
        for (int i = 0; i < 64; ++i) file.put('\xFF');
    }
    std::set<Q7String> extracted;
    ASSERT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted));
    EXPECT_EQ(extracted, (std::set<Q7String>{Q7String(in(u"second.txt"))}));
    EXPECT_FALSE(machine->exists(in(u"first.bin")));
    EXPECT_EQ(machine->readFile(in(u"second.txt")), "second");
    EXPECT_NE(logText().find("Zip entry not unpacked, "), std::string::npos);
}

}  // namespace

namespace {

const std::u16string kReport = u"C:\\Users\\User\\Documents\\report.txt";
const std::string kReportText = "the user's own report, not the suite's";

// Links and second names planted in the target, at every place an entry passes on its way to
// its file: none is written through, and the user's file stays as it was, byte for byte.
TEST_F(ZipExtraction, NothingIsWrittenThroughALinkOrASecondNameOnTheWay) {
    const std::u16string documents = u"C:\\Users\\User\\Documents";
    const std::u16string malvo = u"C:\\Program Files\\MALVO";
    const struct {
        const char* what;
        const char* entry;
        std::function<void(TestMachine&)> plant;
        std::u16string base;  // the folder the caller vouches for; empty: the target's own folder
    } cases[] = {
        {"the target folder is a link", "report.txt",
         [&](TestMachine& m) {
             std::filesystem::remove_all(m.hostPath(kTarget));
             m.link(kTarget, TestMachine::driveTarget(documents));
         },
         {}},
        {"a folder of the target is a link", "docs/report.txt",
         [&](TestMachine& m) { m.link(in(u"docs"), TestMachine::driveTarget(documents)); }, {}},
        {"a folder deeper down is a link", "a/docs/report.txt",
         [&](TestMachine& m) { m.link(in(u"a\\docs"), TestMachine::driveTarget(documents)); }, {}},
        {"a folder entry through a link", "docs/inner/",
         [&](TestMachine& m) { m.link(in(u"docs"), TestMachine::driveTarget(documents)); }, {}},
        {"a link at the file's name", "report.txt",
         [&](TestMachine& m) { m.link(in(u"report.txt"), TestMachine::driveTarget(kReport)); }, {}},
        {"a relative link at the file's name", "report.txt",
         [&](TestMachine& m) { m.link(in(u"report.txt"), "../../../Users/User/Documents/report.txt"); }, {}},
        {"a second name of the user's file", "report.txt",
         [&](TestMachine& m) { std::filesystem::create_hard_link(m.hostPath(kReport), m.hostPath(in(u"report.txt"))); },
         {}},
        {"the target's folder below the install root is a link", "plugin/report.txt",
         [&](TestMachine& m) {
             std::filesystem::remove_all(m.hostPath(kTarget));
             m.link(kTarget, TestMachine::driveTarget(documents));
         },
         malvo},
    };
    // The target's own name on the host, a link there not followed.
    const std::filesystem::path targetOnHost =
        std::filesystem::path(machine->hostPath(u"C:\\Program Files\\MALVO")) / "Server";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(targetOnHost);
        std::filesystem::create_directories(targetOnHost);
        std::filesystem::remove_all(machine->hostPath(documents));
        machine->writeFile(kReport, kReportText);
        c.plant(*machine);
        write({{c.entry, "replaced by the archive", Method::Deflated}, {"fine.txt", "fine", Method::Stored}});
        const std::u16string target = c.base.empty() ? kTarget : kTarget + u"\\plugin";
        std::set<Q7String> extracted;
        ZipExtractionOutcome outcome;
        ASSERT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(target), &extracted, &outcome, Q7String(c.base)));
        EXPECT_EQ(machine->readFile(kReport), kReportText);
        std::vector<std::string> inDocuments;
        for (const auto& item : std::filesystem::recursive_directory_iterator(machine->hostPath(documents)))
            inDocuments.push_back(item.path().filename().string());
        EXPECT_EQ(inDocuments, std::vector<std::string>{"report.txt"});
        EXPECT_EQ(outcome.failed, c.base.empty() && std::string(c.what) != "the target folder is a link" ? 1u : 2u);
        // What was refused is not on the list the removal later deletes.
        for (const Q7String& path : extracted) EXPECT_EQ(path.str().find(u"report.txt"), std::u16string::npos);
    }
    EXPECT_NE(logText().find("Zip entry refused, a folder on its way is a link"), std::string::npos);
    EXPECT_NE(logText().find("Zip entry refused, a link is at its name"), std::string::npos);
    EXPECT_NE(logText().find("Zip entry refused, a second name of another file is at its name"), std::string::npos);
}

// An update over an installed version: an entry that does not come out whole leaves the
// previous file as it was, and no temporary file beside it.
TEST_F(ZipExtraction, AnEntryThatDoesNotComeOutWholeKeepsThePreviousFile) {
    const std::string previous = noise(3000, 9);
    const struct {
        const char* what;
        Entry entry;
    } cases[] = {
        {"a damaged CRC", {"Q7Codec.dll", noise(5000, 10), Method::Deflated, 0x1234u}},
        {"a damaged LZMA CRC", {"Q7Codec.dll", noise(5000, 10), Method::Lzma, 0x4321u}},
        {"a truncated entry", {"Q7Codec.dll", "short", Method::Stored, std::nullopt, 6000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine->writeFile(in(u"Q7Codec.dll"), previous);
        write({c.entry, {"other.dll", "other"}});
        std::set<Q7String> extracted;
        ZipExtractionOutcome outcome;
        ASSERT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted, &outcome));
        EXPECT_EQ(machine->readFile(in(u"Q7Codec.dll")), previous);
        EXPECT_EQ(outcome.failed, 1u);
        EXPECT_EQ(outcome.unpacked, 1u);
        EXPECT_FALSE(outcome.whole());
        EXPECT_EQ(extracted, (std::set<Q7String>{Q7String(in(u"other.dll"))}));
        std::set<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(machine->hostPath(kTarget)))
            names.insert(item.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"Q7Codec.dll", "other.dll"}));
    }
}

// A file-size limit stands in for a full disk.
TEST_F(ZipExtraction, AFullDiskKeepsThePreviousFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string previous = noise(3000, 11);
    machine->writeFile(in(u"Q7Codec.dll"), previous);
    write({{"Q7Codec.dll", noise(200000, 12), Method::Stored}});
    const auto extract = [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{65536, 65536};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(10);
        ZipExtractionOutcome outcome;
        if (!extractZipArchive(Q7String(kArchive), Q7String(kTarget), nullptr, &outcome)) std::_Exit(11);
        if (outcome.failed != 1 || outcome.unpacked != 0) std::_Exit(12);
        if (machine->readFile(in(u"Q7Codec.dll")) != previous) std::_Exit(13);
        size_t count = 0;
        for (const auto& item : std::filesystem::directory_iterator(machine->hostPath(kTarget))) count += item.exists();
        if (count != 1) std::_Exit(14);
        std::_Exit(0);
    };
    EXPECT_EXIT(extract(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// An archive whose directory is damaged part way: minizip stops at the damaged record, and
// the entries it never reached are not unpacked. That is no whole archive: each of them counts
// as failed, so the step that unpacks it fails and the previous version stays with its source.
TEST_F(ZipExtraction, EntriesADamagedDirectoryNeverReachesCountAsFailed) {
    const std::string previous = noise(3000, 13);
    const struct {
        const char* what;
        int record;  // the directory record whose signature is damaged
        uint32_t unpacked;
    } cases[] = {
        {"the first record", 0, 0},
        {"the second record", 1, 1},
        {"the last record", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine->writeFile(in(u"Q7Codec.dll"), previous);
        std::filesystem::remove(machine->hostPath(in(u"one.txt")));
        std::filesystem::remove(machine->hostPath(in(u"two.txt")));
        write({{"one.txt", "one", Method::Stored}, {"two.txt", "two", Method::Deflated},
               {"Q7Codec.dll", noise(4000, 14), Method::Lzma}});
        const std::string host = machine->hostPath(kArchive);
        std::string bytes;
        {
            std::ifstream file(host, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        size_t at = std::string::npos;
        for (int i = 0; i <= c.record; ++i) at = bytes.find(std::string("PK\x01\x02", 4), at + 1);
        ASSERT_NE(at, std::string::npos);
        {
            std::fstream file(host, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(static_cast<std::streamoff>(at));
            file.put('\x55');
        }
        std::set<Q7String> extracted;
        ZipExtractionOutcome outcome;
        extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted, &outcome);
        EXPECT_FALSE(outcome.whole());
        EXPECT_EQ(outcome.unpacked, c.unpacked);
        EXPECT_EQ(outcome.failed, 3u - c.unpacked);
        EXPECT_EQ(extracted.size(), c.unpacked);
        EXPECT_EQ(machine->readFile(in(u"Q7Codec.dll")), previous);
    }
    EXPECT_NE(logText().find("Zip archive's directory is damaged"), std::string::npos);
}

// Entries are unpacked as themselves whatever their names, those of the forms a whole-file
// save gives its lock and temporary files too (before and after the file they would belong
// to), and the new files' names take none of them; fresh and over a previous version.
TEST_F(ZipExtraction, EntriesOfEveryNameComeOutAsThemselvesAndStay) {
    const std::map<std::string, std::string> entries = {
        {"x.123-abcd.tmp", "a short temporary form"},
        {"x.4242-0123456789abcdef.tmp", "a save's temporary form"},
        {"x", "the file itself"},
        {"x.lock", "a lock's form with data"},
        {"empty/x.lock", ""},
        {"empty/x", "beside an empty lock"},
        {"x.~0123456789abcdef.new", "the form of a new file's name"},
        {"a/b/c/deep.txt", "nested"},
        {"plain.txt", "ordinary"},
    };
    for (const char* round : {"fresh", "over a previous version"}) {
        SCOPED_TRACE(round);
        std::vector<Entry> archive;
        std::set<Q7String> expected;
        std::map<std::string, std::string> contents;
        for (const auto& [name, data] : entries) {
            const std::string content = data + (std::string(round) == "fresh" ? "" : " again");
            archive.push_back({name, content});
            contents[name] = content;
            std::u16string path = in(wsi::toUtf16(name));
            std::replace(path.begin(), path.end(), u'/', u'\\');
            expected.insert(Q7String(path));
        }
        write(archive);
        std::set<Q7String> extracted;
        ZipExtractionOutcome outcome;
        ASSERT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted, &outcome));
        EXPECT_TRUE(outcome.whole());
        EXPECT_EQ(outcome.unpacked, entries.size());
        EXPECT_EQ(extracted, expected);
        // Listed is there, with its content, and nothing else is.
        EXPECT_EQ(filesInTarget(), contents);
    }
}

// Others' locks at names made from an entry's never hold the unpacking up: a whole-file save's
// turn for the entry's file, held by another thread, and a file "<entry>.lock" another program
// holds open and locked. Both stay as they were.
TEST_F(ZipExtraction, OthersLocksAtAnEntrysNamesHoldNothingUp) {
    const std::u16string entry = in(u"Q7Codec.dll");
    machine->writeFile(entry, "previous");
    machine->writeFile(entry + u".lock", "theirs");
    write({{"Q7Codec.dll", "new"}});
    const HANDLE lockFile = CreateFileW((entry + u".lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lockFile, INVALID_HANDLE_VALUE);
    OVERLAPPED at{};
    ASSERT_TRUE(LockFileEx(lockFile, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));
    std::promise<bool> held;
    std::promise<void> done;
    std::thread holder([&] {
        Q7SaveLock turn{Q7String(entry)};
        held.set_value(turn.acquire(0));
        done.get_future().wait();
        turn.release();
    });
    const bool turnHeld = held.get_future().get();
    ZipExtractionOutcome outcome;
    std::set<Q7String> extracted;
    const bool opened = extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted, &outcome);
    done.set_value();
    holder.join();
    UnlockFileEx(lockFile, 0, 1, 0, &at);
    CloseHandle(lockFile);
    ASSERT_TRUE(turnHeld);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(outcome.whole());
    EXPECT_EQ(extracted, (std::set<Q7String>{Q7String(entry)}));
    EXPECT_EQ(filesInTarget(), (std::map<std::string, std::string>{{"Q7Codec.dll", "new"}, {"Q7Codec.dll.lock", "theirs"}}));
}

// A failure half-way through an update: a write the disk refuses to one new file of several or
// a flush it refuses keeps every previous file; a name that cannot be moved in (a program
// holds the file open) keeps its previous file. No new file stays behind, and the unpacking
// is never taken for whole.
TEST_F(ZipExtraction, AFailureHalfWayKeepsThePreviousFiles) {
    const std::map<std::string, std::string> previous = {
        {"one.dll", "one previous"}, {"two.dll", "two previous"}, {"three.dll", "three previous"}};
    const struct {
        const char* what;
        std::optional<RefusedFileCall::Call> refused;
        std::string pattern;
        bool twoInUse;
        std::set<std::string> replaced;
    } cases[] = {
        {"a write refused to the second file", RefusedFileCall::write, "two.dll.*", false, {}},
        {"every flush refused", RefusedFileCall::flush, "*", false, {}},
        {"the second file in use", std::nullopt, "", true, {"one.dll", "three.dll"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, data] : previous) machine->writeFile(in(wsi::toUtf16(name)), data);
        write({{"one.dll", "one new"}, {"two.dll", "two new"}, {"three.dll", "three new"}});
        std::unique_ptr<RefusedFileCall> refusal;
        if (c.refused) refusal = std::make_unique<RefusedFileCall>(*c.refused, c.pattern, ERROR_DISK_FULL);
        // Shared for reading and writing, not for deleting: a running program's.
        const HANDLE inUse = c.twoInUse ? CreateFileW(in(u"two.dll").c_str(), GENERIC_READ,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                      FILE_ATTRIBUTE_NORMAL, nullptr)
                                        : INVALID_HANDLE_VALUE;
        ASSERT_EQ(inUse != INVALID_HANDLE_VALUE, c.twoInUse);
        std::set<Q7String> extracted;
        ZipExtractionOutcome outcome;
        ASSERT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted, &outcome));
        if (inUse != INVALID_HANDLE_VALUE) CloseHandle(inUse);
        refusal.reset();
        EXPECT_FALSE(outcome.whole());
        EXPECT_EQ(outcome.unpacked, c.replaced.size());
        std::map<std::string, std::string> expected = previous;
        std::set<Q7String> listed;
        for (const std::string& name : c.replaced) {
            expected[name] = name.substr(0, name.find('.')) + " new";
            listed.insert(Q7String(in(wsi::toUtf16(name))));
        }
        EXPECT_EQ(extracted, listed);
        EXPECT_EQ(filesInTarget(), expected);
    }
    EXPECT_NE(logText().find("Zip entry not unpacked, "), std::string::npos);
}

}  // namespace

namespace {

// Entries whose names meet on Windows (the same name twice, names differing only in case or
// spelled through "..", a folder and a file), and names past MAX_PATH: each entry comes out as
// itself, or the unpacking is not whole. Whatever is listed is there with its own entry's
// content, nothing else is left in the target, and a second run over the same target agrees.
TEST_F(ZipExtraction, EntriesThatMeetOrRunLongComeOutAsThemselvesOrTheUnpackingIsNotWhole) {
    const std::string longFile = std::string(235, 'L') + ".dll";  // its full path past MAX_PATH
    const std::string nearFile = std::string(216, 'N') + ".dll";  // within it; its new file's name is not
    const std::string longFolder = std::string(225, 'F') + "/x.txt";
    const struct {
        const char* what;
        std::vector<Entry> entries;
        bool whole = false;  // every entry must come out
    } cases[] = {
        {"two entries of one name", {{"x.dll", "first"}, {"x.dll", "second"}}},
        {"names differing only in case", {{"Readme.txt", "upper"}, {"readme.txt", "lower"}}},
        {"one name spelled through ..", {{"a/../x.dll", "through dots"}, {"x.dll", "direct"}}},
        {"a name with a trailing dot", {{"x.dll.", "with a dot"}, {"x.dll", "without"}}},
        {"a folder, then a file of its name", {{"d/", ""}, {"d", "file"}}},
        {"a file, then a folder of its name", {{"d", "file"}, {"d/", ""}}},
        {"a file, then a file in a folder of its name", {{"d", "file"}, {"d/x.txt", "inside"}}},
        {"a file past MAX_PATH", {{longFile, "long"}, {"short.txt", "short"}}},
        {"a file whose new file's name is past MAX_PATH", {{nearFile, "near"}, {"short.txt", "short"}}, true},
        {"a folder past MAX_PATH", {{longFolder, "deep"}, {"short.txt", "short"}}},
    };
    for (const auto& c : cases) {
        for (const char* round : {"fresh", "again"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + round);
            if (std::string(round) == "fresh") {
                std::filesystem::remove_all(machine->hostPath(kTarget));
                std::filesystem::create_directories(machine->hostPath(kTarget));
            }
            write(c.entries);
            std::set<Q7String> extracted;
            ZipExtractionOutcome outcome;
            ASSERT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted, &outcome));
            // The contents each listed file may have: its entries'.
            std::map<Q7String, std::set<std::string>> contents;
            std::set<Q7String> all;
            for (const Entry& entry : c.entries) {
                std::u16string path = in(wsi::toUtf16(entry.name));
                std::replace(path.begin(), path.end(), u'/', u'\\');
                all.insert(Q7String(path));
                if (path.back() != u'\\') contents[Q7String(path)].insert(entry.data);
            }
            EXPECT_TRUE(outcome.whole() || !c.whole);
            if (outcome.whole()) {
                EXPECT_EQ(extracted, all);
                EXPECT_EQ(outcome.unpacked, c.entries.size());
                for (const auto& [path, data] : contents) EXPECT_EQ(data.size(), 1u) << path.toStdString();
            }
            size_t listedFiles = 0;
            for (const Q7String& path : extracted) {
                ASSERT_TRUE(all.count(path)) << path.toStdString();
                if (path.str().back() == u'\\') continue;
                ++listedFiles;
                const std::string there = machine->readFile(fileApiPath(path));
                EXPECT_TRUE(contents[path].count(there)) << path.toStdString() << " holds \"" << there << "\"";
            }
            EXPECT_EQ(filesInTarget().size(), listedFiles);
        }
    }
}

}  // namespace

namespace {

// An update over previous files laid out as Windows may have them: another case, read-only,
// hidden and system. Each file either comes out with its new content and is listed, or keeps
// its previous content, is not listed and the unpacking is not whole; no second file of the
// name and no new file stay behind.
TEST_F(ZipExtraction, PreviousFilesOfAnyLayoutAreReplacedOrKeptWithTheUnpackingNotWhole) {
    const struct {
        const char* what;
        std::u16string previous;  // relative to the target
        DWORD attributes;
        std::string entry;
        bool mayFail;
    } cases[] = {
        {"another case", u"Q7Codec.dll", FILE_ATTRIBUTE_NORMAL, "q7codec.dll", false},
        {"a folder in another case", u"Bin\\Q7Codec.dll", FILE_ATTRIBUTE_NORMAL, "bin/Q7Codec.dll", false},
        {"read-only", u"Q7Codec.dll", FILE_ATTRIBUTE_READONLY, "Q7Codec.dll", true},
        {"hidden and system", u"Q7Codec.dll", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, "Q7Codec.dll", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(machine->hostPath(kTarget));
        std::filesystem::create_directories(machine->hostPath(kTarget));
        machine->writeFile(in(c.previous), "previous");
        ASSERT_TRUE(SetFileAttributesW(in(c.previous).c_str(), c.attributes));
        write({{c.entry, "new"}, {"other.txt", "other"}});
        std::set<Q7String> extracted;
        ZipExtractionOutcome outcome;
        ASSERT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted, &outcome));
        std::u16string listedAs = in(wsi::toUtf16(c.entry));
        std::replace(listedAs.begin(), listedAs.end(), u'/', u'\\');
        const std::string now = machine->readFile(in(c.previous));
        if (extracted.count(Q7String(listedAs))) {
            EXPECT_EQ(now, "new");
        } else {
            EXPECT_TRUE(c.mayFail);
            EXPECT_EQ(now, "previous");
            EXPECT_FALSE(outcome.whole());
        }
        EXPECT_EQ(machine->readFile(in(u"other.txt")), "other");
        EXPECT_EQ(filesInTarget().size(), 2u);
        SetFileAttributesW(in(c.previous).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

}  // namespace

namespace {

// New files an unpacking stopped before its end left beside the archive's entries go with the
// next unpacking; names of other forms, of files no entry has, and entries of the form stay.
TEST_F(ZipExtraction, NewFilesAStoppedUnpackingLeftBesideItsEntriesGo) {
    machine->writeFile(in(u"one.dll.~0123456789abcdef.new"), "left by a crash");
    machine->writeFile(in(u"sub\\two.dll.~fedcba9876543210.new"), "left by a crash");
    const std::vector<std::u16string> staying = {
        u"other.dll.~0123456789abcdef.new",  // no entry of that name
        u"one.dll.~0123456789abcde.new",     // not the form the unpacking makes
        u"one.dll.new",
    };
    for (const std::u16string& name : staying) machine->writeFile(in(name), "someone's");
    write({{"one.dll", "one new"}, {"sub/two.dll", "two new"}, {"one.dll.~aaaaaaaaaaaaaaaa.new", "an entry"}});
    std::set<Q7String> extracted;
    ZipExtractionOutcome outcome;
    ASSERT_TRUE(extractZipArchive(Q7String(kArchive), Q7String(kTarget), &extracted, &outcome));
    EXPECT_TRUE(outcome.whole());
    std::map<std::string, std::string> expected = {
        {"one.dll", "one new"}, {"sub/two.dll", "two new"}, {"one.dll.~aaaaaaaaaaaaaaaa.new", "an entry"}};
    for (const std::u16string& name : staying) expected[wsi::toUtf8(name)] = "someone's";
    EXPECT_EQ(filesInTarget(), expected);
}

}  // namespace
