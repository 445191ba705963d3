#include "platform/VersionResource.h"

namespace platform {

bool ReadVersionResource(const std::string&, std::uint16_t (&)[4]) {
    return false;  // ELF files have no version resource
}

}  // namespace platform
