// The typed stream over an open Q7File, so that archives and records go to files exactly as
// to memory. The stream does not own the file: the caller keeps it open while it is attached.
//
// A transfer that moves fewer bytes than asked is a failure, as it is for the memory stream:
// reading past the end of the file (also of a file that shrank meanwhile) throws
// Q7RangeException "FileStream" and leaves the position where it was; a read or write the
// platform refuses (a read-only file, a full disk) throws Q7Exception naming the operation.
// Callers that want the platform's plain counts use the Q7File itself.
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
