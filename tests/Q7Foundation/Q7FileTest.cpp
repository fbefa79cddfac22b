// Files on the run time's descriptors and the typed stream over them: archives go to a file
// exactly as to memory, and every failed transfer is reported.
#include <gtest/gtest.h>

#include <io.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Q7ArchiveTestSupport.h"
#include "Q7Foundation/Q7FileStream.h"
#include "Q7Foundation/Q7Vectors.h"
#include "Q7TreedArchiveTestSupport.h"
#include "wsi/testkit.h"

namespace Morv {
namespace {

using namespace testing;
using wsi::testkit::MachineBuilder;

const char16_t* const dataPath = u"C:\\data\\archive.bin";

// The tests look at the content through the machine and not through the file under test, often
// while that file is still open, so they see what has really reached the disk.
class Q7FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine = MachineBuilder()
                      .file(u"C:\\data\\existing.bin", "old content")
                      .file(u"C:\\data\\readonly.bin", "keep", true)
                      .build();
    }
    std::string fileText(const char16_t* path) const { return machine->readFile(path); }
    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

// ---------------------------------------------------------------------------------------
// Q7File

TEST_F(Q7FileTest, CreateEmptiesAnExistingFileAndOpenNeedsOne) {
    Q7File file;
    EXPECT_FALSE(file.isOpen());
    ASSERT_TRUE(file.create(u"C:\\data\\existing.bin"));
    EXPECT_TRUE(file.isOpen());
    // The old content is gone as soon as create returns, before anything is written.
    EXPECT_EQ(fileText(u"C:\\data\\existing.bin"), "");
    EXPECT_EQ(file.writeBytes("abc", 3), 3);
    file.close();
    EXPECT_EQ(file.descriptor(), -1);
    file.close();  // nothing open: nothing happens

    // open does not make a missing file, and a failed open leaves the descriptor at -1.
    EXPECT_FALSE(file.open(u"C:\\data\\missing.bin", false));
    EXPECT_EQ(file.descriptor(), -1);
    ASSERT_TRUE(file.open(u"C:\\data\\existing.bin", false));
    char buffer[8] = {};
    // Eight bytes are asked for and three are there: the short count is a normal result, and the
    // end of the file is 0, not the -1 of an error.
    EXPECT_EQ(file.readBytes(buffer, 8), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(file.readBytes(buffer, 8), 0);  // the end of the file
}

TEST_F(Q7FileTest, FailuresAreResults) {
    Q7File file;
    // A read-only file can be opened for reading only, and not created anew.
    EXPECT_FALSE(file.create(u"C:\\data\\readonly.bin"));
    EXPECT_FALSE(file.open(u"C:\\data\\readonly.bin", true));
    ASSERT_TRUE(file.open(u"C:\\data\\readonly.bin", false));
    // At this level nothing throws: a refused write answers -1, a refused truncate or seek answers
    // false, and the content stays.
    EXPECT_EQ(file.writeBytes("x", 1), -1);
    EXPECT_FALSE(file.truncate(0));
    EXPECT_FALSE(file.seek(-1, Q7File::FromBeginning));
    EXPECT_EQ(fileText(u"C:\\data\\readonly.bin"), "keep");
}

TEST_F(Q7FileTest, PositionsAreSixtyFourBits) {
    Q7File file;
    ASSERT_TRUE(file.create(dataPath));
    // 5 * 2^30 + 7 does not fit in 32 bits, so a position cut down to 32 bits anywhere on the way
    // would show in tell().
    const int64_t far = (int64_t{5} << 30) + 7;  // beyond 4 GiB, a sparse file
    ASSERT_TRUE(file.seek(far, Q7File::FromBeginning));
    EXPECT_EQ(file.tell(), far);
    EXPECT_EQ(file.writeBytes("z", 1), 1);
    // The byte written at far makes the file far + 1 long, so one back from the end is far again.
    ASSERT_TRUE(file.seek(-1, Q7File::FromEnd));
    EXPECT_EQ(file.tell(), far);
    ASSERT_TRUE(file.seek(-far, Q7File::FromCurrent));
    EXPECT_EQ(file.tell(), 0);
    {
        // The stream's size is the file's length taken as 32 bits.
        Q7FileStream stream;
        stream.init(&file);
        // The length 5 * 2^30 + 8 loses its upper bits and comes out as 2^30 + 8, that is
        // 1073741832.
        EXPECT_EQ(stream.size(), static_cast<uint32_t>(far + 1));
    }
    EXPECT_TRUE(file.truncate(3));
    ASSERT_TRUE(file.seek(0, Q7File::FromEnd));
    EXPECT_EQ(file.tell(), 3);
}

TEST_F(Q7FileTest, DestroyingTheFileClosesIt) {
    // Kept outside the block, so that the descriptor can still be tried after the file object is
    // destroyed.
    int32_t fd = -1;
    {
        Q7File file;
        ASSERT_TRUE(file.create(dataPath));
        fd = file.descriptor();
        {
            // The stream only borrows the file: destroying the stream must not close it, while
            // destroying the file must.
            Q7FileStream stream;
            stream.init(&file);
            stream.writeInt32(7);
        }
        // The stream is gone; the file is still open.
        EXPECT_TRUE(file.isOpen());
        EXPECT_EQ(file.writeBytes("x", 1), 1);
    }
    char byte = 0;
    // Reading from the old number fails because the descriptor was closed with the file.
    EXPECT_EQ(_read(fd, &byte, 1), -1);
    // Four bytes from the stream's int32 and one written directly to the file afterwards.
    EXPECT_EQ(fileText(dataPath).size(), 5u);
}

// ---------------------------------------------------------------------------------------
// Q7FileStream slots

class Q7FileStreamTest : public Q7FileTest {
protected:
    void SetUp() override {
        // The machine has to be built first, because create makes its file inside it.
        Q7FileTest::SetUp();
        ASSERT_TRUE(file.create(dataPath));
        stream.init(&file);
    }
    // Saves the record to memory and through the file stream, compares the bytes, reads the
    // record back from the file and answers the bytes.
    template <typename Archive>
    std::string checkFileAsMemory();

    // Declared before the stream, so that the stream, which holds a pointer to it, is destroyed
    // first.
    Q7File file;
    Q7FileStream stream;
};

TEST_F(Q7FileStreamTest, TypedValuesAreLittleEndianOnDisk) {
    EXPECT_TRUE(stream.isOpen());
    stream.writeInt32(0x12345678);
    stream.writeInt16(-2);
    stream.writeInt64(1);
    stream.fill(0xAB, 3);
    // 4 + 2 + 8 + 3 bytes make 17. The length is given because the text contains zero bytes and
    // would otherwise end at the first of them.
    EXPECT_EQ(fileText(dataPath), std::string("\x78\x56\x34\x12\xFE\xFF\x01\0\0\0\0\0\0\0\xAB\xAB\xAB", 17));
    EXPECT_EQ(stream.position(), 17u);
    stream.seek(4);
    EXPECT_EQ(stream.size(), 17u);
    EXPECT_EQ(stream.position(), 4u);  // size keeps the position
    EXPECT_EQ(stream.available(), 13u);
    EXPECT_EQ(stream.readInt16(), -2);
    EXPECT_EQ(stream.readInt64(), 1);
}

TEST_F(Q7FileStreamTest, ResetEmptiesTheFileOnDisk) {
    stream.writeInt32(1);
    // reset cuts the file itself and returns to position 0, but keeps the file attached and open.
    stream.reset();
    EXPECT_EQ(stream.size(), 0u);
    EXPECT_EQ(stream.position(), 0u);
    EXPECT_EQ(fileText(dataPath), "");
    EXPECT_TRUE(stream.isOpen());
}

TEST_F(Q7FileStreamTest, SeekBeyondTwoGigabytesFails) {
    stream.writeInt32(1);
    // The stream's seek takes unsigned positions, but the limit is that of a signed 32-bit number:
    // 0x80000000 is reported as INT32_MIN, and the position stays at 4.
    const auto range = expectRange([&] { stream.seek(0x80000000u); }, u"FileStream::seek()");
    EXPECT_EQ(range.value, INT32_MIN);
    EXPECT_EQ(stream.position(), 4u);
    stream.seek(0x7FFFFFFFu);  // the last position that can be reached
    EXPECT_EQ(stream.position(), 0x7FFFFFFFu);
}

TEST_F(Q7FileStreamTest, ReadPastTheEndThrowsAndKeepsThePosition) {
    stream.writeInt32(5);
    stream.writeInt16(6);
    stream.seek(4);
    // Six bytes are there, so four bytes from position 4 would end at 8. The failed read must not
    // use up the two bytes that are left, which the readInt16 below still gets.
    const auto range = expectRange([&] { stream.readInt32(); }, u"FileStream");
    EXPECT_EQ(range.minimum, 0);
    EXPECT_EQ(range.maximum, 5);  // the last byte there is
    EXPECT_EQ(range.value, 8);    // the end the read needed
    EXPECT_EQ(stream.position(), 4u);
    EXPECT_EQ(stream.readInt16(), 6);
    uint8_t buffer[1];
    // Reading nothing at the very end of the file is no error.
    EXPECT_EQ(stream.readBytes(buffer, 0), 0u);
}

// A reader that copies or checksums a file in blocks gets its last short block and then 0;
// the typed reads of the same stream still refuse what is not all there.
TEST_F(Q7FileStreamTest, BlockReadsCountTheShortLastBlock) {
    const std::string content = "thirteen byte";
    ASSERT_EQ(content.size(), 13u);
    stream.writeBytes(content.data(), 13);
    stream.seek(0);
    std::string back;
    std::vector<uint32_t> counts;
    char block[8];
    for (int i = 0; i < 3; ++i) {
        // The blocks come out as 8, 5 and 0, and the position stops at 13. A loop can therefore
        // stop at 0 without asking for the size.
        const uint32_t n = stream.readBytes(block, sizeof block);
        counts.push_back(n);
        back.append(block, n);
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{8, 5, 0}));
    EXPECT_EQ(back, content);
    EXPECT_EQ(stream.position(), 13u);

    stream.seek(11);
    // Two bytes are left from position 11: the last byte is at 12, and four bytes would end at 15.
    const auto range = expectRange([&] { stream.readInt32(); }, u"FileStream");
    EXPECT_EQ(range.maximum, 12);
    EXPECT_EQ(range.value, 15);
    EXPECT_EQ(stream.position(), 11u);
    uint8_t bytes[4] = {};
    expectRange([&] { stream.readExactly(bytes, 4); }, u"FileStream");
    // The two refused reads took nothing, so the block read still finds both remaining bytes.
    EXPECT_EQ(stream.readBytes(bytes, 4), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 2), "te");
}

