// A throw-away MariaDB server for the database tests: its own data folder, socket and loopback
// port in a fresh temporary folder, bootstrapped with the system tables and one generated user,
// never the machine's own server. One server serves a whole test run.
#pragma once

#include <sys/types.h>

#include <string>

namespace Morv::testing {

struct MariaDBServerInfo {
    std::string folder;  // the temporary folder that holds everything of the server
    std::string host = "127.0.0.1";
    int port = 0;
    std::string socket;
    std::string user;
    std::string password;
    pid_t pid = 0;
};

// Starts a server and waits until it answers. detached: the server outlives this process
// (for a server shared by several test processes); else it dies with this process. False with
// the reason in error.
bool startMariaDBServer(bool detached, MariaDBServerInfo& info, std::string& error);
// Ends the server (politely, then by force) and removes its folder.
void stopMariaDBServer(const MariaDBServerInfo& info);

bool writeServerInfo(const std::string& file, const MariaDBServerInfo& info);
bool readServerInfo(const std::string& file, MariaDBServerInfo& info);

}  // namespace Morv::testing
