#include "support/ConfigRecord.h"

namespace testsupport {

ResoureConfigInfo Record(const std::string& name,
                         const std::string& md5,
                         const std::string& packageDir,
                         std::int64_t offset,
                         std::int32_t length,
                         const std::string& category) {
    return ResoureConfigInfo{name, md5, packageDir, offset, length, category};
}

}  // namespace testsupport
