// Opens arbitrary bytes as a binary setup file (its checksum made to match, so that the archive
// is reached) and as an XML setup file, both from memory, reads the configuration set
// from it and saves what was read as a new setup file. A refused open must end in a status
// code, a failed read in an exception of the Q7Exception family: anything else, a crash, a
// hang or a large allocation is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Setup/ConfigurationSet.h"
#include "Q7Setup/Q7SetupFile.h"

using namespace Morv;

namespace {

uint32_t adler32Of(const uint8_t* data, uint32_t size) {
    Q7MemoryStream stream;
    stream.initWithBuffer(const_cast<uint8_t*>(data), size, size);
    return computeStreamAdler32(stream, size);
}

void putLittleEndian(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads the set from the open back end and saves it again, in memory.
void readAndSave(Q7SetupFile& file) {
    Q7SetupFileImpl& backEnd = file.backEnd();
    ConfigurationSet set(backEnd.productInfo().get());
    try {
        set.unarchive(backEnd.archive());
    } catch (const Q7Exception&) {
        return;
    }
    const std::shared_ptr<Q7ProductInfo> info = backEnd.productInfo();
    file.close();
    Q7SetupFile output(file.format());
    if (info) output.setProductInfo(*info);
    if (!output.backEnd().createInMemory(256, true)) return;
    output.save(set);
}

void openBinary(const uint8_t* data, size_t size, bool buffered) {
    std::vector<uint8_t> bytes(data, data + size);
    // The magic and the checksum are made right, so that the archive is what is read.
    if (bytes.size() >= Q7SetupFileBinaryImpl::headerSize) {
        putLittleEndian(bytes.data(), Q7SetupFileBinaryImpl::magic);
        putLittleEndian(bytes.data() + 4, adler32Of(bytes.data() + 8, static_cast<uint32_t>(bytes.size() - 8)));
    }
    Q7MemoryStream source;
    source.initWithBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()));
    Q7SetupFile file(buffered ? Q7SetupFile::FORMAT_BINARY_BUFFERED : Q7SetupFile::FORMAT_BINARY);
    if (file.backEnd().openFromMemory(source, true)) readAndSave(file);
}

// The XML back end tests no checksum for a file in memory: the text is what is read.
void openXml(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    Q7MemoryStream source;
    source.initWithBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()));
    Q7SetupFile file(Q7SetupFile::FORMAT_XML);
    if (file.backEnd().openFromMemory(source, false)) readAndSave(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    // The first byte chooses the form.
    switch (data[0] % 3) {
        case 0:
            openBinary(data + 1, size - 1, false);
            break;
        case 1:
            openBinary(data + 1, size - 1, true);
            break;
        default:
            openXml(data + 1, size - 1);
            break;
    }
    return 0;
}
