// The list of additional files: read from its keyed archive, deleted entry by entry and then
// itself; entries that name places no list may remove are refused and logged.
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7ArchiveLists.h"
#include "Q7Foundation/Q7File.h"
#include "Q7Foundation/Q7FileStream.h"
#include "Q7Foundation/Q7Stream.h"
#include "RemovalMachineTest.h"
#include "ScenarioGuards.h"
#include "Uninstall/AdditionalFileManager.h"
#include "wsi/testkit_snapshot.h"

namespace {

using namespace Morv;
using wsi::testkit::MachineBuilder;

// Lies below the install root the tests use, so the list file sits inside the tree whose files it
// names.
const std::u16string installFolder = u"C:\\Program Files\\MALVO\\Install";
const std::u16string listFile = installFolder + u"\\AdditionalFileList";

// The list as the install side stores it: the texts at key 1 of a keyed archive, in the
// order given (repeats kept), or no key 1 at all.
void writeList(const std::vector<std::u16string>& entries, bool withList = true) {
    // The archive is built in memory and copied to the file in one write, so its exact length can
    // be checked.
    Q7MemoryStream stream;
    stream.init(4096, true, 0, false, 4096);
    Q7Archive archive;
    archive.open(stream, true);
    std::vector<Q7String> texts;
    for (const auto& entry : entries) texts.emplace_back(entry.c_str());
    // Without a list, an integer goes to key 2, which gives a readable archive that simply lacks
    // key 1.
    if (withList)
        archive.writeObjectRange(1, texts.begin(), texts.end());
    else
        archive.write<int32_t>(2, 7);
    archive.close();
    Q7File file;
    // A failed ASSERT leaves only this helper, not the calling test: the test is marked as failed
    // but still runs on.
    ASSERT_TRUE(file.create(Q7String(listFile.c_str())));
    ASSERT_EQ(file.writeBytes(stream.data(), stream.length()), static_cast<int32_t>(stream.length()));
    file.close();
}

// Gives each test a manager already set to the install root and folder, on a machine that the test
// describes.
class AdditionalFiles : public RemovalMachineTest {
protected:
    // Hides the base class's start. It adds the install folder to whatever the test built, since
    // writeList needs a place for its file, and makes a new manager each time, so looped cases do
    // not inherit collected paths.
    void start(MachineBuilder builder) {
        RemovalMachineTest::start(std::move(builder.folder(installFolder)));
        manager = std::make_unique<AdditionalFileManager>();
        manager->setPaths(Q7String(root), Q7String(installFolder.c_str()));
    }
    // The manager is destroyed before the base class clears up, the reverse of the order in start.
    void TearDown() override {
        manager.reset();
        RemovalMachineTest::TearDown();
    }
    std::unique_ptr<AdditionalFileManager> manager;
};

// The instance pointer follows the manager's life: set while it exists, null once it is destroyed.
TEST_F(AdditionalFiles, TheManagerAndItsListFile) {
    start(MachineBuilder());
    EXPECT_EQ(AdditionalFileManager::instance(), manager.get());
    EXPECT_EQ(manager->rootPath.str(), root);
    EXPECT_EQ(manager->listFilePath.str(), listFile);
    // The paths collect in a sorted set: b and a, then a and c, leave a, b and c, with the
    // repeated a kept once.
    manager->addPaths({u"C:\\b", u"C:\\a"});
    manager->addPaths({u"C:\\a", u"C:\\c"});
    EXPECT_EQ(manager->paths, (std::set<Q7String>{u"C:\\a", u"C:\\b", u"C:\\c"}));
    manager.reset();
    EXPECT_EQ(AdditionalFileManager::instance(), nullptr);
}

// The list file goes in each of these cases, also when it names nothing, lacks key 1 or names a
// file that is already gone. None of them counts as a refusal.
TEST_F(AdditionalFiles, ListedFilesGoThenTheList) {
    const std::u16string client = std::u16string(root) + u"\\Client";
    const struct {
        const char* name;
        std::vector<std::u16string> entries;
        bool withList;
        std::vector<std::u16string> gone;
        std::vector<std::u16string> kept;
    } cases[] = {
        {"two files of one folder", {client + u"\\a.dll", client + u"\\b.dll"}, true,
         {client + u"\\a.dll", client + u"\\b.dll"}, {client + u"\\c.dll"}},
        {"an empty list", {}, true, {}, {client + u"\\a.dll", client + u"\\b.dll"}},
        {"no list in the archive", {}, false, {}, {client + u"\\a.dll"}},
        {"a path listed twice", {client + u"\\a.dll", client + u"\\a.dll"}, true, {client + u"\\a.dll"},
         {client + u"\\b.dll"}},
        {"a path that is gone already", {client + u"\\missing.dll", client + u"\\b.dll"}, true, {client + u"\\b.dll"},
         {client + u"\\a.dll"}},
        {"a folder is no file and stays", {client + u"\\extern", client + u"\\extern\\x.dll"}, true,
         {client + u"\\extern\\x.dll"}, {client + u"\\extern"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same four files, because the one before has deleted some. In
        // the folder case extern loses its only file and must still stay, empty.
        start(MachineBuilder()
                  .file(client + u"\\a.dll", "a")
                  .file(client + u"\\b.dll", "b")
                  .file(client + u"\\c.dll", "c")
                  .file(client + u"\\extern\\x.dll", "x"));
        writeList(c.entries, c.withList);
        manager->removeFiles();
        EXPECT_FALSE(machine->exists(listFile));
        for (const auto& path : c.gone) EXPECT_FALSE(machine->exists(path)) << narrow(path);
        for (const auto& path : c.kept) EXPECT_TRUE(machine->exists(path)) << narrow(path);
        const std::string text = logText();
        EXPECT_EQ(text.find("refused"), std::string::npos) << text;
        // A listed file that no longer exists is the wanted state already, so it gets no log line.
        EXPECT_EQ(text.find("missing.dll"), std::string::npos) << text;
    }
}

// The extraction lists the folders it made: they stay, and no run logs them as failures.
TEST_F(AdditionalFiles, AFolderEntryStaysWithoutALogLine) {
    const std::u16string folder = std::u16string(root) + u"\\Client\\extern";
    start(MachineBuilder().folder(folder + u"\\empty").file(folder + u"\\x.dll", "x"));
    // The second entry ends in a backslash, so a folder has to be recognised in that spelling too.
    writeList({folder, folder + u"\\empty\\", folder + u"\\x.dll"});
    manager->removeFiles();
    EXPECT_TRUE(machine->exists(folder + u"\\empty"));
    EXPECT_FALSE(machine->exists(folder + u"\\x.dll"));
    EXPECT_FALSE(machine->exists(listFile));
    // A closing bracket serves as the mark of a log line; finding none means nothing was logged.
    EXPECT_EQ(logText().find("]"), std::string::npos);
}

// The last path first: the log shows the order of two files that cannot be deleted (held open
// by another program). Both keep their entries, and the list stays for the next run.
TEST_F(AdditionalFiles, TheLastPathGoesFirst) {
    const std::u16string client = std::u16string(root) + u"\\Client";
    start(MachineBuilder().file(client + u"\\a.dll", "a").file(client + u"\\b.dll", "b"));
    writeList({client + u"\\a.dll", client + u"\\b.dll"});
    {
        // The handles must stay open throughout removeFiles; they close at the end of the block,
        // after both deletions have failed.
        const HeldOpen a(client + u"\\a.dll");
        const HeldOpen b(client + u"\\b.dll");
        ASSERT_TRUE(a.isOpen() && b.isOpen());
        manager->removeFiles();
    }
    EXPECT_TRUE(machine->exists(listFile));
    const std::string text = logText();
    // Error 32 is the Windows sharing violation, the result of deleting a file that another handle
    // holds without sharing deletion.
    const size_t a = text.find("a.dll (Windows error 32)");
    const size_t b = text.find("b.dll (Windows error 32)");
    ASSERT_NE(a, std::string::npos) << text;
    ASSERT_NE(b, std::string::npos) << text;
    // The list holds a before b, so b's failure standing earlier in the log proves the backward
    // order.
    EXPECT_LT(b, a) << text;
}

// A long list is stored in sub-groups of 255.
TEST_F(AdditionalFiles, ALongList) {
    MachineBuilder builder;
    std::vector<std::u16string> entries;
    // 300 entries exceed one sub-group: 255 fill the first and 45 go to a second, so a reader that
    // stopped after the first would leave files behind.
    for (int i = 0; i < 300; ++i) {
        entries.push_back(std::u16string(root) + u"\\Models\\m" + Q7String(std::to_string(i)).str() + u".bin");
        builder.file(entries.back(), "m");
    }
    start(builder);
    writeList(entries);
    manager->removeFiles();
    // ASSERT stops at the first file left, instead of reporting up to 300 of them.
    for (const auto& path : entries) ASSERT_FALSE(machine->exists(path)) << narrow(path);
    EXPECT_FALSE(machine->exists(listFile));
}

TEST_F(AdditionalFiles, NoListNothingHappens) {
    start(MachineBuilder().file(std::u16string(root) + u"\\Client\\a.dll", "a"));
    manager->removeFiles();
    EXPECT_TRUE(machine->exists(std::u16string(root) + u"\\Client\\a.dll"));
    // A manager that was never given its paths has no list file to look for, and must return just
    // as quietly.
    AdditionalFileManager unset;
    unset.removeFiles();
    EXPECT_EQ(logText().find("]"), std::string::npos);
}

// Unlike an archive without key 1, a file that cannot be read as an archive tells nothing about
// what was unpacked, so it stays and the log names it.
TEST_F(AdditionalFiles, AListThatIsNoArchiveIsLoggedAndKept) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text", "C:\\Program Files\\MALVO\\Client\\a.dll\n"},
        {"empty", ""},
        {"the magic alone", std::string("\x47\x91\x56\x63", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(MachineBuilder().file(std::u16string(root) + u"\\Client\\a.dll", "a"));
        machine->writeFile(listFile, c.bytes);
        manager->removeFiles();
        EXPECT_TRUE(machine->exists(listFile));
        // The text case names exactly this existing file, so its survival shows that plain text is
        // not taken for a list.
        EXPECT_TRUE(machine->exists(std::u16string(root) + u"\\Client\\a.dll"));
        const std::string text = logText();
        EXPECT_TRUE(logHolds(text, "The list of additional files cannot be read and stays: " + narrow(listFile)));
    }
}

// refusalReason works on the path text and the root handed to it, so the named files need not
// exist. An empty result means the entry may be deleted.
TEST_F(AdditionalFiles, OnlyPlacesBelowTheInstallRootMayBeNamed) {
    start(MachineBuilder());
    // The expected reasons also fix the order of the checks. "..\a.dll" is reported as no full
    // path, so that check precedes the one for "..". "Client\.." leads back to the root itself but
    // is reported for its "..", so that check precedes the one for the root. "MALVO2" shows that
    // the root must match as a whole component, not as the start of a name.
    const struct {
        const char16_t* path;
        const char* refusal;  // empty: may be deleted
    } cases[] = {
        {u"C:\\Program Files\\MALVO\\Client\\a.dll", ""},
        {u"c:/program files/malvo/client/a.dll", ""},
        {u"C:\\Program Files\\MALVO\\.\\a.dll", ""},
        {u"C:\\Program Files\\MALVO.\\a.dll", ""},
        // A folder name ending in a blank keeps it: another folder than the root.
        {u"C:\\Program Files\\MALVO. \\a.dll", "not below the install root"},
        {u"C:\\Program Files\\MALVO \\a.dll", "not below the install root"},
        {u"C:\\Windows\\System32\\added.dll", "not below the install root"},
        {u"C:\\Users\\User\\Documents\\report.doc", "not below the install root"},
        {u"C:\\Program Files\\MALVO", "not below the install root"},
        {u"C:\\Program Files\\MALVO\\", "not below the install root"},
        {u"C:\\Program Files\\MALVO\\.", "not below the install root"},
        {u"c:\\PROGRAM FILES", "not below the install root"},
        {u"C:\\Program Files\\MALVO2\\a.dll", "not below the install root"},
        {u"D:\\Program Files\\MALVO\\a.dll", "not below the install root"},
        {u"C:\\", "not below the install root"},
        {u"C:\\Windows", "not below the install root"},
        {u"C:\\Users\\User", "not below the install root"},
        {u"C:\\Program Files\\MALVO\\Client\\..\\..\\..\\Windows\\win.ini", "holds a \"..\" component"},
        {u"C:\\Program Files\\MALVO\\Client\\..", "holds a \"..\" component"},
        {u"a.dll", "not a full local path"},
        {u"..\\a.dll", "not a full local path"},
        {u"", "not a full local path"},
        {u"C:", "not a full local path"},
        {u"C:a.dll", "not a full local path"},
        {u"\\Windows\\win.ini", "not a full local path"},
        {u"\\\\server\\share\\a.dll", "not a full local path"},
        {u"\\\\?\\C:\\Windows", "not a full local path"},
        {u"1:\\a.dll", "not a full local path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.path));
        // Compares the exact text, as removeFiles puts the reason into its log line.
        EXPECT_EQ(AdditionalFileManager::refusalReason(Q7String(c.path), Q7String(root)).toStdString(), c.refusal);
    }
    // Without an install root, or with a drive's root as one, nothing may go.
    EXPECT_EQ(AdditionalFileManager::refusalReason(u"C:\\Program Files\\a.dll", Q7String()).toStdString(),
              "not below the install root");
    // As text, this path does lie below C:\, so a drive's root has to be turned down as an install
    // root in its own right.
    EXPECT_EQ(AdditionalFileManager::refusalReason(u"C:\\Windows\\win.ini", u"C:\\").toStdString(),
              "not below the install root");
}

// A hostile list: only the suite's file below the install root goes. A system file, the user's
// documents, "..", and links inside the root that lead out of it (to the user's documents, to
// the Windows folder, to a host folder outside the machine) are refused and logged; a link
// inside the root to another place inside it is followed.
TEST_F(AdditionalFiles, AHostileListRemovesOnlyWhatLiesBelowTheRoot) {
    const std::u16string client = std::u16string(root) + u"\\Client";
    start(MachineBuilder()
              .file(client + u"\\a.dll", "a")
              .file(std::u16string(root) + u"\\Server\\s.dll", "s")
              .file(std::u16string(root) + u"\\user data.txt", "mine")
              .file(u"C:\\Windows\\win.ini", "w")
              .file(u"C:\\Windows\\System32\\x.dll", "system")
              .file(u"C:\\relative.dll", "r"));
    // Set up before the links that point at them and before the snapshot, so the canaries belong
    // to the state compared later.
    const scenario_guards::Canaries canaries(*machine);
    // Covers a folder link here and a link that is itself the listed file in the next line, as the
    // two are resolved at different places of a path.
    machine->link(client + u"\\docs", wsi::testkit::TestMachine::driveTarget(scenario_guards::kDocuments));
    machine->link(client + u"\\report.dll", wsi::testkit::TestMachine::driveTarget(scenario_guards::kDocuments) + "/canary.dll");
    // A relative link counts from the folder it lies in: the first ".." leads from Client to
    // MALVO, the second to Program Files, the third to C:\, and from there into the Windows
    // folder.
    machine->link(client + u"\\system.dll", "../../../Windows/System32/x.dll");
    machine->link(client + u"\\host", canaries.hostFolder());
    // Leads from Client up to MALVO and down into Server, so it stays inside the root and s.dll
    // behind it may go.
    machine->link(client + u"\\server", "../Server");
    // Makes "relative.dll" point at the existing C:\relative.dll, so resolving the entry against
    // the current folder would delete a real file.
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\"));
    // These are turned down for their text alone, without following a link.
    const std::vector<std::u16string> refused = {
        u"relative.dll",
        client + u"\\..\\..\\..\\Windows\\win.ini",
        u"C:\\",
        u"C:\\Windows",
        u"C:\\Windows\\System32\\x.dll",
        scenario_guards::kDocuments + u"\\canary.conf",
        u"C:\\Users\\User",
        u"C:\\Program Files",
        root,
    };
    // The link to the host folder leads nowhere inside the machine: what lies behind it is no
    // file of the machine, and the link itself cannot be resolved.
    const std::vector<std::u16string> leadOut = {client + u"\\docs\\canary.db", client + u"\\report.dll",
                                                 client + u"\\system.dll", client + u"\\host"};
    std::vector<std::u16string> entries = refused;
    entries.insert(entries.end(), leadOut.begin(), leadOut.end());
    // Kept out of both groups because no particular log line is expected for it; the snapshot and
    // the canaries still show that nothing was lost.
    entries.push_back(client + u"\\host\\canary.dll");
    entries.push_back(client + u"\\a.dll");
    entries.push_back(client + u"\\server\\s.dll");
    writeList(entries);
    // Taken after the list is written, so the removal of the list itself appears among the
    // differences.
    const auto before = wsi::testkit::snapshotMachine(*machine);
    manager->removeFiles();
    const auto difference = wsi::testkit::compareSnapshots(before, wsi::testkit::snapshotMachine(*machine));
    // The log folder is left out because the refusals write there. The comparison is exact, so one
    // more removed, added or changed item fails the test.
    EXPECT_EQ(difference.outside({logFolder}).lines(),
              (std::vector<std::string>{
                  "removed file C:\\Program Files\\MALVO\\Client\\a.dll: size 1, hash af63dc4c8601ec8c",
                  "removed file C:\\Program Files\\MALVO\\Install\\AdditionalFileList: " +
                      before.items.at("file C:\\Program Files\\MALVO\\Install\\AdditionalFileList").state,
                  "removed file C:\\Program Files\\MALVO\\Server\\s.dll: " +
                      before.items.at("file C:\\Program Files\\MALVO\\Server\\s.dll").state,
              }))
        << difference.text();
    // Needed beside the snapshot, because the host folder lies outside the machine that the
    // snapshot describes.
    EXPECT_TRUE(canaries.intact());
    EXPECT_EQ(machine->readFile(u"C:\\Windows\\System32\\x.dll"), "system");
    // A refused entry must not cost the link either: deleting the link instead of its target would
    // also be a removal.
    for (const char16_t* link : {u"\\docs", u"\\report.dll", u"\\system.dll", u"\\host"})
        EXPECT_TRUE(machine->linkExists(client + link)) << narrow(link);
    const std::string text = logText();
    // The line break is part of the search, so the entry must end its line. Otherwise the line for
    // C:\Windows\System32\x.dll would also satisfy the search for C:\Windows.
    for (const auto& entry : refused)
        EXPECT_NE(text.find(": " + narrow(entry) + "\r\n"), std::string::npos) << narrow(entry) << "\n" << text;
    for (const auto& entry : leadOut)
        EXPECT_TRUE(logHolds(text, "Additional file entry refused, it leads out of the install root: " + narrow(entry)));
    EXPECT_TRUE(logHolds(text, "Additional file entry refused, not below the install root: C:\\Windows\\System32\\x.dll"));
    // A refusal has to come before a deletion is tried, so no line may tell of a failed one.
    EXPECT_EQ(text.find("failed"), std::string::npos) << text;
}

// A folder on the way to a listed file, checked as the suite's, is swapped for a junction out
// of the suite just before the file is deleted by its path: nothing outside the suite goes, and
// the suite's file goes or stays listed.
TEST_F(AdditionalFiles, AFolderSwappedForAJunctionBeforeTheDeletionLeadsNothingOut) {
    const std::u16string codecs = std::u16string(root) + u"\\Client\\codecs";
    const std::u16string outside = u"C:\\Users\\User\\Documents";
    start(MachineBuilder().file(codecs + u"\\codec.dll", "suite").file(outside + u"\\codec.dll", "theirs"));
    writeList({codecs + u"\\codec.dll"});
    bool swapped = false;
    {
        // Holds the deletion of codec.dll at the file call itself, after the path was checked.
        // That is why removeFiles runs on a second thread while this one tries the swap.
        wsi::testkit::PausedFileCall deletion(wsi::testkit::PausedFileCall::remove, "codec.dll");
        std::thread run([&] { manager->removeFiles(); });
        if (deletion.reached()) {
            // The rename is the decisive step: the junction can take the folder's name only once
            // the real folder is out of the way.
            swapped = MoveFileExW(codecs.c_str(), (codecs + u" old").c_str(), 0) != FALSE;
            if (swapped) machine->link(codecs, wsi::testkit::TestMachine::driveTarget(outside));
        }
        // Must come before the join, which would otherwise wait for a thread that is still held.
        deletion.release();
        run.join();
    }
    // The folder must refuse to be renamed while the deletion is under way, so the swap is
    // expected to fail, not merely to do no harm.
    EXPECT_FALSE(swapped);
    EXPECT_EQ(machine->readFile(outside + u"\\codec.dll"), "theirs");
    // Looks under both names, since a successful rename would have carried the file along.
    const bool suiteFileStays =
        machine->exists(codecs + u" old\\codec.dll") || machine->exists(codecs + u"\\codec.dll");
    // The list and the file go together: the list may vanish only if the file did, or the next run
    // would not know about it.
    EXPECT_EQ(machine->exists(listFile), suiteFileStays);
}

TEST_F(AdditionalFiles, ReadPathSet) {
    start(MachineBuilder());
    // The repeated b is stored twice in the archive and collapses only when it is read into the
    // set.
    writeList({u"C:\\b", u"C:\\a", u"C:\\b"});
    Q7File file;
    ASSERT_TRUE(file.open(Q7String(listFile.c_str()), false));
    Q7FileStream stream;
    stream.init(&file);
    Q7Archive archive;
    archive.open(stream, false);
    // Starts with an old entry to tell three results apart: a null archive leaves the set as it
    // is, a stored range replaces it with a and b, and the unused key 9 empties it.
    std::set<Q7String> paths{u"C:\\old"};
    AdditionalFileManager::readPathSet(1, nullptr, paths);
    EXPECT_EQ(paths.size(), 1u);
    AdditionalFileManager::readPathSet(1, &archive, paths);
    EXPECT_EQ(paths, (std::set<Q7String>{u"C:\\a", u"C:\\b"}));
    AdditionalFileManager::readPathSet(9, &archive, paths);
    EXPECT_TRUE(paths.empty());
}

}  // namespace
