// Records kept in containers of shared pointers carry the two functions that rebuild one of
// them, of the right class, from an archive item or from a stream. The functions are set by
// the record's constructors and travel with every copy.
#pragma once

#include <cstdint>
#include <memory>

namespace Morv {
class Q7Archive;
class Q7Stream;
}  // namespace Morv

namespace Morv::gr1 {

template <typename T>
class enable_std_shared_ptr_container_archive {
public:
    // Builds the record stored under the key of the archive's current group.
    typedef std::shared_ptr<T> (*archive_reader)(Q7Archive& archive, uint8_t key);
    // Builds the record that starts at the stream's position.
    typedef std::shared_ptr<T> (*stream_reader)(Q7Stream& stream);

    enable_std_shared_ptr_container_archive(archive_reader fromArchive, stream_reader fromStream)
        : m_fromArchive(fromArchive), m_fromStream(fromStream) {}

    archive_reader shared_archive_reader() const { return m_fromArchive; }
    stream_reader shared_stream_reader() const { return m_fromStream; }

private:
    archive_reader m_fromArchive;
    stream_reader m_fromStream;
};

}  // namespace Morv::gr1
