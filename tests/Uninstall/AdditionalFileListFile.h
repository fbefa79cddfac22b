// Writes the install's list of unpacked additional files as the install side stores it: an
// archive holding one range of path strings.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7ArchiveLists.h"
#include "Q7Foundation/Q7File.h"
#include "Q7Foundation/Q7Stream.h"

namespace additional_file_list {

inline void writeList(const Morv::Q7String& listFile, const std::vector<Morv::Q7String>& paths) {
    using namespace Morv;
    Q7MemoryStream stream;
    stream.init(4096, true, 0, false, 4096);
    Q7Archive archive;
    archive.open(stream, true);
    archive.writeObjectRange(1, paths.begin(), paths.end());
    archive.close();
    Q7File file;
    ASSERT_TRUE(file.create(listFile));
    ASSERT_EQ(file.writeBytes(stream.data(), stream.length()), static_cast<int32_t>(stream.length()));
    file.close();
}

}  // namespace additional_file_list
