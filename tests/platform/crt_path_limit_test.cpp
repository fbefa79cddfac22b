// The C run time's file calls take the plain form of a path only below MAX_PATH characters, as
// on Windows, where they hand the name to the file functions; the "\\?\" form goes beyond.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "io.h"
#include "share.h"
#include "windows.h"
#include "wsi/testkit.h"

namespace {

TEST(CrtPathLimit, PlainNamesStopAtMaxPathLongFormsGoOn) {
    const auto machine = wsi::testkit::MachineBuilder().build();
    const std::u16string leaf = u"\\file.bin";
    for (const size_t length : {size_t(MAX_PATH - 1), size_t(MAX_PATH), size_t(300)}) {
        SCOPED_TRACE(length);
        std::u16string folder = u"C:\\long";
        while (folder.size() + leaf.size() < length)
            folder += u"\\" + std::u16string(std::min<size_t>(60, length - leaf.size() - folder.size() - 1), u'f');
        std::filesystem::create_directories(machine->hostPath(folder));
        const std::u16string path = folder + leaf;
        ASSERT_EQ(path.size(), length);
        machine->writeFile(path, "content");
        const bool plainTaken = length < MAX_PATH;
        int fd = -1;
        EXPECT_EQ(_wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) == 0, plainTaken);
        if (fd >= 0) _close(fd);
        FILE* stream = _wfopen(path.c_str(), u"rb");
        EXPECT_EQ(stream != nullptr, plainTaken);
        if (stream != nullptr) fclose(stream);
        struct _stat64 st {};
        EXPECT_EQ(_wstat64(path.c_str(), &st) == 0, plainTaken);
        const std::u16string longForm = u"\\\\?\\" + path;
        fd = -1;
        EXPECT_EQ(_wsopen_s(&fd, longForm.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0), 0);
        if (fd >= 0) _close(fd);
        std::filesystem::remove_all(machine->hostPath(u"C:\\long"));
    }
}

}  // namespace
