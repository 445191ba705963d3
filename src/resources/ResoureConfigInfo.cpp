/*
 * Helpers for config records kept by ordinal name, either in a map or in a sorted list, where the
 * first record of a name wins, plus the launcher category test.
 */
#include "resources/ResoureConfigInfo.h"

#include "base/Trace.h"

#include <algorithm>

bool InsertRecordFirstWins(ResoureConfigMap& map, const ResoureConfigInfo& record, const std::string& failurePrefix) {
    // A name past the map's last key is placed at the end with a hint, without a search, which
    // every in-order manifest line gets.
    if (map.empty() || OrdinalLess()(map.rbegin()->first, record.name)) {
        map.emplace_hint(map.end(), record.name, record);
        return true;
    }
    // try_emplace leaves an existing record of that name untouched.
    if (map.try_emplace(record.name, record).second)
        return true;
    TraceLine(failurePrefix + std::string(record.name));
    return false;
}

namespace {

bool NameLess(const ResoureConfigInfo& a, const ResoureConfigInfo& b) {
    return OrdinalLess()(a.name, b.name);
}

}  // namespace

void SortFirstWins(ResoureConfigList& records, const std::string& failurePrefix) {
    // Stable: of the records of one name, the first line's comes first.
    if (!std::is_sorted(records.begin(), records.end(), NameLess))
        std::stable_sort(records.begin(), records.end(), NameLess);
    // Compacts in place: after the stable sort, records of one name sit together, so for a, a, b
    // the second a is traced and dropped.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (kept > 0 && records[kept - 1].name == records[i].name) {
            TraceLine(failurePrefix + std::string(records[i].name));
            continue;
        }
        records[kept++] = records[i];
    }
    records.resize(kept);
}

const ResoureConfigInfo* FindRecord(const ResoureConfigList& sorted, std::string_view name) {
    auto found = std::lower_bound(
        sorted.begin(), sorted.end(), name,
        [](const ResoureConfigInfo& record, std::string_view key) { return OrdinalLess()(record.name, key); });
    // lower_bound finds the first name not below `name`; the equality test tells a match from an
    // absent name.
    return found != sorted.end() && found->name == name ? &*found : nullptr;
}

bool IsLauncherCategory(std::string_view category) {
    static const char kLauncher[] = "launcher";
    // The length check comes first, so the loop stays within kLauncher; only ASCII A to Z are
    // folded.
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
