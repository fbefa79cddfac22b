// Starts or stops the MariaDB server that the database tests of one ctest run share.
// Usage: quarnel-test-mariadb start|stop <info file>
#include <cstdio>
#include <cstring>
#include <string>

#include "MariaDBTestServer.h"

using Morv::testing::MariaDBServerInfo;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s start|stop <info file>\n", argv[0]);
        return 2;
    }
    const std::string file = argv[2];
    if (std::strcmp(argv[1], "start") == 0) {
        // A server left behind by an interrupted run goes first.
        MariaDBServerInfo old;
        if (readServerInfo(file, old)) Morv::testing::stopMariaDBServer(old);
        MariaDBServerInfo info;
        std::string error;
        if (!Morv::testing::startMariaDBServer(true, info, error)) {
            std::fprintf(stderr, "the test MariaDB server cannot start: %s\n", error.c_str());
            std::remove(file.c_str());
            return 1;
        }
        if (!writeServerInfo(file, info)) {
            Morv::testing::stopMariaDBServer(info);
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
        std::printf("test MariaDB server on 127.0.0.1:%d (pid %d)\n", info.port, static_cast<int>(info.pid));
        return 0;
    }
    if (std::strcmp(argv[1], "stop") == 0) {
        MariaDBServerInfo info;
        if (readServerInfo(file, info)) Morv::testing::stopMariaDBServer(info);
        std::remove(file.c_str());
        return 0;
    }
    std::fprintf(stderr, "unknown command %s\n", argv[1]);
    return 2;
}
