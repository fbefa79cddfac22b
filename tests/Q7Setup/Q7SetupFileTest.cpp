// Setup files: the binary and XML files laid out byte by byte, read back into a set, every kind
// of damage ending in its status, the sticky status, the lock held from create to close, and
// files replaced only once they are complete.
#include <gtest/gtest.h>
#include <zlib.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AllocationGuard.h"
#include "ConfigurationSetTestSupport.h"
#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7File.h"
#include "Q7Foundation/Q7FileStream.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Setup/Q7SetupFile.h"
#include "wsi/testkit.h"
#include "wsi/testkit_fork.h"

namespace Morv::testing {
namespace {

using wsi::testkit::MachineBuilder;

const char16_t* const setupPath = u"C:\\setup\\admin.cfg";
const char16_t* const sidePath = u"C:\\setup\\admin.cfg.checksum";

uint32_t zlibAdler(const Bytes& bytes) {
    return static_cast<uint32_t>(::adler32(::adler32(0, nullptr, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

Bytes littleEndian(uint32_t value) {
    Bytes bytes;
    appendLittleEndian(bytes, value, 4);
    return bytes;
}

// A binary setup file of the items: the magic, the Adler-32 of what follows the first 8 bytes,
// then the archive, which begins at offset 8 (its item positions count from the file's start).
Bytes binaryFile(const Fill& items) {
    Q7MemoryStream stream;
    initGrowable(stream);
    stream.fill(0, 8);
    Q7Archive archive;
    archive.open(stream, true);
    items(archive);
    archive.close();
    Bytes file = bytesOf(stream);
    const Bytes archiveBytes(file.begin() + 8, file.end());
    const Bytes head = littleEndian(0x35499004u);
    const Bytes sum = littleEndian(zlibAdler(archiveBytes));
    std::copy(head.begin(), head.end(), file.begin());
    std::copy(sum.begin(), sum.end(), file.begin() + 4);
    return file;
}

// The records of the set's table in the setup-file form, after the product information and
// the program's version.
Fill setupItems(const Q7ProductInfo* info, ConfigurationSet& set) {
    return [info, &set](Q7Archive& a) {
        if (info) {
            a.writeObject(1, *info, u"");
            a.writeObject(2, SetupVersion(), u"");
        }
        const auto& line = set.productInfo()->modelLine;
        a.writeArray<uint32_t>(202, line.data(), static_cast<uint32_t>(line.size()), u"ModelLine");
        for (const auto& entry : set.categories.categories) {
            const auto* row = ConfigurationSet::rowOf(entry.type);
            if (row && row->id != 15) a.writeObject(row->id, row->record(set), row->keyName);
        }
    };
}

std::string xmlFileText(ConfigurationSet& set) {
    auto element = std::make_shared<Q7TreedArchiveElement>();
    element->setKey(1);
    element->setName(Q7String(u"ConfigurationSet"));
    return writeXml([&](Q7XmlArchive& a) { setupItems(nullptr, set)(a); }, element);
}

void recordAssertion(const Q7String&, const Q7String& message, const Q7String&, const Q7String&, int32_t);
std::vector<std::string> assertions;

void recordAssertion(const Q7String&, const Q7String& message, const Q7String&, const Q7String&, int32_t) {
    assertions.push_back(message.toStdString());
}

// Whether another thread could take the back end's lock at this moment.
bool lockFree(Q7SetupFileImpl& backEnd) {
    bool took = false;
    std::thread other([&] {
        took = backEnd.lock().tryLock();
        if (took) backEnd.lock().unlock();
    });
    other.join();
    return took;
}

class Q7SetupFileTest : public ::testing::Test {
protected:
    void SetUp() override { machine = MachineBuilder().folder(u"C:\\setup").build(); }

    Bytes fileBytes(const char16_t* path) const {
        const std::string text = machine->readFile(path);
        return Bytes(text.begin(), text.end());
    }
    void writeBytes(const char16_t* path, const Bytes& bytes) const {
        machine->writeFile(path, std::string(bytes.begin(), bytes.end()));
    }
    std::set<std::string> folderFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine->hostPath(u"C:\\setup")))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Saves the set in the format and returns the status.
    int32_t save(uint8_t format, ConfigurationSet& set, const char16_t* path = setupPath) {
        const auto info = recorderInfo();
        Q7SetupFile file(format);
        file.setProductInfo(*info);
        file.create(path, 1);
        file.save(set);
        file.close();
        return file.lastError();
    }

    // Saves the set in the XML form while a reader holds the file without delete sharing, so
    // that its move fails; returns the status.
    int32_t saveWhileHeld(ConfigurationSet& set) {
        const auto info = recorderInfo();
        Q7SetupFile file(1);
        file.setProductInfo(*info);
        EXPECT_TRUE(file.create(setupPath, 1));
        EXPECT_TRUE(file.save(set));
        Q7File held;
        EXPECT_TRUE(held.open(setupPath, false));
        file.close();
        return file.lastError();
    }

    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

TEST(SetupFileChecksumTest, TheStreamChecksumIsZlibsAdler32) {
    std::mt19937 random(68);
    std::vector<uint32_t> lengths = {0,    1,    3,    15,   16,   17,   31,   33,    5535,  5536,  5537,  5549,
                                      5550, 5551, 5552, 5553, 5567, 8191, 8192, 8193, 11104, 13742, 16384, 100000};
    for (int i = 0; i < 30; ++i) lengths.push_back(random() % 70000);
    for (const uint32_t length : lengths) {
        Bytes bytes(length);
        // Mostly high bytes, which make the sums grow fastest.
        for (auto& b : bytes) b = static_cast<uint8_t>(random() % 3 == 0 ? random() : 0xFF);
        Q7MemoryStream stream;
        load(stream, bytes);
        stream.seek(0);
        EXPECT_EQ(computeStreamAdler32(stream, length), zlibAdler(bytes)) << length;
        EXPECT_EQ(stream.position(), length);
    }
    Q7MemoryStream abc;
    load(abc, Bytes{'a', 'b', 'c'});
    abc.seek(0);
    EXPECT_EQ(computeStreamAdler32(abc, 3), 0x024d0127u);
    EXPECT_EQ(computeStreamAdler32(abc, 0), 1u);
}

TEST_F(Q7SetupFileTest, AFileStreamChecksumStopsAtTheEndOfTheFile) {
    const Bytes bytes(20000, 0xA7);
    writeBytes(setupPath, bytes);
    Q7File file;
    ASSERT_TRUE(file.open(setupPath, false));
    Q7FileStream stream;
    stream.init(&file);
    EXPECT_EQ(computeStreamAdler32(stream, 50000), zlibAdler(bytes));
    stream.detach();
}

TEST(Q7SetupFileFormatTest, AnUnknownFormatIsRefused) {
    for (const uint8_t format : {3, 255}) {
        try {
            Q7SetupFile file(format);
            ADD_FAILURE() << "format " << int(format);
        } catch (const Q7Exception& e) {
            EXPECT_EQ(e.where(), Q7String(u"Q7SetupFile::createImpl(), unknown setup format!!"));
            EXPECT_EQ(e.code(), 0);
        }
    }
}

TEST_F(Q7SetupFileTest, BinaryFilesOfBothFormatsAreTheLaidOutBytesAndReadBack) {
    const auto info = recorderInfo();
    auto set = settledSet();
    const Bytes expected = binaryFile(setupItems(info.get(), *set));
    for (const uint8_t format : {0, 2}) {
        SCOPED_TRACE(::testing::Message() << "format " << int(format));
        ASSERT_EQ(save(format, *set), Q7SetupFile::ERROR_NONE);
        EXPECT_EQ(fileBytes(setupPath), expected);
        EXPECT_EQ(folderFiles(), std::set<std::string>{"admin.cfg"});

        Q7SetupFile reader(format);
        Q7SetupFileImpl& backEnd = reader.backEnd();
        ASSERT_TRUE(backEnd.openFile(setupPath, true));
        ASSERT_TRUE(backEnd.productInfo());
        EXPECT_EQ(typeid(*backEnd.productInfo()), typeid(*info));
        EXPECT_EQ(backEnd.checksum(), zlibAdler(Bytes(expected.begin() + 8, expected.end())));
        ConfigurationSet back(backEnd.productInfo().get());
        back.unarchive(backEnd.archive());
        reader.close();
        // The third-party category has no probe bound: its entry comes back without the two
        // sub-categories, so its record reads nothing.
        expectSameRecords(*set, back, set->categories, 18);
        ASSERT_TRUE(back.categories.find(18));
        EXPECT_TRUE(back.categories.find(18)->subCategories.empty());
        EXPECT_EQ(back.modelLine, set->productInfo()->modelLine);
        EXPECT_EQ(back.recordingConfig().version, 1u);
        EXPECT_EQ(back.userConfig().User.at(0).Password, Q7String(setPassword));
    }
}

TEST_F(Q7SetupFileTest, AFileClosedWithoutASaveKeepsTheChecksumPlaceholder) {
    const auto info = recorderInfo();
    Bytes expected = binaryFile([&](Q7Archive& a) {
        a.writeObject(1, *info, u"");
        a.writeObject(2, SetupVersion(), u"");
    });
    std::fill(expected.begin() + 4, expected.begin() + 8, 0);
    for (const uint8_t format : {0, 2}) {
        SCOPED_TRACE(::testing::Message() << "format " << int(format));
        Q7SetupFile file(format);
        file.setProductInfo(*info);
        ASSERT_TRUE(file.create(setupPath, 1));
        file.close();
        EXPECT_EQ(file.lastError(), Q7SetupFile::ERROR_NONE);
        EXPECT_EQ(fileBytes(setupPath), expected);
    }
}

TEST_F(Q7SetupFileTest, AFileBuiltInMemoryHoldsTheSameBytes) {
    const auto info = recorderInfo();
    auto set = settledSet();
    Q7SetupFile file(0);
    file.setProductInfo(*info);
    ASSERT_TRUE(file.backEnd().createInMemory(64, true));
    ASSERT_TRUE(file.save(*set));
    Q7MemoryStream copy(file.backEnd().memoryStream());
    file.close();
    EXPECT_EQ(bytesOf(copy), binaryFile(setupItems(info.get(), *set)));
    EXPECT_EQ(folderFiles(), std::set<std::string>{});

    Q7SetupFile reader(2);
    ASSERT_TRUE(reader.backEnd().openFromMemory(copy, true));
    ConfigurationSet back(reader.backEnd().productInfo().get());
    back.unarchive(reader.backEnd().archive());
    expectSameRecords(*set, back, set->categories, 18);
}

TEST_F(Q7SetupFileTest, AnXmlFileIsTheSetsTextWithItsChecksumBeside) {
    auto set = filledSet();
    const std::string text = xmlFileText(*set);
    ASSERT_EQ(save(1, *set), Q7SetupFile::ERROR_NONE);
    EXPECT_EQ(machine->readFile(setupPath), text);
    const Bytes textBytes(text.begin(), text.end());
    EXPECT_EQ(fileBytes(sidePath), littleEndian(zlibAdler(textBytes)));
    EXPECT_EQ(folderFiles(), (std::set<std::string>{"admin.cfg", "admin.cfg.checksum"}));

    Q7SetupFile reader(1);
    ASSERT_TRUE(reader.backEnd().openFile(setupPath, true));
    EXPECT_FALSE(reader.backEnd().productInfo());
    // The file holds no version: the owner keeps this program's.
    EXPECT_EQ(reader.version().NetworkConfigVersion, 17u);
    ConfigurationSet back;
    back.unarchive(reader.backEnd().archive());
    reader.close();
    // The table is the document's elements: the model line's too, which has no record.
    EXPECT_TRUE(back.categories.find(202));
    expectSameRecords(*set, back, set->categories);
    // Closing a file that was read leaves its side file as it was.
    EXPECT_EQ(fileBytes(sidePath), littleEndian(zlibAdler(textBytes)));

    // The same bytes in memory, its capacity equal to their length, read alike.
    Q7MemoryStream memory;
    memory.init(static_cast<uint32_t>(text.size()), false, 0, false, 0);
    memory.writeBytes(text.data(), static_cast<uint32_t>(text.size()));
    Q7SetupFile fromMemory(1);
    ASSERT_TRUE(fromMemory.backEnd().openFromMemory(memory, false));
    ConfigurationSet again;
    again.unarchive(fromMemory.backEnd().archive());
    expectSameRecords(back, again, back.categories);
}

TEST_F(Q7SetupFileTest, AnXmlFileInMemoryWritesNoSideFile) {
    auto set = filledSet();
    Q7SetupFile file(1);
    ASSERT_TRUE(file.backEnd().createInMemory(256, true));
    ASSERT_TRUE(file.save(*set));
    file.close();
    EXPECT_EQ(file.lastError(), Q7SetupFile::ERROR_NONE);
    EXPECT_EQ(folderFiles(), std::set<std::string>{});
}

struct Damage {
    const char* what;
    std::function<void(Bytes&)> change;
    int32_t status;
};

TEST_F(Q7SetupFileTest, DamagedBinaryFilesEndInTheirStatusClosedAndUnlocked) {
    auto set = filledSet();
    ASSERT_EQ(save(0, *set), Q7SetupFile::ERROR_NONE);
    const Bytes good = fileBytes(setupPath);
    const std::vector<Damage> damages = {
        {"empty", [](Bytes& b) { b.clear(); }, 3},
        {"3 bytes", [](Bytes& b) { b.resize(3); }, 3},
        {"the magic alone", [](Bytes& b) { b.resize(4); }, 3},
        {"7 bytes", [](Bytes& b) { b.resize(7); }, 3},
        {"the header alone", [](Bytes& b) { b.resize(8); }, 4},
        {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }, 4},
        {"one byte short", [](Bytes& b) { b.pop_back(); }, 4},
        {"another magic", [](Bytes& b) { b[0] ^= 1; }, 3},
        {"a changed byte after the header", [](Bytes& b) { b[8 + b.size() / 3] ^= 0x40; }, 4},
        {"the last byte changed", [](Bytes& b) { b.back() ^= 0x01; }, 4},
        {"a changed checksum", [](Bytes& b) { b[5] ^= 0x10; }, 4},
        {"a checksummed archive without its header",
         [](Bytes& b) {
             const Bytes junk(40, 0);
             b = littleEndian(0x35499004u);
             const Bytes sum = littleEndian(zlibAdler(junk));
             b.insert(b.end(), sum.begin(), sum.end());
             b.insert(b.end(), junk.begin(), junk.end());
         },
         3},
    };
    for (const uint8_t format : {0, 2}) {
        for (const Damage& damage : damages) {
            SCOPED_TRACE(::testing::Message() << damage.what << ", format " << int(format));
            Bytes bytes = good;
            damage.change(bytes);
            writeBytes(setupPath, bytes);
            Q7SetupFile file(format);
            EXPECT_FALSE(file.backEnd().openFile(setupPath, true));
            EXPECT_EQ(file.lastError(), damage.status);
            EXPECT_EQ(file.backEnd().stream(), nullptr);
            EXPECT_TRUE(lockFree(file.backEnd()));
        }
    }
}

// A file is looked at before it is taken into memory: one that is no setup file is refused by
// its magic number, however large; one too large to hold ends in the status of a damaged file.
// Files just short of the format's 4 GiB, held sparse, read while no large allocation is had.
TEST_F(Q7SetupFileTest, ALargeFileEndsInAStatusWithoutBeingTakenIntoMemory) {
    const struct Case {
        const char* what;
        Bytes head;
    } cases[] = {
        {"no setup file", Bytes{'M', 'Z', 0x90, 0}},
        {"a setup file's magic", littleEndian(Q7SetupFileBinaryImpl::magic)},
    };
    for (const uint8_t format : {0, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << ", format " << int(format));
            writeBytes(setupPath, c.head);
            std::filesystem::resize_file(machine->hostPath(setupPath), UINT32_MAX);
            Q7SetupFile file(format);
            {
                const LargeAllocationGuard guard;
                EXPECT_FALSE(file.backEnd().openFile(setupPath, true));
            }
            EXPECT_EQ(file.lastError(), Q7SetupFile::ERROR_INVALID_FORMAT);
            EXPECT_EQ(file.backEnd().stream(), nullptr);
            EXPECT_TRUE(lockFree(file.backEnd()));
        }
    }
}

TEST_F(Q7SetupFileTest, TheVersionItemDecidesTheLastSteps) {
    const auto info = recorderInfo();
    SetupVersion newer;
    newer.NetworkConfigVersion = 18;
    struct Case {
        const char* what;
        Fill items;
        bool checkVersion;
        int32_t status;
        bool leftOpen;
        uint32_t networkVersion;
    };
    const Fill withoutVersion = [&](Q7Archive& a) { a.writeObject(1, *info, u""); };
    const Fill wrongType = [&](Q7Archive& a) {
        a.writeObject(1, *info, u"");
        a.write<uint32_t>(2, 18, u"");
    };
    const Fill newerVersion = [&](Q7Archive& a) {
        a.writeObject(1, *info, u"");
        a.writeObject(2, newer, u"");
    };
    const Case cases[] = {
        {"no version item", withoutVersion, true, 3, true, 17},
        {"a version item of another type", wrongType, true, 3, false, 17},
        {"a newer version, checked", newerVersion, true, 5, true, 18},
        {"a newer version, not checked", newerVersion, false, 0, true, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(setupPath, binaryFile(c.items));
        Q7SetupFile file(0);
        EXPECT_EQ(file.backEnd().openFile(setupPath, c.checkVersion), c.status == 0);
        EXPECT_EQ(file.lastError(), c.status);
        EXPECT_EQ(file.backEnd().stream() != nullptr, c.leftOpen);
        EXPECT_EQ(lockFree(file.backEnd()), !c.leftOpen);
        EXPECT_EQ(file.version().NetworkConfigVersion, c.networkVersion);
        file.close();
        EXPECT_TRUE(lockFree(file.backEnd()));
    }
}

TEST_F(Q7SetupFileTest, DamagedSideFilesEndInTheChecksumStatus) {
    auto set = filledSet();
    ASSERT_EQ(save(1, *set), Q7SetupFile::ERROR_NONE);
    const Bytes side = fileBytes(sidePath);
    const std::string text = machine->readFile(setupPath);
    // A side file of 2 bytes is compared in the low bytes: it cannot match this checksum.
    ASSERT_GT(zlibAdler(Bytes(text.begin(), text.end())), 0xFFFFu);
    struct Case {
        const char* what;
        std::function<void()> change;
        int32_t status;
    };
    const Case cases[] = {
        {"missing", [&] { std::filesystem::remove(machine->hostPath(sidePath)); }, 4},
        {"empty", [&] { writeBytes(sidePath, {}); }, 4},
        {"2 bytes", [&] { writeBytes(sidePath, Bytes(side.begin(), side.begin() + 2)); }, 4},
        {"8 bytes, the checksum first",
         [&] {
             Bytes longer = side;
             longer.insert(longer.end(), {9, 9, 9, 9});
             writeBytes(sidePath, longer);
         },
         0},
        {"another checksum",
         [&] {
             Bytes other = side;
             other[0] ^= 1;
             writeBytes(sidePath, other);
         },
         4},
        {"a changed text", [&] { machine->writeFile(setupPath, text + " "); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(sidePath, side);
        machine->writeFile(setupPath, text);
        c.change();
        const bool hadSide = machine->exists(sidePath);
        const Bytes before = hadSide ? fileBytes(sidePath) : Bytes{};
        for (int attempt = 0; attempt < 2; ++attempt) {
            Q7SetupFile file(1);
            EXPECT_EQ(file.backEnd().openFile(setupPath, false), c.status == 0);
            EXPECT_EQ(file.lastError(), c.status);
            EXPECT_EQ(file.backEnd().stream() != nullptr, c.status == 0);
            file.close();
            EXPECT_TRUE(lockFree(file.backEnd()));
        }
        // Reading never rewrites the side file, so a second attempt fails alike.
        EXPECT_EQ(machine->exists(sidePath), hadSide);
        if (hadSide) {
            EXPECT_EQ(fileBytes(sidePath), before);
        }
    }
}

TEST_F(Q7SetupFileTest, AnXmlTextThatDoesNotParseIsAnInvalidFormat) {
    const std::string text = "<?xml version=\"1.0\"?><a><b></a>";
    machine->writeFile(setupPath, text);
    writeBytes(sidePath, littleEndian(zlibAdler(Bytes(text.begin(), text.end()))));
    Q7SetupFile file(1);
    EXPECT_FALSE(file.backEnd().openFile(setupPath, false));
    EXPECT_EQ(file.lastError(), 3);
    EXPECT_TRUE(lockFree(file.backEnd()));
}

TEST_F(Q7SetupFileTest, AFailureStaysRecordedUntilABinaryFileIsOpened) {
    auto set = filledSet();
    ASSERT_EQ(save(0, *set), Q7SetupFile::ERROR_NONE);
    const Bytes good = fileBytes(setupPath);
    const auto info = recorderInfo();
    Q7SetupFile file(0);
    EXPECT_FALSE(file.backEnd().openFile(u"C:\\setup\\missing.cfg", false));
    EXPECT_EQ(file.lastError(), Q7SetupFile::ERROR_OPEN_READ);
    EXPECT_TRUE(lockFree(file.backEnd()));
    // The create works but reports the earlier failure; nothing can be saved into it, and the
    // file it began never replaces the one in place.
    file.setProductInfo(*info);
    EXPECT_FALSE(file.create(u"C:\\setup\\admin.cfg", 1));
    EXPECT_FALSE(file.save(*set));
    EXPECT_EQ(file.lastError(), Q7SetupFile::ERROR_OPEN_READ);
    file.close();
    EXPECT_EQ(fileBytes(setupPath), good);
    EXPECT_EQ(folderFiles(), std::set<std::string>{"admin.cfg"});
    // Opening a binary file clears it.
    EXPECT_TRUE(file.backEnd().openFile(setupPath, true));
    EXPECT_EQ(file.lastError(), Q7SetupFile::ERROR_NONE);
}

TEST_F(Q7SetupFileTest, SaveAfterAFailedCreateKeepsTheStatus) {
    auto set = filledSet();
    const auto info = recorderInfo();
    for (const uint8_t format : {0, 1, 2}) {
        Q7SetupFile file(format);
        file.setProductInfo(*info);
        EXPECT_FALSE(file.create(u"C:\\nowhere\\admin.cfg", 1));
        EXPECT_EQ(file.lastError(), Q7SetupFile::ERROR_OPEN_WRITE);
        EXPECT_TRUE(lockFree(file.backEnd()));
        EXPECT_FALSE(file.save(*set));
        EXPECT_EQ(file.lastError(), Q7SetupFile::ERROR_OPEN_WRITE);
    }
}

TEST_F(Q7SetupFileTest, TheLockIsHeldFromCreateToClose) {
    auto set = filledSet();
    const auto info = recorderInfo();
    Q7SetupFile file(2);
    EXPECT_TRUE(lockFree(file.backEnd()));
    file.setProductInfo(*info);
    ASSERT_TRUE(file.create(setupPath, 3));
    EXPECT_EQ(file.backEnd().mode(), 3);
    EXPECT_FALSE(lockFree(file.backEnd()));
    // The owning thread may take it again.
    ASSERT_TRUE(file.backEnd().lock().tryLock());
    file.backEnd().lock().unlock();
    ASSERT_TRUE(file.save(*set));
    EXPECT_FALSE(lockFree(file.backEnd()));
    file.close();
    EXPECT_TRUE(lockFree(file.backEnd()));
    file.close();
    EXPECT_TRUE(lockFree(file.backEnd()));
}

TEST_F(Q7SetupFileTest, CreateChecksItsPreconditions) {
    const Q7AssertionHandler previous = q7AssertionHandler;
    q7AssertionHandler = &recordAssertion;
    assertions.clear();
    const auto info = recorderInfo();
    Q7SetupFile file(0);
    EXPECT_FALSE(file.create(setupPath, 1));
    file.setProductInfo(*info);
    ASSERT_TRUE(file.create(setupPath, 1));
    EXPECT_FALSE(file.create(setupPath, 1));
    file.close();
    // The close released the product information.
    EXPECT_FALSE(file.create(setupPath, 1));
    q7AssertionHandler = previous;
    EXPECT_EQ(assertions, (std::vector<std::string>{"productInfo should be set first!",
                                                    "Q7SetupFile is already initialized.",
                                                    "productInfo should be set first!"}));
}

TEST_F(Q7SetupFileTest, TheTargetIsReplacedOnlyAtClose) {
    auto set = filledSet();
    for (const uint8_t format : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "format " << int(format));
        machine->writeFile(setupPath, "previous");
        const auto info = recorderInfo();
        Q7SetupFile file(format);
        file.setProductInfo(*info);
        ASSERT_TRUE(file.create(setupPath, 1));
        ASSERT_TRUE(file.save(*set));
        // Until close the previous file stays whole in its place.
        EXPECT_EQ(machine->readFile(setupPath), "previous");
        file.close();
        EXPECT_NE(machine->readFile(setupPath), "previous");
        // Nothing is left beside it; the passwords are only in the file itself.
        const std::set<std::string> expected = format == 1 ? std::set<std::string>{"admin.cfg", "admin.cfg.checksum"}
                                                           : std::set<std::string>{"admin.cfg"};
        EXPECT_EQ(folderFiles(), expected);
        std::filesystem::remove(machine->hostPath(sidePath));
    }
}

// A product information that cannot be archived: its capabilities throw.
class UnarchivableInfo : public Q7ClonesAs<UnarchivableInfo, Q7ProductInfo> {
public:
    using Q7ClonesAs::Q7ClonesAs;
    void archiveCaps(Q7Archive&) const override { throw Q7Exception(u"UnarchivableInfo::archiveCaps()", 0); }
};

// A create that fails after its temporary file is made ends in status 3 and publishes nothing:
// the file in place stays byte for byte, and nothing is left beside it.
TEST_F(Q7SetupFileTest, AFailedCreateLeavesThePreviousFile) {
    auto set = filledSet();
    ASSERT_EQ(save(0, *set), Q7SetupFile::ERROR_NONE);
    const Bytes previous = fileBytes(setupPath);
    const UnarchivableInfo info(Q7ProductInfo::TYPE_VIDEO_SERVER, 5, 1000, 0, Q7String(u"Recorder"));
    for (const uint8_t format : {0, 2}) {
        SCOPED_TRACE(::testing::Message() << "format " << int(format));
        Q7SetupFile file(format);
        file.setProductInfo(info);
        EXPECT_FALSE(file.create(setupPath, 1));
        EXPECT_EQ(file.lastError(), Q7SetupFile::ERROR_INVALID_FORMAT);
        EXPECT_TRUE(lockFree(file.backEnd()));
        EXPECT_FALSE(file.save(*set));
        file.close();
        EXPECT_EQ(file.lastError(), Q7SetupFile::ERROR_INVALID_FORMAT);
        EXPECT_EQ(fileBytes(setupPath), previous);
        EXPECT_EQ(folderFiles(), std::set<std::string>{"admin.cfg"});
    }
}

TEST_F(Q7SetupFileTest, AFailedWriteLeavesThePreviousFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto small = std::make_unique<ConfigurationSet>(recorderInfo().get());
    auto big = filledSet();
    ASSERT_EQ(save(0, *big, u"C:\\setup\\big.cfg"), 0);
    const size_t bigSize = fileBytes(u"C:\\setup\\big.cfg").size();
    std::filesystem::remove(machine->hostPath(u"C:\\setup\\big.cfg"));
    for (const uint8_t format : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "format " << int(format));
        std::filesystem::remove(machine->hostPath(sidePath));
        ASSERT_EQ(save(format, *small), 0);
        const Bytes previous = fileBytes(setupPath);
        const Bytes previousSide = format == 1 ? fileBytes(sidePath) : Bytes{};
        ASSERT_LT(previous.size() + 512, bigSize);
        const rlimit limit{previous.size() + 512, previous.size() + 512};
        const auto write = [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(10);
            const auto info = recorderInfo();
            Q7SetupFile file(format);
            file.setProductInfo(*info);
            if (!file.create(setupPath, 1)) std::_Exit(15);
            // The plain binary form writes its file in save, which reports the refusal itself.
            const bool saved = file.save(*big);
            if (saved != (format != 0) || file.lastError() != (format == 0 ? 3 : 0)) std::_Exit(16);
            file.close();
            if (file.lastError() != (format == 0 ? 3 : 2)) std::_Exit(11);
            if (fileBytes(setupPath) != previous) std::_Exit(12);
            if (format == 1 && fileBytes(sidePath) != previousSide) std::_Exit(13);
            if (folderFiles().size() != (format == 1 ? 2u : 1u)) std::_Exit(14);
            std::_Exit(0);
        };
        EXPECT_EXIT(write(), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace Morv::testing

namespace Morv::testing {
namespace {

// A save of the XML form that fails at any step leaves the file and its side file byte for
// byte, and the file still opens; the binary forms keep their file alike.
TEST_F(Q7SetupFileTest, ASaveFailingAtAnyStepLeavesTheFileAndItsSideFile) {
    auto small = std::make_unique<ConfigurationSet>(recorderInfo().get());
    auto set = filledSet();
    struct Case {
        const char* name;
        uint8_t format;
        // Makes the step fail; what it returns is released after the close.
        std::function<std::shared_ptr<void>()> refuse;
    };
    const auto reader = [](const char16_t* path) {
        return [path]() -> std::shared_ptr<void> {
            // The library's own open shares no deletion: the file cannot be replaced meanwhile.
            auto file = std::make_shared<Q7File>();
            EXPECT_TRUE(file->open(path, false));
            return file;
        };
    };
    const auto refused = [](wsi::testkit::RefusedFileCall::Call call, const char* pattern) {
        return [call, pattern]() -> std::shared_ptr<void> {
            return std::make_shared<wsi::testkit::RefusedFileCall>(call, pattern, ERROR_WRITE_FAULT);
        };
    };
    const Case cases[] = {
        {"a reader without delete sharing at the move", 1, reader(setupPath)},
        {"a reader of the side file", 1, reader(sidePath)},
        {"a failed flush of the file", 1, refused(wsi::testkit::RefusedFileCall::flush, "admin.cfg.[0-9]*.tmp")},
        {"a failed write of the side file", 1, refused(wsi::testkit::RefusedFileCall::write, "admin.cfg.checksum.*.tmp")},
        {"a failed flush of the side file", 1, refused(wsi::testkit::RefusedFileCall::flush, "admin.cfg.checksum.*.tmp")},
        {"binary, a reader at the move", 0, reader(setupPath)},
        {"buffered binary, a reader at the move", 2, reader(setupPath)},
        {"buffered binary, a failed flush", 2, refused(wsi::testkit::RefusedFileCall::flush, "admin.cfg.*.tmp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(machine->hostPath(sidePath));
        ASSERT_EQ(save(c.format, *small), Q7SetupFile::ERROR_NONE);
        const Bytes previous = fileBytes(setupPath);
        const Bytes previousSide = c.format == 1 ? fileBytes(sidePath) : Bytes{};
        const auto info = recorderInfo();
        Q7SetupFile file(c.format);
        file.setProductInfo(*info);
        ASSERT_TRUE(file.create(setupPath, 1));
        ASSERT_TRUE(file.save(*set));
        {
            const std::shared_ptr<void> held = c.refuse();
            file.close();
        }
        EXPECT_EQ(file.lastError(), Q7SetupFile::ERROR_OPEN_WRITE);
        EXPECT_EQ(fileBytes(setupPath), previous);
        const std::set<std::string> expected =
            c.format == 1 ? std::set<std::string>{"admin.cfg", "admin.cfg.checksum"} : std::set<std::string>{"admin.cfg"};
        EXPECT_EQ(folderFiles(), expected);
        if (c.format == 1) {
            EXPECT_EQ(fileBytes(sidePath), previousSide);
        }
        Q7SetupFile again(c.format);
        EXPECT_TRUE(again.backEnd().openFile(setupPath, true));
        EXPECT_EQ(again.lastError(), Q7SetupFile::ERROR_NONE);
        again.close();
        // Nothing held any more: the save goes through, both files new.
        ASSERT_EQ(save(c.format, *set), Q7SetupFile::ERROR_NONE);
        EXPECT_NE(fileBytes(setupPath), previous);
        if (c.format == 1) {
            const Bytes text = fileBytes(setupPath);
            EXPECT_EQ(fileBytes(sidePath), littleEndian(zlibAdler(text)));
        }
    }
}

// A save that ended between its two replacements (the side file new, the file still the
// previous one) left the previous side file under its temporary name: the file opens by it,
// and the next save puts it back before it begins. A save that cannot put it back (a reader
// holds the side file) does not begin: the copy is the only one.
TEST_F(Q7SetupFileTest, APairLeftBetweenTheTwoReplacementsStillOpens) {
    auto small = std::make_unique<ConfigurationSet>(recorderInfo().get());
    auto set = filledSet();
    ASSERT_EQ(save(1, *small), Q7SetupFile::ERROR_NONE);
    const Bytes previous = fileBytes(setupPath);
    const Bytes previousSide = fileBytes(sidePath);
    const std::set<std::string> pair{"admin.cfg", "admin.cfg.checksum"};
    for (const char16_t* heldPath : {setupPath, sidePath}) {
        SCOPED_TRACE(Q7String(heldPath).toStdString());
        // The state such a save leaves: the new checksum beside the previous file, the previous
        // side file under the temporary name of a process that no longer runs.
        writeBytes(u"C:\\setup\\admin.cfg.checksum.4000000-00000000000000a1.tmp", previousSide);
        writeBytes(sidePath, littleEndian(zlibAdler(previous) ^ 0x5A5A));
        {
            Q7SetupFile reader(1);
            EXPECT_TRUE(reader.backEnd().openFile(setupPath, true));
            EXPECT_EQ(reader.lastError(), Q7SetupFile::ERROR_NONE);
            reader.close();
        }
        // The next save fails, held up by a reader; the pair it leaves still opens.
        {
            Q7File held;
            ASSERT_TRUE(held.open(heldPath, false));
            EXPECT_EQ(save(1, *set), Q7SetupFile::ERROR_OPEN_WRITE);
        }
        EXPECT_EQ(fileBytes(setupPath), previous);
        {
            Q7SetupFile reader(1);
            EXPECT_TRUE(reader.backEnd().openFile(setupPath, true));
            EXPECT_EQ(reader.lastError(), Q7SetupFile::ERROR_NONE);
        }
        if (heldPath == setupPath) {
            // Put back before the save began: the pair is whole again.
            EXPECT_EQ(fileBytes(sidePath), previousSide);
            EXPECT_EQ(folderFiles(), pair);
        }
    }
    // Nothing held: the copy goes back and the save goes through.
    ASSERT_EQ(save(1, *small), Q7SetupFile::ERROR_NONE);
    EXPECT_EQ(fileBytes(setupPath), previous);
    EXPECT_EQ(fileBytes(sidePath), previousSide);
    EXPECT_EQ(folderFiles(), pair);
    // A side file's copy that does not hold the file's checksum opens nothing.
    writeBytes(u"C:\\setup\\admin.cfg.checksum.4000000-00000000000000a2.tmp", littleEndian(1));
    writeBytes(sidePath, littleEndian(2));
    Q7SetupFile damaged(1);
    EXPECT_FALSE(damaged.backEnd().openFile(setupPath, true));
    EXPECT_EQ(damaged.lastError(), Q7SetupFile::ERROR_CHECKSUM);
}

// Links or second names of a user's file planted at the names a save of this process once took
// (its id and a counter), and the temporary files of a process that ended: the user's file
// stays byte for byte, the stale files go.
TEST_F(Q7SetupFileTest, NamesPlantedBesideTheFileNeverReceiveTheSave) {
    auto set = filledSet();
    const std::u16string userPath = u"C:\\setup\\notes.txt";
    const std::string userText = "the user's own notes";
    machine->writeFile(userPath, userText);
    std::vector<std::u16string> planted;
    for (const char16_t* base : {setupPath, sidePath}) {
        for (uint32_t n = 0; n < 64; ++n) {
            Q7String suffix;
            suffix.format(u".%u-%u.tmp", static_cast<uint32_t>(GetCurrentProcessId()), n);
            const Q7String name = Q7String(base) + suffix;
            if (n % 2 == 0) {
                ASSERT_EQ(::link(machine->hostPath(userPath).c_str(), machine->hostPath(name.str()).c_str()), 0)
                    << machine->hostPath(name.str());
            } else {
                machine->link(name.str(), "notes.txt");
            }
            planted.push_back(name.str());
        }
    }
    writeBytes(u"C:\\setup\\admin.cfg.4000000-0123456789abcdef.tmp", Bytes(3, 1));
    writeBytes(u"C:\\setup\\admin.cfg.checksum.4000000-0123456789abcdef.tmp", Bytes(4, 1));
    for (const uint8_t format : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "format " << int(format));
        ASSERT_EQ(save(format, *set), Q7SetupFile::ERROR_NONE);
        EXPECT_EQ(machine->readFile(userPath), userText);
        Q7SetupFile reader(format);
        EXPECT_TRUE(reader.backEnd().openFile(setupPath, true));
        reader.close();
    }
    std::set<std::string> expected{"admin.cfg", "admin.cfg.checksum", "notes.txt"};
    for (const std::u16string& name : planted) expected.insert(Q7String(name.substr(9)).toStdString());
    EXPECT_EQ(folderFiles(), expected);
}

// Savers and readers of the XML pair meet a save paused at each of its steps: a second saver
// waits for its turn, the library's reader too, and a reader holding the pair (the C run time's
// read mode shares no deletion) makes the save fail without costing the previous pair. Every row
// ends with a pair that opens with one save's whole content, and the next save goes through
// and leaves nothing beside.
TEST_F(Q7SetupFileTest, SaversAndReadersOfThePairMeetAtEveryStep) {
    using wsi::testkit::PausedFileCall;
    auto small = std::make_unique<ConfigurationSet>(recorderInfo().get());
    auto set = filledSet();
    ASSERT_EQ(save(1, *set), Q7SetupFile::ERROR_NONE);
    const Bytes setText = fileBytes(setupPath);
    enum Meeting { secondSaver, libraryReader, heldPair };
    struct Case {
        const char* name;
        const char* movedTo;
        Meeting meeting;
        int32_t firstStatus;
        bool newContent;
    };
    const Case cases[] = {
        {"a second saver between the two moves", "admin.cfg", secondSaver, Q7SetupFile::ERROR_NONE, false},
        {"a second saver before the side file moves", "admin.cfg.checksum", secondSaver, Q7SetupFile::ERROR_NONE, false},
        {"the library's reader between the two moves", "admin.cfg", libraryReader, Q7SetupFile::ERROR_NONE, true},
        {"a reader holding the pair before the side file moves", "admin.cfg.checksum", heldPair,
         Q7SetupFile::ERROR_OPEN_WRITE, false},
        {"a reader holding the pair between the two moves", "admin.cfg", heldPair, Q7SetupFile::ERROR_OPEN_WRITE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(save(1, *small), Q7SetupFile::ERROR_NONE);
        const Bytes previous = fileBytes(setupPath);
        int32_t firstStatus = -1;
        int32_t otherStatus = -1;
        {
            PausedFileCall pause(PausedFileCall::move, c.movedTo);
            std::thread first([&] { firstStatus = save(1, *set); });
            if (!pause.reached()) {
                first.join();
                FAIL() << "the save ended without reaching the step";
            }
            std::thread other;
            std::vector<std::unique_ptr<Q7File>> held;
            if (c.meeting == heldPair) {
                for (const char16_t* path : {setupPath, sidePath}) {
                    held.push_back(std::make_unique<Q7File>());
                    EXPECT_TRUE(held.back()->open(path, false));
                }
            } else {
                // The other looks up the folder for the turn's name, then waits for the turn,
                // having opened nothing of the file: an open of it (without delete sharing, as
                // the run time opens) would fail the paused save's move.
                PausedFileCall opens(PausedFileCall::create, "admin.cfg*", false);
                PausedFileCall asks(PausedFileCall::create, "setup", false);
                other = std::thread([&] {
                    if (c.meeting == secondSaver) {
                        otherStatus = save(1, *small);
                        return;
                    }
                    Q7SetupFile reader(1);
                    reader.backEnd().openFile(setupPath, true);
                    otherStatus = reader.lastError();
                });
                // It has asked for the turn the paused save holds.
                EXPECT_TRUE(asks.reached());
                EXPECT_EQ(opens.calls(), 0);
            }
            pause.release();
            first.join();
            if (other.joinable()) other.join();
        }
        EXPECT_EQ(firstStatus, c.firstStatus);
        if (c.meeting != heldPair) {
            EXPECT_EQ(otherStatus, Q7SetupFile::ERROR_NONE);
        }
        const Bytes now = fileBytes(setupPath);
        EXPECT_EQ(now, c.newContent ? setText : previous);
        Q7SetupFile reader(1);
        EXPECT_TRUE(reader.backEnd().openFile(setupPath, true));
        EXPECT_EQ(reader.lastError(), Q7SetupFile::ERROR_NONE);
        reader.close();
        ASSERT_EQ(save(1, *set), Q7SetupFile::ERROR_NONE);
        EXPECT_EQ(fileBytes(sidePath), littleEndian(zlibAdler(setText)));
        EXPECT_EQ(folderFiles(), (std::set<std::string>{"admin.cfg", "admin.cfg.checksum"}));
    }
}

// A reader of the library meets a save of the file. Left open once it has read, it has closed
// the file; paused in the middle of its read, the file open (without delete sharing, as the run
// time opens), it holds the savers' turn, so that the save waits for it instead of failing at its
// move. Either way the save goes through and the reader reads the previous content whole.
TEST_F(Q7SetupFileTest, AReaderStopsNoSave) {
    using wsi::testkit::PausedFileCall;
    auto small = std::make_unique<ConfigurationSet>(recorderInfo().get());
    auto set = settledSet();
    for (const bool midRead : {false, true}) {
        for (const uint8_t format : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << (midRead ? "in the middle of its read" : "left open") << ", format "
                                              << int(format));
            ASSERT_EQ(save(format, *set), Q7SetupFile::ERROR_NONE);
            const Bytes previous = fileBytes(setupPath);
            int32_t readStatus = -1;
            int32_t saveStatus = -1;
            std::unique_ptr<ConfigurationSet> back;
            PausedFileCall reads(PausedFileCall::read, "admin.cfg", midRead);
            // The reader opens, reads and closes on a thread of its own, which holds its lock.
            std::thread reading([&] {
                Q7SetupFile reader(format);
                reader.backEnd().openFile(setupPath, true);
                readStatus = reader.lastError();
                if (!midRead) saveStatus = save(format, *small);
                if (readStatus != Q7SetupFile::ERROR_NONE) return;
                back = std::make_unique<ConfigurationSet>(reader.backEnd().productInfo().get());
                back->unarchive(reader.backEnd().archive());
            });
            if (midRead && reads.reached()) {
                Q7SaveLock turn(setupPath);
                EXPECT_FALSE(turn.acquire(0)) << "the reader holds the file outside the savers' turn";
                turn.release();
                EXPECT_TRUE(wsi::testkit::runBesidePausedCall(reads, "setup", [&] { saveStatus = save(format, *small); }));
            }
            reading.join();
            EXPECT_EQ(readStatus, Q7SetupFile::ERROR_NONE);
            EXPECT_EQ(saveStatus, Q7SetupFile::ERROR_NONE);
            EXPECT_NE(fileBytes(setupPath), previous);
            ASSERT_TRUE(back);
            // The binary forms carry the product information; the third-party category comes
            // back without its sub-categories there.
            expectSameRecords(*set, *back, set->categories, format == 1 ? 0 : 18);
        }
    }
}

// A move of either file written through that fails at its flush of the folder once the name
// has moved: the pair holds the new content, whole, so the save succeeds and the pair opens.
TEST_F(Q7SetupFileTest, AMoveFailingAtItsFlushAfterTheRenameKeepsThePairWhole) {
    using wsi::testkit::PausedFileCall;
    using wsi::testkit::RefusedFileCall;
    auto small = std::make_unique<ConfigurationSet>(recorderInfo().get());
    auto set = filledSet();
    ASSERT_EQ(save(1, *set), Q7SetupFile::ERROR_NONE);
    const Bytes setText = fileBytes(setupPath);
    for (const char* movedTo : {"admin.cfg.checksum", "admin.cfg"}) {
        SCOPED_TRACE(movedTo);
        ASSERT_EQ(save(1, *small), Q7SetupFile::ERROR_NONE);
        int32_t status = -1;
        {
            PausedFileCall pause(PausedFileCall::move, movedTo);
            std::thread saver([&] { status = save(1, *set); });
            if (!pause.reached()) {
                saver.join();
                FAIL() << "the save ended without reaching the step";
            }
            // From this move on, the folder's entries are not flushed.
            const RefusedFileCall refused(RefusedFileCall::flush, "setup", ERROR_WRITE_FAULT);
            pause.release();
            saver.join();
        }
        EXPECT_EQ(status, Q7SetupFile::ERROR_NONE);
        EXPECT_EQ(fileBytes(setupPath), setText);
        EXPECT_EQ(fileBytes(sidePath), littleEndian(zlibAdler(setText)));
        Q7SetupFile reader(1);
        EXPECT_TRUE(reader.backEnd().openFile(setupPath, true));
        EXPECT_EQ(reader.lastError(), Q7SetupFile::ERROR_NONE);
        reader.close();
        EXPECT_EQ(folderFiles(), (std::set<std::string>{"admin.cfg", "admin.cfg.checksum"}));
    }
}

// Processes saving one pair at once take turns: every save reports success and the pair
// opens afterwards with one of them.
TEST_F(Q7SetupFileTest, ProcessesSavingOnePairAtOnceLeaveAPairThatOpens) {
    auto small = std::make_unique<ConfigurationSet>(recorderInfo().get());
    auto set = filledSet();
    constexpr int saves = 15;
    const pid_t child = wsi::testkit::forkAlone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failed = 0;
        for (int i = 0; i < saves; ++i) failed += save(1, *small) == Q7SetupFile::ERROR_NONE ? 0 : 1;
        std::_Exit(failed);
    }
    int failed = 0;
    for (int i = 0; i < saves; ++i) {
        failed += save(1, *set) == Q7SetupFile::ERROR_NONE ? 0 : 1;
        Q7SetupFile reader(1);
        failed += reader.backEnd().openFile(setupPath, true) ? 0 : 1;
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(failed, 0);
    Q7SetupFile reader(1);
    EXPECT_TRUE(reader.backEnd().openFile(setupPath, true));
    EXPECT_EQ(folderFiles(), (std::set<std::string>{"admin.cfg", "admin.cfg.checksum"}));
}

// Other programs at the names beside the files (the name an earlier form of the turn used,
// opened for reading sharing reading only, held locked, opened without delete sharing, or made,
// renamed aside and removed over and over; the folder itself opened sharing nothing) while two
// processes each save the pair, append to a file and read the pair: every save, append and read
// succeeds, and no record reported done is lost.
TEST_F(Q7SetupFileTest, OtherProgramsBesideTheFilesStallNoSaver) {
    auto small = std::make_unique<ConfigurationSet>(recorderInfo().get());
    auto set = filledSet();
    const Q7String logPath(u"C:\\setup\\log.txt");
    const std::u16string lockNames[] = {u"C:\\setup\\admin.cfg.lock", u"C:\\setup\\log.txt.lock"};
    const auto openEach = [&](DWORD access, DWORD share, bool lock) {
        return [&, access, share, lock] {
            std::vector<HANDLE> handles;
            for (const std::u16string& name : lockNames) {
                const HANDLE handle = CreateFileW(name.c_str(), access, share, nullptr, OPEN_ALWAYS, 0, nullptr);
                EXPECT_NE(handle, INVALID_HANDLE_VALUE);
                OVERLAPPED at{};
                if (lock) {
                    EXPECT_TRUE(LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at));
                }
                handles.push_back(handle);
            }
            return handles;
        };
    };
    struct Case {
        const char* name;
        std::function<std::vector<HANDLE>()> hold;
        bool churn;
    };
    const Case cases[] = {
        {"opened for reading, sharing reading only", openEach(GENERIC_READ, FILE_SHARE_READ, false), false},
        {"held locked", openEach(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true), false},
        {"opened without delete sharing", openEach(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false),
         false},
        {"made, renamed aside and removed over and over", [] { return std::vector<HANDLE>{}; }, true},
        {"the folder opened sharing nothing",
         [] {
             return std::vector<HANDLE>{CreateFileW(u"C:\\setup", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
         },
         false},
    };
    constexpr int rounds = 8;
    // One round of a process: a save of the pair, an append of its mark, a read of the pair.
    // What failed is told on the error stream, the forked process's too, which only counts.
    const auto round = [&](ConfigurationSet& saved, const char mark) {
        const int32_t saveStatus = save(1, saved);
        int failed = saveStatus == Q7SetupFile::ERROR_NONE ? 0 : 1;
        if (failed != 0) std::fprintf(stderr, "%c: the save failed, status %d\n", mark, static_cast<int>(saveStatus));
        Q7SafeSave append(logPath);
        if (!(append.begin() && append.copyTarget() && append.write(&mark, 1) && append.commit())) {
            std::fprintf(stderr, "%c: the append failed, error %u\n", mark, append.lastError());
            ++failed;
        }
        Q7SetupFile reader(1);
        if (!reader.backEnd().openFile(setupPath, true)) {
            std::fprintf(stderr, "%c: the read failed, status %d\n", mark, static_cast<int>(reader.lastError()));
            ++failed;
        }
        return failed;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine->writeFile(logPath.str(), "");
        ASSERT_EQ(save(1, *small), Q7SetupFile::ERROR_NONE);
        const std::vector<HANDLE> held = c.hold();
        for (const HANDLE handle : held) EXPECT_NE(handle, INVALID_HANDLE_VALUE);
        const pid_t child = wsi::testkit::forkAlone();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failed = 0;
            for (int i = 0; i < rounds; ++i) failed += round(*small, 'c');
            std::_Exit(failed);
        }
        std::atomic<bool> stop{false};
        std::thread churn;
        if (c.churn) {
            churn = std::thread([&] {
                for (int i = 0; !stop.load(); ++i) {
                    for (const std::u16string& name : lockNames) {
                        const HANDLE made = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
                        if (made != INVALID_HANDLE_VALUE) CloseHandle(made);
                        const std::u16string aside = name + u".aside";
                        if (i % 2 == 0) MoveFileExW(name.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING);
                        DeleteFileW(name.c_str());
                        DeleteFileW(aside.c_str());
                    }
                }
            });
        }
        int failed = 0;
        for (int i = 0; i < rounds; ++i) failed += round(*set, 'p');
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        stop = true;
        if (churn.joinable()) churn.join();
        for (const HANDLE handle : held)
            if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(failed, 0);
        const std::string log = machine->readFile(logPath.str());
        EXPECT_EQ(std::count(log.begin(), log.end(), 'c'), rounds);
        EXPECT_EQ(std::count(log.begin(), log.end(), 'p'), rounds);
        Q7SetupFile reader(1);
        EXPECT_TRUE(reader.backEnd().openFile(setupPath, true));
        reader.close();
        for (const std::u16string& name : lockNames) DeleteFileW(name.c_str());
    }
}

// A second name (a backup tool's hard link) or a link at the side file: the save reads the
// previous four bytes through it and replaces the name, never writing through it; the other
// file stays byte for byte, a save held up at its move puts the previous pair back, and every
// later save goes through.
TEST_F(Q7SetupFileTest, ASecondNameOrALinkAtTheSideFileStopsNoSave) {
    auto small = std::make_unique<ConfigurationSet>(recorderInfo().get());
    auto set = filledSet();
    const std::u16string elsewhere = u"C:\\backup\\admin.cfg.checksum";
    for (const bool symbolic : {false, true}) {
        SCOPED_TRACE(symbolic ? "a link" : "a second name");
        ASSERT_EQ(save(1, *small), Q7SetupFile::ERROR_NONE);
        const Bytes previous = fileBytes(setupPath);
        const Bytes previousSide = fileBytes(sidePath);
        std::filesystem::create_directories(machine->hostPath(u"C:\\backup"));
        if (symbolic) {
            machine->writeFile(elsewhere, std::string(previousSide.begin(), previousSide.end()));
            std::filesystem::remove(machine->hostPath(sidePath));
            machine->link(sidePath, "../backup/admin.cfg.checksum");
        } else {
            ASSERT_EQ(::link(machine->hostPath(sidePath).c_str(), machine->hostPath(elsewhere).c_str()), 0);
        }
        // Held up at its move: the previous pair stays, and opens.
        EXPECT_EQ(saveWhileHeld(*set), Q7SetupFile::ERROR_OPEN_WRITE);
        EXPECT_EQ(fileBytes(setupPath), previous);
        EXPECT_EQ(fileBytes(sidePath), previousSide);
        {
            Q7SetupFile reader(1);
            EXPECT_TRUE(reader.backEnd().openFile(setupPath, true));
        }
        for (ConfigurationSet* each : {set.get(), small.get(), set.get()}) {
            ASSERT_EQ(save(1, *each), Q7SetupFile::ERROR_NONE);
            Q7SetupFile reader(1);
            EXPECT_TRUE(reader.backEnd().openFile(setupPath, true));
        }
        EXPECT_EQ(fileBytes(elsewhere.c_str()), previousSide);
        EXPECT_EQ(folderFiles(), (std::set<std::string>{"admin.cfg", "admin.cfg.checksum"}));
        std::filesystem::remove_all(machine->hostPath(u"C:\\backup"));
    }
}

// Every setup file whose pair can be written directly (its side file within MAX_PATH - 1
// characters) is saved and opens, although the temporary names are longer than that.
TEST_F(Q7SetupFileTest, SetupFilesUpToThePathLimitAreSaved) {
    auto set = filledSet();
    for (const size_t length : {size_t(200), size_t(225), size_t(240), size_t(MAX_PATH - 1 - 9)}) {
        SCOPED_TRACE(length);
        // Folders of at most 60 characters down to the length, the file's name last.
        std::u16string path = u"C:\\long";
        const std::u16string leaf = u"\\admin.cfg";
        while (path.size() + leaf.size() < length)
            path += u"\\" + std::u16string(std::min<size_t>(60, length - leaf.size() - path.size() - 1), u'f');
        ASSERT_TRUE(createDirectoryTree(Q7String(path)));
        path += leaf;
        ASSERT_EQ(path.size(), length);
        for (const uint8_t format : {0, 1, 2}) {
            SCOPED_TRACE(int(format));
            EXPECT_EQ(save(format, *set, path.c_str()), Q7SetupFile::ERROR_NONE);
            Q7SetupFile reader(format);
            EXPECT_TRUE(reader.backEnd().openFile(Q7String(path), true));
        }
        std::filesystem::remove_all(machine->hostPath(u"C:\\long"));
    }
}

// Every setup file a save can write, up to the longest name a direct save takes and beyond,
// the library's reader opens: the file, its side file, and the previous side file's copy that
// a save ended between its two replacements left, which the next save puts back.
TEST_F(Q7SetupFileTest, EverySetupFileASaveWritesItsReaderOpens) {
    auto small = std::make_unique<ConfigurationSet>(recorderInfo().get());
    auto set = filledSet();
    for (const size_t length : {size_t(200), size_t(224), size_t(240), size_t(251), size_t(255), size_t(MAX_PATH - 1),
                                size_t(MAX_PATH), size_t(300)}) {
        SCOPED_TRACE(length);
        std::u16string path = u"C:\\long";
        const std::u16string leaf = u"\\admin.cfg";
        while (path.size() + leaf.size() < length)
            path += u"\\" + std::u16string(std::min<size_t>(60, length - leaf.size() - path.size() - 1), u'f');
        std::filesystem::create_directories(machine->hostPath(path));
        path += leaf;
        ASSERT_EQ(path.size(), length);
        for (const uint8_t format : {0, 1, 2}) {
            SCOPED_TRACE(int(format));
            ASSERT_EQ(save(format, *set, path.c_str()), Q7SetupFile::ERROR_NONE);
            Q7SetupFile reader(format);
            EXPECT_TRUE(reader.backEnd().openFile(Q7String(path), true));
            EXPECT_EQ(reader.lastError(), Q7SetupFile::ERROR_NONE);
            reader.close();
        }
        // The state a save ended between its two replacements leaves.
        ASSERT_EQ(save(1, *small, path.c_str()), Q7SetupFile::ERROR_NONE);
        const std::u16string side = path + u".checksum";
        const std::string previousSide = machine->readFile(side);
        const std::string previous = machine->readFile(path);
        machine->writeFile(side + u".4000000-00000000000000a1.tmp", previousSide);
        machine->writeFile(side, "\x01\x02\x03\x04");
        {
            Q7SetupFile reader(1);
            EXPECT_TRUE(reader.backEnd().openFile(Q7String(path), true));
            EXPECT_EQ(reader.lastError(), Q7SetupFile::ERROR_NONE);
        }
        // Put back before the next save begins, which a held file stops.
        {
            Q7File held;
            ASSERT_TRUE(held.open(Q7String(path), false));
            EXPECT_EQ(save(1, *set, path.c_str()), Q7SetupFile::ERROR_OPEN_WRITE);
        }
        EXPECT_EQ(machine->readFile(path), previous);
        EXPECT_EQ(machine->readFile(side), previousSide);
        std::filesystem::remove_all(machine->hostPath(u"C:\\long"));
    }
}

// A hidden (or hidden and system) pair stays so through a save; a read-only file is not
// replaced, and the save says so.
TEST_F(Q7SetupFileTest, ASaveKeepsThePairsAttributes) {
    auto small = std::make_unique<ConfigurationSet>(recorderInfo().get());
    auto set = filledSet();
    for (const DWORD attributes : {DWORD(FILE_ATTRIBUTE_HIDDEN), DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
                                   DWORD(FILE_ATTRIBUTE_READONLY)}) {
        SCOPED_TRACE(attributes);
        ASSERT_EQ(save(1, *small), Q7SetupFile::ERROR_NONE);
        const Bytes previous = fileBytes(setupPath);
        for (const char16_t* path : {setupPath, sidePath}) ASSERT_TRUE(SetFileAttributesW(path, attributes));
        const DWORD before = GetFileAttributesW(setupPath);
        const bool readOnly = attributes == FILE_ATTRIBUTE_READONLY;
        EXPECT_EQ(save(1, *set), readOnly ? Q7SetupFile::ERROR_OPEN_WRITE : Q7SetupFile::ERROR_NONE);
        for (const char16_t* path : {setupPath, sidePath}) {
            EXPECT_EQ(GetFileAttributesW(path), before);
            SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
        }
        if (readOnly) {
            EXPECT_EQ(fileBytes(setupPath), previous);
        }
        Q7SetupFile reader(1);
        EXPECT_TRUE(reader.backEnd().openFile(setupPath, true));
    }
}

// A save that memory runs short for halfway, in any format, ends as a failed save: the previous
// file and its checksum stay byte for byte and open, and the next save goes through.
TEST_F(Q7SetupFileTest, ASaveEndedByARefusedAllocationKeepsThePreviousPair) {
    auto small = std::make_unique<ConfigurationSet>(recorderInfo().get());
    auto set = filledSet();
    for (const uint8_t format : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "format " << int(format));
        std::filesystem::remove(machine->hostPath(sidePath));
        ASSERT_EQ(save(format, *small), Q7SetupFile::ERROR_NONE);
        const Bytes previous = fileBytes(setupPath);
        const Bytes previousSide = format == 1 ? fileBytes(sidePath) : Bytes{};
        {
            const auto info = recorderInfo();
            Q7SetupFile file(format);
            file.setProductInfo(*info);
            ASSERT_TRUE(file.create(setupPath, 1));
            bool saved = true;
            {
                // Blocks above a size refused: the binary forms write into memory that grows, the
                // XML form builds a tree of elements first.
                const LargeAllocationGuard refused(format == 1 ? 256 : 2048);
                saved = file.save(*set);
            }
            EXPECT_FALSE(saved);
            EXPECT_EQ(file.lastError(), Q7SetupFile::ERROR_INVALID_FORMAT);
            file.close();
        }
        EXPECT_EQ(fileBytes(setupPath), previous);
        if (format == 1) {
            EXPECT_EQ(fileBytes(sidePath), previousSide);
        }
        Q7SetupFile reader(format);
        EXPECT_TRUE(reader.backEnd().openFile(setupPath, true));
        reader.close();
        EXPECT_EQ(save(format, *set), Q7SetupFile::ERROR_NONE);
        EXPECT_NE(fileBytes(setupPath), previous);
    }
}

}  // namespace
}  // namespace Morv::testing
