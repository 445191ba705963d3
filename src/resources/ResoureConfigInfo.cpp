#include "resources/ResoureConfigInfo.h"

#include "base/Trace.h"

bool InsertRecordFirstWins(ResoureConfigMap& map, const ResoureConfigInfo& record, const std::string& failurePrefix) {
    if (map.empty() || OrdinalLess()(map.rbegin()->first, record.name)) {
        map.emplace_hint(map.end(), record.name, record);
        return true;
    }
    if (map.try_emplace(record.name, record).second)
        return true;
    TraceLine(failurePrefix + std::string(record.name));
    return false;
}

bool IsLauncherCategory(std::string_view category) {
    static const char kLauncher[] = "launcher";
    if (category.size() != sizeof(kLauncher) - 1)
        return false;
    for (std::size_t i = 0; i < category.size(); ++i) {
        char c = category[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kLauncher[i])
            return false;
    }
    return true;
}
