#include "platform/Backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

// File's descriptors (platform/File.cpp): open(2) and friends, retried on EINTR.
namespace platform::backend {

namespace {

// A new file at `path`. Our files have names nobody else uses, so the first try nearly always
// succeeds; when `replace`, whatever stood there (an old file, a link) is unlinked, which never
// touches what a link points to.
int CreateNew(const std::string& path, mode_t mode, bool replace) {
    constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_CREAT | O_EXCL | O_NOFOLLOW;
    int fd = ::open(path.c_str(), kFlags, mode);
    if (fd < 0 && replace && errno == EEXIST && ::unlink(path.c_str()) == 0)
        fd = ::open(path.c_str(), kFlags, mode);
    return fd;
}

}  // namespace

int OpenDescriptor(const std::string& path, OpenFor purpose) {
    switch (purpose) {
        case OpenFor::Reading:
            return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        case OpenFor::Writing:
            return CreateNew(path, 0644, true);
        case OpenFor::WritingProgram:
            return CreateNew(path, 0755, true);
        case OpenFor::Creating:
            return CreateNew(path, 0644, false);
        case OpenFor::CreatingProgram:
            return CreateNew(path, 0755, false);
        case OpenFor::Appending:
            return ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_APPEND | O_NOFOLLOW);
    }
    return -1;
}

bool WriteDescriptor(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::int64_t ReadDescriptor(int fd, void* data, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

bool CloseDescriptor(int fd) {
    return ::close(fd) == 0;
}

bool SyncDescriptor(int fd) {
    return ::fdatasync(fd) == 0;
}

bool IsOutOfSpace(int error) {
    return error == ENOSPC || error == EDQUOT;
}

}  // namespace platform::backend
