#include "Q7Foundation/Q7File.h"

#include <io.h>
#include <share.h>
#include <windows.h>

#include "Q7Foundation/Q7FileSystem.h"

namespace Morv {

Q7File::Q7File() = default;

Q7File::~Q7File() {
    close();
}

bool Q7File::openWith(const Q7String& path, int32_t flags) {
    // A file still open here would lose its descriptor.
    close();
    int fd = -1;
    // The run time stops at MAX_PATH like the plain form: a longer name, which a save can
    // write, is opened in the long form.
    const std::u16string name = fileApiPath(path);
    if (_wsopen_s(&fd, name.c_str(), flags, _SH_DENYNO, _S_IREAD | _S_IWRITE) != 0) fd = -1;
    m_fd = fd;
    return m_fd != -1;
}

bool Q7File::create(const Q7String& path, bool writeOnly) {
    return openWith(path, _O_CREAT | _O_TRUNC | _O_BINARY | (writeOnly ? _O_WRONLY : _O_RDWR));
}

bool Q7File::open(const Q7String& path, bool readWrite) {
    return openWith(path, _O_BINARY | (readWrite ? _O_RDWR : _O_RDONLY));
}

void Q7File::close() {
    if (m_fd == -1) return;
    _close(m_fd);
    m_fd = -1;
}

int64_t Q7File::tell() const {
    return _telli64(m_fd);
}

int64_t Q7File::length() const {
    return _filelengthi64(m_fd);
}

bool Q7File::seek(int64_t offset, int32_t origin) {
    return _lseeki64(m_fd, offset, origin) != -1;
}

int32_t Q7File::readBytes(void* buffer, uint32_t count) {
    return _read(m_fd, buffer, count);
}

int32_t Q7File::writeBytes(const void* data, uint32_t count) {
    return _write(m_fd, data, count);
}

bool Q7File::truncate(int64_t size) {
    return _chsize_s(m_fd, size) == 0;
}

}  // namespace Morv