TEST_F(Q7FileStreamTest, AFileThatShrinksUnderTheStreamIsNoSilentShortRead) {
    // On disk this is a count of 4 bytes and 400 bytes of words. Cut to 200 bytes, 196 are left
    // for words, which is 49 of them.
    std::vector<uint32_t> words(100, 0xCAFEF00Du);
    writeUint32Vector(words, stream);
    // A second file object on the same path does the cutting, so the stream gets no notice of it.
    Q7File other;
    ASSERT_TRUE(other.open(dataPath, true));
    ASSERT_TRUE(other.truncate(200));
    stream.seek(0);
    std::vector<uint32_t> back;
    // The count still says 100 words but only 49 are left.
    expectRange([&] { readUint32Vector(back, stream); }, u"Q7Stream::readVector");
    // Only four bytes follow position 196, and an int64 needs eight.
    stream.seek(196);
    expectRange([&] { stream.readInt64(); }, u"FileStream");
}

TEST_F(Q7FileStreamTest, WritingToAReadOnlyFileThrows) {
    Q7File readOnly;
    ASSERT_TRUE(readOnly.open(u"C:\\data\\readonly.bin", false));
    Q7FileStream other;
    // A file opened for reading only can be attached; the refusal comes with the first change,
    // whichever call makes it.
    other.init(&readOnly);
    EXPECT_THROW(other.writeInt32(1), Q7Exception);
    EXPECT_THROW(other.fill(0, 2), Q7Exception);
    EXPECT_THROW(other.reset(), Q7Exception);
    // Caught by hand because the place named in the exception is checked as well as its type.
    try {
        other.writeBytes("x", 1);
        ADD_FAILURE() << "no exception";
    } catch (const Q7Exception& e) {
        EXPECT_EQ(e.where().str(), u"FileStream::writeBytes()");
    }
    EXPECT_EQ(fileText(u"C:\\data\\readonly.bin"), "keep");
}

