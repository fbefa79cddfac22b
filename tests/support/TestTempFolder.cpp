// Every test program keeps its temporary files, and those of the programs it starts, in one
// folder of its own that it removes when it ends. A death test's child is such a program: it
// ends by a crash or an exit that runs no clean-up of its own, and its machine folders would
// otherwise stay behind in the system's temporary folder after every run.
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kOwnerVariable = "MALVO_TEST_TMPDIR";

struct TestTempFolder {
    std::filesystem::path folder;
    pid_t owner = 0;

    TestTempFolder() {
        // A child started by a test program uses the folder it inherits.
        if (const char* inherited = std::getenv(kOwnerVariable); inherited != nullptr && *inherited != 0) return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/malvo-tests-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) return;  // then the tests use TMPDIR as it is
        folder = pattern;
        owner = ::getpid();
        ::setenv("TMPDIR", pattern.c_str(), 1);
        ::setenv(kOwnerVariable, pattern.c_str(), 1);
    }

    ~TestTempFolder() {
        // A forked child that ends normally leaves its parent's folder alone.
        if (folder.empty() || owner != ::getpid()) return;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);  // never follows links
    }
};

// Made before any test runs: tests make their machines and files in their bodies.
TestTempFolder testTempFolder;

}  // namespace
