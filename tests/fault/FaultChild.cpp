/*
 * Runs one program as a child process whose standard output and error go to a temporary file,
 * optionally under file-size or address-space limits and optionally wrapped by /usr/bin/time to
 * record its peak memory. Start forks and execs; HasEnded, WaitFor and Wait each reap the child at
 * most once through Reap, which sets ended_ and fills outcome_ from the wait status and the
 * temporary files. The destructor kills and reaps a child still running, then deletes both files.
 * RunToEnd is Start followed by a blocking Wait.
 */
#include "FaultChild.h"

#include "support/ResourceLimit.h"
#include "support/TestFolders.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace faults {

namespace {

// A temporary file name; the file is created empty.
std::string MakeTemporaryFile(const char* what) {
    // mkstemp replaces the six X's in place and creates the file; only the name is kept, and an
    // empty string signals failure.
    std::string pattern = std::string("/tmp/tolm-fault-") + what + "-XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return std::string();
    ::close(fd);
    return pattern;
}

}  // namespace

FaultChild::~FaultChild() {
    // Checking ended_ matters: once reaped, the pid may belong to another process, so it must not
    // be killed or waited for again.
    if (pid_ > 0 && !ended_) {
        Kill();
        Wait();
    }
    for (const std::string& path : {outputPath_, memoryPath_}) {
        if (!path.empty())
            std::remove(path.c_str());
    }
}

bool FaultChild::Start(const std::vector<std::string>& argv, const ChildOptions& options) {
    outputPath_ = MakeTemporaryFile("output");
    if (outputPath_.empty())
        return false;
    std::vector<std::string> command;
    if (options.measureMemory) {
        memoryPath_ = MakeTemporaryFile("memory");
        // %M makes time write the maximum resident set in KiB to memoryPath_. The program's argv
        // follows, and execve does not search PATH, so args[0] must be a full path.
        command = {"/usr/bin/time", "-q", "-f", "%M", "-o", memoryPath_};
    }
    command.insert(command.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (const std::string& arg : command)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // No O_CREAT, since mkstemp already created the file. O_CLOEXEC keeps this descriptor out of
    // the exec'd program; the dup2 copies on 1 and 2 do not carry the flag, so they stay open.
    int output = ::open(outputPath_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (output < 0)
        return false;

    // Everything the child needs is prepared before the fork: between fork and exec only
    // async-signal-safe calls are allowed in a process with threads.
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(output);
        return false;
    }
    // A group of its own lets Kill's kill(-pid) reach both time and the program without touching
    // the test process. _exit(127) after a failed execve shows up as exitCode 127.
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(output, 1);
        ::dup2(output, 2);
        if (options.fileSizeLimit >= 0)
            testsupport::ResourceLimit::ApplyInChild(RLIMIT_FSIZE, static_cast<std::uint64_t>(options.fileSizeLimit));
        if (options.addressSpaceLimit >= 0)
            testsupport::ResourceLimit::ApplyInChild(RLIMIT_AS, static_cast<std::uint64_t>(options.addressSpaceLimit));
        ::execve(args[0], args.data(), environ);
        ::_exit(127);
    }
    ::close(output);
    // Also here, so that a Kill right after Start already reaches the group.
    ::setpgid(pid, pid);
    pid_ = pid;
    ended_ = false;
    return true;
}

void FaultChild::Reap(int status) {
    ended_ = true;
    // For example, a child ended by SIGKILL yields exitCode -1 and signal 9.
    outcome_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    outcome_.output = testsupport::ReadFileBytes(outputPath_);
    if (!memoryPath_.empty())
        outcome_.peakMemoryKiB = std::atol(testsupport::ReadFileBytes(memoryPath_).c_str());
}

bool FaultChild::HasEnded() {
    if (pid_ <= 0 || ended_)
        return true;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs, so this reports false.
    if (::waitpid(pid_, &status, WNOHANG) != pid_)
        return false;
    Reap(status);
    return true;
}

bool FaultChild::WaitFor(int timeoutMilliseconds) {
    if (HasEnded())
        return true;
    // A pidfd becomes readable when the process ends: a real wait, no polling.
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    // Without a pidfd this returns false without waiting.
    if (pidfd < 0)
        return false;
    pollfd watch{pidfd, POLLIN, 0};
    ::poll(&watch, 1, timeoutMilliseconds);
    ::close(pidfd);
    return HasEnded();
}

void FaultChild::Kill() {
    if (pid_ > 0 && !ended_)
        ::kill(-pid_, SIGKILL);
}

ChildOutcome FaultChild::Wait() {
    if (pid_ > 0 && !ended_) {
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_)
            Reap(status);
    }
    return outcome_;
}

ChildOutcome RunToEnd(const std::vector<std::string>& argv, std::int64_t fileSizeLimit) {
    FaultChild child;
    ChildOptions options;
    options.fileSizeLimit = fileSizeLimit;
    options.measureMemory = true;
    // A failed start returns a default outcome: exitCode -1 and empty output.
    if (!child.Start(argv, options))
        return ChildOutcome();
    return child.Wait();
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // done is tested before the deadline, so a condition that already holds succeeds even with a
    // zero timeout.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace faults
