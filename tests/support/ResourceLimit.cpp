/*
 * Lowers a soft resource limit and later restores it, pairing a file size limit with ignoring
 * SIGXFSZ.
 */
#include "support/ResourceLimit.h"

namespace testsupport {

ResourceLimit::ResourceLimit(Resource resource, std::uint64_t bytes) : resource_(resource) {
    // If the current limit cannot be read, nothing is changed and applied_ stays false, so the
    // destructor restores nothing.
    if (::getrlimit(resource_, &previous_) != 0)
        return;
    if (resource_ == RLIMIT_FSIZE)
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous_;
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    applied_ = ::setrlimit(resource_, &limited) == 0;
    // A refused limit puts SIGXFSZ's handling back at once, so nothing stays changed.
    if (!applied_ && resource_ == RLIMIT_FSIZE)
        std::signal(SIGXFSZ, previousHandler_);
}

ResourceLimit::~ResourceLimit() {
    if (!applied_)
        return;
    ::setrlimit(resource_, &previous_);
    if (resource_ == RLIMIT_FSIZE)
        std::signal(SIGXFSZ, previousHandler_);
}

void ResourceLimit::ApplyInChild(Resource resource, std::uint64_t bytes) {
    if (resource == RLIMIT_FSIZE)
        ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits are both set to bytes; an unprivileged process cannot raise the hard
    // limit again afterwards.
    rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    ::setrlimit(resource, &limit);
}

}  // namespace testsupport
