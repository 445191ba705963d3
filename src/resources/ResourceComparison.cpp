#include "resources/ResourceComparison.h"

#include "base/SafePath.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

ResourceCompareResultInfo MakeEntry(const ResoureConfigInfo& source,
                                    ResourceCompareType type,
                                    std::string_view localMd5,
                                    std::string_view cdnMd5) {
    ResourceCompareResultInfo entry;
    entry.name = source.name;
    entry.localMd5 = localMd5;
    entry.cdnMd5 = cdnMd5;
    entry.compareType = type;
    entry.packageDir = source.packageDir;
    entry.offset = source.offset;
    entry.length = source.length;
    return entry;
}

// Names of one folder's files, searchable with a view of a path.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};
using FileNames = std::unordered_set<std::string, NameHash, std::equal_to<>>;

// Every local record whose file is missing gets an empty md5. Each folder is listed once instead
// of examining every file on its own: with many thousands of resources that is many times faster,
// and the answer is the same (a regular file, symbolic links followed). A folder's files come
// together in name order, so one listing is held at a time; a folder met again is listed again.
void ForgetMissingFiles(ResoureConfigMap& localMap, const std::string& gameFolder) {
    FileNames files;
    std::string currentFolder;
    bool listed = false;
    std::string path;
    std::vector<std::string> names;
    for (auto& [name, record] : localMap) {
        if (!ResolveResourcePath(gameFolder, name, path)) {
            record.md5 = {};
            continue;
        }
        std::size_t split = path.rfind(platform::kPathSeparator) + 1;
        std::string_view folder(path.data(), split);
        if (!listed || folder != currentFolder) {
            currentFolder.assign(folder);
            names.clear();
            platform::ListFolderFiles(currentFolder, names);
            files.clear();
            for (std::string& file : names)
                files.insert(std::move(file));
            listed = true;
        }
        if (files.find(std::string_view(path).substr(split)) == files.end())
            record.md5 = {};
    }
}

std::uint64_t SumLengths(const ResourceCompareList& list) {
    std::uint64_t total = 0;
    for (const ResourceCompareResultInfo& entry : list)
        total += static_cast<std::uint32_t>(entry.length);
    return total;
}

}  // namespace

int CompareMaps(ResoureConfigMap& localMap,
                const ResoureConfigList* cdnRecords,
                ResourceCompareList* fetchList,
                ResourceCompareList* removalList,
                bool checkFiles,
                const std::string& gameFolder) {
    if (!cdnRecords || !fetchList || !removalList)
        return 0;
    if (checkFiles)
        ForgetMissingFiles(localMap, gameFolder);
    // Room for the worst case up front: growing lists of this size one doubling at a time costs
    // more than the comparison itself.
    fetchList->reserve(fetchList->size() + cdnRecords->size());
    removalList->reserve(removalList->size() + localMap.size());
    // Both sides are in the same name order: one walk through both finds every name's partner.
    auto local = localMap.begin();
    for (const ResoureConfigInfo& cdn : *cdnRecords) {
        int order = -1;
        while (local != localMap.end() && (order = OrdinalCompare(local->first, cdn.name)) < 0) {
            removalList->push_back(MakeEntry(local->second, CompareRemoved, {}, local->second.md5));
            ++local;
        }
        if (local == localMap.end() || order > 0) {
            fetchList->push_back(MakeEntry(cdn, CompareAdded, {}, cdn.md5));
            continue;
        }
        if (local->second.md5 != cdn.md5)
            fetchList->push_back(MakeEntry(cdn, CompareChanged, local->second.md5, cdn.md5));
        ++local;
    }
    for (; local != localMap.end(); ++local)
        removalList->push_back(MakeEntry(local->second, CompareRemoved, {}, local->second.md5));
    return 1;
}

void PlanResourceUpdate(ResoureConfigList cdnList,
                        ResoureConfigMap& localLauncherMap,
                        ResoureConfigMap& localResourceMap,
                        const std::string& gameFolder,
                        ResourceUpdatePlan& plan) {
    plan = ResourceUpdatePlan();
    // Launcher lines are few: they are copied out, and the game lines keep the list's memory.
    auto isLauncher = [](const ResoureConfigInfo& record) { return IsLauncherCategory(record.category); };
    std::copy_if(cdnList.begin(), cdnList.end(), std::back_inserter(plan.cdnLauncherRecords), isLauncher);
    cdnList.erase(std::remove_if(cdnList.begin(), cdnList.end(), isLauncher), cdnList.end());
    plan.cdnResourceRecords = std::move(cdnList);
    SortFirstWins(plan.cdnLauncherRecords, "CDNLauncherInfo插入失败\t");
    SortFirstWins(plan.cdnResourceRecords, "CDNResourceInfo插入失败\t");
    if (CompareMaps(localLauncherMap, &plan.cdnLauncherRecords, &plan.launcherFetchList, &plan.launcherRemovalList,
                    false, gameFolder) == 1)
        plan.downloadTotal = SumLengths(plan.launcherFetchList);
    if (CompareMaps(localResourceMap, &plan.cdnResourceRecords, &plan.resourceFetchList, &plan.resourceRemovalList,
                    true, gameFolder) == 1)
        plan.downloadTotal += SumLengths(plan.resourceFetchList);
}
