#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace testsupport {

// Lowers a resource limit of this process (setrlimit: RLIMIT_FSIZE, RLIMIT_AS, ...) for the
// object's lifetime. A file size limit also ignores SIGXFSZ, so that a write past it fails with
// EFBIG the way a write to a full disk fails, instead of ending the process.
class ResourceLimit {
public:
    // glibc names the resources with an enumeration of its own.
    using Resource = decltype(RLIMIT_FSIZE);

    ResourceLimit(Resource resource, std::uint64_t bytes);
    ~ResourceLimit();  // the previous limit, and SIGXFSZ's previous handling
    ResourceLimit(const ResourceLimit&) = delete;
    ResourceLimit& operator=(const ResourceLimit&) = delete;

    // False when the system refused the limit; nothing was changed then.
    bool applied() const { return applied_; }

    // The same for good, soft and hard limit, in a child between fork and exec: nothing but
    // async-signal-safe calls.
    static void ApplyInChild(Resource resource, std::uint64_t bytes);

private:
    Resource resource_;
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool applied_ = false;
};

}  // namespace testsupport