TEST_F(Q7FileStreamTest, DetachedStreamHasNoFile) {
    // Detaching leaves the file open for its owner. Afterwards the size is 0, but a write throws,
    // so data cannot vanish unnoticed.
    stream.detach();
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream.file(), nullptr);
    EXPECT_EQ(stream.size(), 0u);
    EXPECT_THROW(stream.writeInt32(1), Q7Exception);
    EXPECT_TRUE(file.isOpen());
}

TEST_F(Q7FileStreamTest, AttachingANullOrClosedFileIsAnAssertion) {
    // With the recorder in place the test goes on after a failed assertion, so it can also check
    // the state init leaves behind.
    AssertionRecorder recorder;
    Q7FileStream other;
    other.init(nullptr);
    RecordedAssertion recorded = AssertionRecorder::last();
    EXPECT_EQ(recorded.condition, u"file != nullptr");
    EXPECT_EQ(recorded.message, u"Q7FileStream can accept valid file only");
    EXPECT_EQ(recorded.function, u"Morv::Q7FileStream::init");
    EXPECT_EQ(recorded.file, u"Q7Foundation\\Q7FileStream");
    // The reported file and line are fixed texts and numbers here; they have to change together
    // with what init reports.
    EXPECT_EQ(recorded.line, 14);
    Q7File closed;
    other.init(&closed);
    recorded = AssertionRecorder::last();
    EXPECT_EQ(recorded.condition, u"file->isOpen()");
    EXPECT_EQ(recorded.message, u"Q7FileStream can accept opened file only");
    EXPECT_EQ(recorded.line, 15);
    // Two calls in all, one for each init: a null file stops at the first check and is never asked
    // whether it is open.
    EXPECT_EQ(recorded.calls, 2);
    EXPECT_FALSE(other.isOpen());
}

