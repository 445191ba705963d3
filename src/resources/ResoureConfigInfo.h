#pragma once

#include "base/OrdinalLess.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One line of a local manifest (version.txt, launcher_manifest.txt) or of the CDN resource config.
// The text fields are views of the text the line was read from, which a RecordTexts keeps (or of
// text that outlives the record, such as a literal): a record is cheap to copy, and is valid only
// while that text is. A config line may carry a seventh field, the file's unpacked size (tolm-pack
// writes it; readers that know six fields ignore it), which the disk check counts instead of the
// packed length.
struct ResoureConfigInfo {
    std::string_view name;        // backslash-separated path below its root folder; key of every map
    std::string_view md5;         // content tag, compared as text only (exact, case-sensitive)
    std::string_view packageDir;  // folder of the package file on the CDN; empty in written manifests
    std::int64_t offset = 0;      // first byte of this file's gzip stream inside the package file
    std::int32_t length = 0;      // bytes of that stream; summed into the download total
    std::string_view category;    // "launcher" (any case) marks a launcher file
    std::int64_t size = 0;        // bytes of the unpacked file, when the config names them; else 0

    bool operator==(const ResoureConfigInfo&) const = default;
};

using ResoureConfigList = std::vector<ResoureConfigInfo>;
// Ordered by the UTF-16 code-unit order of the names, like every list of names the system writes.
// The key is a view of its record's name (the same text).
using ResoureConfigMap = std::map<std::string_view, ResoureConfigInfo, OrdinalLess>;

// Inserts `record` under its name unless the name is already there: the first record stays, and
// the trace line `failurePrefix` + name is written. True when inserted. Records arriving in name
// order (as every manifest the launcher writes) go straight to the end of the map.
bool InsertRecordFirstWins(ResoureConfigMap& map, const ResoureConfigInfo& record, const std::string& failurePrefix);

// Orders `records` by name like a map (a config in name order, as tolm-pack writes it, is left as
// it is) and keeps the first record of each name: every later one is dropped with the trace line
// `failurePrefix` + name. A map's worth of lookups without a map's nodes: see FindRecord.
void SortFirstWins(ResoureConfigList& records, const std::string& failurePrefix);

// The record named `name` in records SortFirstWins ordered; null when there is none.
const ResoureConfigInfo* FindRecord(const ResoureConfigList& sorted, std::string_view name);

// True for a category of "launcher" in any ASCII letter case.
bool IsLauncherCategory(std::string_view category);
