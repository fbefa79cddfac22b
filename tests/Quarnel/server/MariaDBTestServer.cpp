/*
 * Runs a private mariadbd process in two phases: a bootstrap run fills a fresh data folder from
 * the system tables script and adds one account, then a server run listens on a loopback port and
 * is polled until it sends its greeting. Both phases take the same common options, so the second
 * finds the data the first one made. The path of the temporary folder in the info struct ties the
 * steps together: it locates the data and logs, identifies the process before it is signalled, and
 * is what gets deleted at the end. The info can also pass through a text file, so a process that
 * did not start the server can stop it.
 */
#include "MariaDBTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace Morv::testing {

namespace {

namespace fs = std::filesystem;

const char* const serverProgram = "/usr/sbin/mariadbd";
const char* const systemTables = "/usr/share/mysql/mysql_system_tables.sql";

// A file that cannot be opened gives an empty string, which bootstrap reports as unreadable and
// isServerOf takes as no match.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Error texts carry only the end of a log: of 5000 bytes the last 2000 are kept, so the first line
// may be cut.
std::string tail(const std::string& path) {
    const std::string text = readAll(path);
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// Only letters and digits come out, without l, I, O, 0 and 1. The bootstrap puts the text
// unescaped between SQL quotes, so a quote or backslash in the alphabet would break that
// statement.
std::string randomText(size_t count) {
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    std::string text;
    // The array counts its closing zero: 58 - 1 leaves 57 characters, indexes 0 to 56.
    for (size_t i = 0; i < count; ++i) text += alphabet[device() % (sizeof alphabet - 1)];
    return text;
}

// A loopback port nobody listens on at this moment.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname then reads back which one it took.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    // Stays 0 when bind or getsockname fails.
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

// True when the port answers with a server greeting (protocol 10).
bool greets(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    // A listener that accepts but stays silent costs one second per receive instead of stalling
    // the polling loop.
    timeval timeout{1, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = false;
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        unsigned char header[5] = {};
        size_t got = 0;
        // TCP may hand over fewer bytes than asked for, so the loop collects until five are there
        // or the peer stops.
        while (got < sizeof header) {
            const ssize_t n = ::recv(s, header + got, sizeof header - got, 0);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        // A packet starts with three length bytes and a sequence number, so index 4 is the first
        // byte of the payload: the protocol version in a greeting, but 255 in an error packet.
        ok = got == sizeof header && header[4] == 10;
    }
    ::close(s);
    return ok;
}

// Runs the server program with the arguments; input and output redirected to files (empty:
// none). The child dies with this process unless detached.
pid_t spawn(const std::vector<std::string>& arguments, const std::string& input, const std::string& output,
            bool detached) {
    // The pointers borrow from arguments, and the array is built before the fork, so the child
    // need not allocate memory.
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Taken before the fork, so the child has a value to compare its parent with.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    // Both the parent (child's id) and a failed fork (-1) leave here; only the child goes on.
    if (pid != 0) return pid;
    if (detached) {
        ::setsid();
    } else {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died between fork and prctl would never trigger the death signal; a
        // changed parent id reveals that case.
        if (::getppid() != parent) ::_exit(127);
    }
    const int in = ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Exit status 127 stands for a child that never became the server; the callers see it as an
    // early end.
    if (in < 0 || out < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    // Closes inherited descriptors 3 to 1023. A detached server would otherwise keep pipes of its
    // starter open, and a program reading such a pipe would not see its end.
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Options both runs share: small InnoDB files keep the start cheap.
std::vector<std::string> commonOptions(const MariaDBServerInfo& info) {
    // The first entry serves both as argv[0] and as the path spawn executes. The server accepts
    // --no-defaults only as its first option, so new options belong after it.
    std::vector<std::string> options = {serverProgram,
                                        "--no-defaults",
                                        "--datadir=" + info.folder + "/data",
                                        "--innodb-buffer-pool-size=16M",
                                        "--innodb-log-file-size=4M",
                                        "--innodb-use-native-aio=0",
                                        "--skip-log-bin",
                                        "--performance-schema=OFF",
                                        "--max-allowed-packet=64M"};
    // The server refuses to run as root unless that user is named explicitly.
    if (::geteuid() == 0) options.push_back("--user=root");
    return options;
}

// Polls every 50 ms and returns true once the process is gone. The status is filled only for a
// child of this process; for another process's server it keeps the caller's value, so only
// bootstrap, which waits for its own child, judges by it.
bool waitExit(pid_t pid, int seconds, int* status) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const pid_t done = ::waitpid(pid, status, WNOHANG);
        if (done == pid) return true;
        if (done < 0 && errno == ECHILD) {
            // Not our child (a server started by another process): wait for it to vanish.
            if (::kill(pid, 0) != 0) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Needs the folder with its data subfolder, the user and the password in place. It runs to its end
// before the server starts, as both work on the same data folder.
bool bootstrap(const MariaDBServerInfo& info, std::string& error) {
    const std::string tables = readAll(systemTables);
    if (tables.empty()) {
        error = std::string("cannot read ") + systemTables + " (is mariadb-server-core installed?)";
        return false;
    }
    // The bootstrap reads one statement per line.
    std::ofstream script(info.folder + "/bootstrap.sql", std::ios::binary);
    // The data folder starts empty, so the mysql database must exist and be selected before the
    // script creates its tables in it.
    script << "CREATE DATABASE IF NOT EXISTS mysql;\nUSE mysql;\n" << tables << "\n";
    // The account is written straight into the privilege table, open to every host name. The
    // access value is 2^64 - 1, all 64 bits set, and PASSWORD() makes the server store a hash
    // instead of the text.
    script << "INSERT INTO mysql.global_priv VALUES ('%','" << info.user
           << "',CONCAT('{\"access\":18446744073709551615,\"plugin\":\"mysql_native_password\","
              "\"authentication_string\":\"',PASSWORD('"
           << info.password << "'),'\"}'));\n";
    // Closing writes out the buffered text before the child opens the script as its input.
    script.close();
    std::vector<std::string> arguments = commonOptions(info);
    arguments.push_back("--bootstrap");
    arguments.push_back("--log-warnings=0");
    arguments.push_back("--enforce-storage-engine=");
    // Never detached, even when the server will be: the bootstrap should not outlive its caller.
    const pid_t pid = spawn(arguments, info.folder + "/bootstrap.sql", info.folder + "/bootstrap.log", false);
    if (pid < 0) {
        error = "cannot start the bootstrap";
        return false;
    }
    int status = 0;
    if (!waitExit(pid, 120, &status)) {
        ::kill(pid, SIGKILL);
        error = "the bootstrap did not end:\n" + tail(info.folder + "/bootstrap.log");
        return false;
    }
    // A signal, a nonzero exit and the 127 of a failed exec all count as failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the bootstrap failed:\n" + tail(info.folder + "/bootstrap.log");
        return false;
    }
    return true;
}

}  // namespace

// Fills info step by step and returns true only after a greeting. When it fails after making the
// folder, the folder is deleted again, though info still holds its path.
bool startMariaDBServer(bool detached, MariaDBServerInfo& info, std::string& error) {
    if (::access(serverProgram, X_OK) != 0) {
        error = std::string(serverProgram) + " is missing (tools/install-deps.sh installs mariadb-server-core)";
        return false;
    }
    // mkdtemp replaces the six X in place, hence the writable string. stopMariaDBServer looks for
    // the same name prefix before it deletes, so the two must change together.
    std::string pattern = (fs::temp_directory_path() / "quarnel-mariadb-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a temporary folder";
        return false;
    }
    info.folder = pattern;
    info.socket = info.folder + "/server.sock";
    info.user = "malvo_test";
    info.password = randomText(20);
    fs::create_directories(info.folder + "/data");
    if (!bootstrap(info, error)) {
        fs::remove_all(info.folder);
        return false;
    }
    // The port is free when chosen; another program may take it before the server does, so
    // a server that cannot listen is started again on another one.
    for (int tryNumber = 0; tryNumber < 3; ++tryNumber) {
        // Each try gets a new port but keeps the bootstrapped data folder, so the bootstrap runs
        // just once.
        info.port = freePort();
        std::vector<std::string> arguments = commonOptions(info);
        arguments.insert(arguments.end(), {"--socket=" + info.socket, "--port=" + std::to_string(info.port),
                                           "--bind-address=127.0.0.1", "--skip-name-resolve",
                                           "--pid-file=" + info.folder + "/server.pid", "--max-connections=64"});
        const pid_t pid = spawn(arguments, "", info.folder + "/server.log", detached);
        if (pid < 0) break;
        info.pid = pid;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int status = 0;
        bool exited = false;
        while (std::chrono::steady_clock::now() < end) {
            if (greets(info.port)) return true;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                // waitpid has already reaped the process, so its id must not be signalled or
                // waited for any more.
                exited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // A server that runs but stays silent for 120 seconds is no port conflict, so it is killed
        // and no further try follows.
        if (!exited) {
            ::kill(pid, SIGKILL);
            waitExit(pid, 30, &status);
            error = "the server did not answer in time:\n" + tail(info.folder + "/server.log");
            break;
        }
        // Read now, because the next try truncates the log. The text reaches the caller only if no
        // later try succeeds.
        error = "the server ended at start:\n" + tail(info.folder + "/server.log");
    }
    fs::remove_all(info.folder);
    return false;
}

// Whether the process is the server of that folder (a recorded id may have been reused).
bool isServerOf(pid_t pid, const std::string& folder) {
    // The kernel separates the arguments with zero bytes, which std::string searches across. The
    // folder is found in options such as --datadir, and a process that is gone gives an empty text
    // and thus false.
    const std::string commandLine = readAll("/proc/" + std::to_string(pid) + "/cmdline");
    return commandLine.find("mariadbd") != std::string::npos && commandLine.find(folder) != std::string::npos;
}

// The process has to end before its folder goes, since it still writes there while shutting down.
// An id of 0 or below is skipped because kill would take it for a process group.
void stopMariaDBServer(const MariaDBServerInfo& info) {
    if (info.pid > 0 && isServerOf(info.pid, info.folder)) {
        int status = 0;
        ::kill(info.pid, SIGTERM);
        if (!waitExit(info.pid, 60, &status)) {
            ::kill(info.pid, SIGKILL);
            waitExit(info.pid, 30, &status);
        }
    }
    // The folder may come from an info file, so a path without the prefix of startMariaDBServer is
    // left alone.
    if (!info.folder.empty() && info.folder.find("quarnel-mariadb-") != std::string::npos) {
        std::error_code ignored;
        fs::remove_all(info.folder, ignored);
    }
}

// Writes a temporary file beside the target and renames it, so a reader finds either the previous
// content or the new one. The order of the seven lines is the format and must match
// readServerInfo.
bool writeServerInfo(const std::string& file, const MariaDBServerInfo& info) {
    const std::string temporary = file + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << info.folder << "\n"
            << info.host << "\n"
            << info.port << "\n"
            << info.socket << "\n"
            << info.user << "\n"
            << info.password << "\n"
            << info.pid << "\n";
        if (!out) return false;
    }
    ::chmod(temporary.c_str(), 0600);
    return ::rename(temporary.c_str(), file.c_str()) == 0;
}

// False when one of the seven lines is missing; the fields read before that point have then
// already changed in info.
bool readServerInfo(const std::string& file, MariaDBServerInfo& info) {
    std::ifstream in(file);
    std::string port, pid;
    if (!std::getline(in, info.folder) || !std::getline(in, info.host) || !std::getline(in, port) ||
        !std::getline(in, info.socket) || !std::getline(in, info.user) || !std::getline(in, info.password) ||
        !std::getline(in, pid))
        return false;
    // Text that is no number becomes 0, which the port test below rejects. The process id is not
    // judged here but in stopMariaDBServer.
    info.port = std::atoi(port.c_str());
    info.pid = static_cast<pid_t>(std::atol(pid.c_str()));
    return info.port > 0;
}

}  // namespace Morv::testing