// ---------------------------------------------------------------------------------------
// Archives in files

// Writes look their key up first, so that a second write of a key overwrites its item in place.
const Q7Archive::Options overwriting{false};

// A record that exercises every kind of item, overwrites an item in place and stores vectors.
void fillArchive(Q7Archive& archive) {
    // This value is overwritten by the second write of key 1 below, with an item of the same type
    // and size, after other items have been stored behind it.
    archive.write(1, int32_t{-7}, u"Number");
    const Q7String text(u"Kamera \u00fcber");
    archive.writeObject(2, text, u"Text");
    const int16_t values[] = {1, -2, 3};
    archive.writeArray(3, values, 3, u"Values");
    std::vector<Point> points = {{1, 2}, {3, 4}, {5, 6}};
    archive.writeObjects(4, points.data(), static_cast<uint32_t>(points.size()), u"Points");
    archive.write(1, int32_t{42}, u"Number");
    // 33 bits do not fill a whole number of bytes or 32-bit words, so the last unit is only partly
    // used.
    archiveBitVector(5, std::vector<bool>(33, true), archive);
    archiveUint32Vector(6, {7, 8, 0xFFFFFFFFu}, archive);
    // Tree archives get no binary item; checkArchive skips key 7 under the same condition.
    if (!archive.isTreeArchive()) {
        const uint8_t blob[] = {0, 1, 2, 254, 255};
        archive.writeBinary(7, blob, sizeof blob);
    }
}

// Expects exactly what fillArchive stores, key by key, so the two must be changed together. Key 1
// must give 42, the value of the second write, and not -7.
void checkArchive(Q7Archive& archive) {
    int32_t number = 0;
    EXPECT_TRUE(archive.read(1, number));
    EXPECT_EQ(number, 42);
    Q7String text;
    EXPECT_TRUE(archive.readObject(2, text));
    EXPECT_EQ(text.str(), u"Kamera \u00fcber");
    ASSERT_EQ(archive.readArrayCount(3), 3u);
    int16_t values[3] = {};
    EXPECT_TRUE(archive.readArray(3, values));
    EXPECT_EQ(values[1], -2);
    std::vector<Point> points;
    archive.readVector(4, points);
    EXPECT_EQ(points, (std::vector<Point>{{1, 2}, {3, 4}, {5, 6}}));
    std::vector<bool> bits;
    unarchiveBitVector(5, bits, archive);
    EXPECT_EQ(bits, std::vector<bool>(33, true));
    std::vector<uint32_t> words;
    unarchiveUint32Vector(6, words, archive);
    EXPECT_EQ(words, (std::vector<uint32_t>{7, 8, 0xFFFFFFFFu}));
    if (!archive.isTreeArchive()) {
        uint8_t blob[5] = {};
        EXPECT_TRUE(archive.readBinary(7, blob, sizeof blob));
        EXPECT_EQ(blob[3], 254);
    }
}

