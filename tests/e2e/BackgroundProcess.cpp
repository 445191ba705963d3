/*
 * Runs a child program beside a test through posix_spawn, with no shell and no PATH search, its
 * standard output and error going to one file. Running reaps the child with a non-blocking waitpid
 * and keeps its exit status, so later calls never wait on a reaped pid. WaitForExit polls Running
 * every 20 ms until a deadline, and the destructor kills and reaps a child still running.
 * WaitUntil polls any condition the same way.
 */
#include "BackgroundProcess.h"

#include "support/TestFolders.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

// The child inherits the test's environment through environ.
extern char** environ;

namespace e2e {

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
                                     const std::string& outputPath,
                                     const std::string& workingFolder)
    : outputPath_(outputPath) {
    // The pointers point into the caller's strings, which outlive the spawn; the list ends with
    // null as execve requires.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file is opened as descriptor 1 and truncated; the dup2 that follows makes descriptor 2
    // the same file, which works only because the open comes first.
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    // The first argument is used as the path itself; when the spawn fails, pid_ becomes -1 and
    // started() is false.
    if (::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

BackgroundProcess::~BackgroundProcess() {
    // Running reaps a child that already ended; only a live one is killed and then waited for, so
    // it leaves no zombie.
    if (Running()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool BackgroundProcess::Running() {
    // A process never started or already reaped is not running, and waitpid is not called again.
    if (pid_ <= 0 || ended_)
        return false;
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child still runs; any result other than the pid
    // counts as running.
    if (::waitpid(pid_, &status, WNOHANG) != pid_)
        return true;
    ended_ = true;
    // A child ended by a signal gets -1, for example one killed by SIGKILL.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

bool BackgroundProcess::WaitForExit(int timeoutMs, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Running()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Reached with ended_ false only when no process was started, which gives false.
    if (!ended_)
        return false;
    status = status_;
    return true;
}

std::string BackgroundProcess::Output() const {
    return testsupport::ReadFileBytes(outputPath_);
}

// The condition is checked before the deadline, so one that already holds returns true even with a
// timeout of 0.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace e2e
