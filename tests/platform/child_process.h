// A child process of the tests with pipes to its standard input and output.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

class ChildProcess {
public:
    // The first argument must be the program's path, as posix_spawn does not search PATH.
    explicit ChildProcess(const std::vector<std::string>& args) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child drops the parent's ends. If it kept the writing end of its own input, it would
        // never see that input end.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops the child's ends, so readLine sees the end of the output once the child
        // has gone.
        close(in[0]);
        close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    ~ChildProcess() {
        if (toChild_ >= 0) close(toChild_);
        if (fromChild_ >= 0) close(fromChild_);
        // A child not yet waited for is killed and then reaped, so no zombie stays behind.
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            wait();
        }
    }
    // Reads byte by byte so that nothing after the line break is taken from the pipe. At the end
    // of the output it returns what it has, so an empty line and the end look alike.
    std::string readLine() {
        std::string line;
        char c;
        while (read(fromChild_, &c, 1) == 1 && c != '\n') line.push_back(c);
        return line;
    }
    void writeLine(const std::string& line) {
        const std::string text = line + "\n";
        if (write(toChild_, text.data(), text.size()) < 0) {
        }
    }
    void kill9() { kill(pid_, SIGKILL); }
    // Returns the exit code, or the negated signal number: exit(3) gives 3, SIGKILL gives -9.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    bool waited_ = false;
};
