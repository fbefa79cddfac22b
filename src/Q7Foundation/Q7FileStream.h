// The typed stream over an open Q7File, so that archives and records go to files exactly as
// to memory. The stream does not own the file: the caller keeps it open while it is attached.
//
// readBytes hands over what the file holds: a read that reaches the end of the file returns
// the shorter count, 0 at the end itself, so that files can be copied and checksummed in blocks.
// The typed reads (values, arrays, texts) refuse a short read: they throw Q7RangeException
// "FileStream" and leave the position where it was. A read or write the platform refuses (a
// read-only file, a full disk) throws Q7Exception naming the operation; so does a write the
// platform cuts short.
#pragma once

#include "Q7Foundation/Q7File.h"
#include "Q7Foundation/Q7Stream.h"

namespace Morv {

class Q7FileStream : public Q7Stream {
public:
    Q7FileStream();
    // Detaches the file without closing it.
    ~Q7FileStream() override;
    Q7FileStream(const Q7FileStream&) = delete;
    Q7FileStream& operator=(const Q7FileStream&) = delete;

    // Attaches an open file; a null or closed file is an assertion failure.
    void init(Q7File* file);
    void detach();
    Q7File* file() const { return m_file; }

    bool isOpen() const override { return m_file != nullptr; }
    // The file's length (as 32 bits); the position is kept.
    uint32_t size() const override;
    uint32_t position() const override;
    // The position is taken as a signed 32-bit value: 2^31 and beyond cannot be reached.
    void seek(uint32_t position) override;
    // The bytes read: fewer than count at the end of the file.
    uint32_t readBytes(void* buffer, uint32_t count) override;
    uint32_t writeBytes(const void* data, uint32_t count) override;
    // count one-byte writes.
    void fill(uint8_t byte, uint32_t count) override;
    // Empties the file.
    void reset() override;

private:
    Q7File* m_file = nullptr;
};

}  // namespace Morv
