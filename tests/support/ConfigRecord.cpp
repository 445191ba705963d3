#include "support/ConfigRecord.h"

#include "resources/RecordTexts.h"

#include <mutex>

namespace testsupport {

std::string_view KeepForTest(std::string text) {
    // A test's records point into texts that last as long as the test program.
    static std::mutex lock;
    static RecordTexts* texts = new RecordTexts();
    std::lock_guard<std::mutex> guard(lock);
    return texts->Keep(std::move(text));
}

ResoureConfigInfo Record(const std::string& name,
                         const std::string& md5,
                         const std::string& packageDir,
                         std::int64_t offset,
                         std::int32_t length,
                         const std::string& category) {
    return ResoureConfigInfo{KeepForTest(name),    KeepForTest(md5), KeepForTest(packageDir), offset, length,
                             KeepForTest(category)};
}

}  // namespace testsupport
