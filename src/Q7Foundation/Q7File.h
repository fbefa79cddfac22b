// A file on the run time's low-level descriptors, with 64-bit positions. Failures are results
// (false, -1), never exceptions.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7File : public Q7Object {
public:
    enum Origin : int32_t { FromBeginning = 0, FromCurrent = 1, FromEnd = 2 };

    Q7File();
    // Closes an open file.
    ~Q7File() override;
    // One owner per descriptor: a copy would close it twice.
    Q7File(const Q7File&) = delete;
    Q7File& operator=(const Q7File&) = delete;

    // Creates the file or empties an existing one, for reading and writing (writing only when
    // asked), binary, shared with every other opener, readable and writable afterwards.
    bool create(const Q7String& path, bool writeOnly = false);
    // Opens an existing file, binary, shared with every other opener.
    bool open(const Q7String& path, bool readWrite);
    void close();
    bool isOpen() const { return m_fd != -1; }

    int64_t tell() const;
    // The file's length, the position left as it is; -1 on an error.
    int64_t length() const;
    bool seek(int64_t offset, int32_t origin);
    // The bytes transferred: 0 at the end of the file, -1 on an error.
    int32_t readBytes(void* buffer, uint32_t count);
    int32_t writeBytes(const void* data, uint32_t count);
    bool truncate(int64_t size);

    int32_t descriptor() const { return m_fd; }

private:
    bool openWith(const Q7String& path, int32_t flags);

    int32_t m_fd = -1;
};

}  // namespace Morv