template <typename Archive>
void saveRecord(Q7Stream& stream) {
    Archive archive;
    // Both the memory and the file version go through here with the same options, so a difference
    // in their bytes can only come from the streams.
    archive.openWithOptions(stream, overwriting);
    fillArchive(archive);
    archive.close();
}

template <typename Archive>
std::string Q7FileStreamTest::checkFileAsMemory() {
    Q7MemoryStream memory;
    initGrowable(memory, 64);
    saveRecord<Archive>(memory);
    saveRecord<Archive>(stream);
    // The fixture's file is closed before its path is opened again for reading; the fixture's
    // stream must not be used after this.
    file.close();
    const std::string onDisk = fileText(dataPath);
    EXPECT_EQ(onDisk, std::string(reinterpret_cast<const char*>(memory.data()), memory.size()));
    // File, stream and archive are declared in this order so that they are destroyed in reverse,
    // each before the one it works on.
    Q7File reading;
    EXPECT_TRUE(reading.open(dataPath, false));
    Q7FileStream readingStream;
    readingStream.init(&reading);
    Archive archive;
    archive.open(readingStream, false);
    checkArchive(archive);
    return onDisk;
}

TEST_F(Q7FileStreamTest, KeyedArchiveInAFileHasTheBytesOfMemory) {
    checkFileAsMemory<Q7Archive>();
}

TEST_F(Q7FileStreamTest, XmlArchiveInAFileHasTheBytesOfMemory) {
    const std::string text = checkFileAsMemory<Q7XmlArchive>();
    // Each array element is written as an element of its own under the item's name, with its type
    // and key as attributes; this one is the second of the three values.
    EXPECT_NE(text.find("<Values type=\"int16\" key=\"3\">-2</Values>"), std::string::npos);
}

TEST_F(Q7FileStreamTest, ArchiveBehindOtherDataStartsAtThePosition) {
    // These eight bytes do not belong to the archive. It is written from position 8 on and must be
    // opened at 8 again, so it may not assume that it starts at the beginning of the file.
    stream.writeInt32(0x35499004);
    stream.writeInt32(0);
    saveRecord<Q7Archive>(stream);
    stream.seek(8);
    Q7Archive reader;
    reader.open(stream, false);
    checkArchive(reader);
}

TEST_F(Q7FileStreamTest, ArchiveOfAShrunkFileFailsInsteadOfReadingPastItsEnd) {
    saveRecord<Q7Archive>(stream);
    Q7Archive reader;
    stream.seek(0);
    // The archive is opened while the file is still whole and the last 20 bytes are cut off
    // afterwards, so the loss can only be noticed when the item is read.
    reader.open(stream, false);
    ASSERT_TRUE(file.truncate(stream.size() - 20));
    std::vector<uint32_t> words;
    EXPECT_THROW(unarchiveUint32Vector(6, words, reader), Q7Exception);
}

// A file-size limit stands in for a full disk: the save fails loudly, never with a short file
// that looks complete.
TEST_F(Q7FileTest, AFullDiskFailsTheSave) {
    // In this style the child runs the test program afresh, and the limit and the ignored signal
    // stay in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto save = [] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Going over the limit raises SIGXFSZ, which would end the process; as it is ignored, the
        // write fails with an error instead. The block of 4000 bytes cannot fit in 2048.
        const rlimit limit{2048, 2048};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(10);
        Q7File file;
        if (!file.create(dataPath)) std::_Exit(11);
        Q7FileStream stream;
        stream.init(&file);
        // Each way to fail has its own exit code: 12 means that the save went through without an
        // exception, 13 that the exception came from another place.
        int result = 12;
        try {
            Q7Archive archive;
            archive.open(stream, true);
            const std::vector<uint8_t> block(4000, 0x5A);
            archiveByteVector(1, block, archive);
            archive.close();
        } catch (const Q7Exception& e) {
            result = e.where().str() == u"FileStream::writeBytes()" ? 0 : 13;
        }
        // The plain file reports the refused write as a failure, not as a short count.
        if (result == 0 && file.writeBytes("x", 1) != -1) result = 14;
        // _Exit ends the child at once, without running destructors or exit handlers, so the
        // result is the code chosen above.
        std::_Exit(result);
    };
    EXPECT_EXIT(save(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Morv
