#pragma once

#include "resources/ResoureConfigInfo.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace testsupport {

// Keeps `text` until the test program ends, for records that point into it.
std::string_view KeepForTest(std::string text);

// A config or manifest record with its six fields, the last four optional; its text is kept.
ResoureConfigInfo Record(const std::string& name,
                         const std::string& md5,
                         const std::string& packageDir = "",
                         std::int64_t offset = 0,
                         std::int32_t length = 0,
                         const std::string& category = "");

}  // namespace testsupport
