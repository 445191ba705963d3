/*
 * Digests version.txt under a root folder into one md5 of all its records' md5 tags joined in name
 * order.
 */
#include "resources/ResourceHash.h"

#include "base/Md5.h"
#include "base/OrdinalLess.h"
#include "resources/ManifestFormat.h"

#include <algorithm>

std::string ComputeResourceHash(const std::string& rootFolder) {
    // An empty root or an unreadable manifest gives an empty string.
    if (rootFolder.empty())
        return std::string();
    RecordTexts texts;
    ResoureConfigList records;
    if (!LoadManifest(rootFolder + kVersionFileName, texts, records))
        return std::string();
    // Stable, so records of one name keep their line order; for example b=X then a=Y hash the text
    // "YX".
    std::stable_sort(records.begin(), records.end(), [](const ResoureConfigInfo& a, const ResoureConfigInfo& b) {
        return OrdinalLess()(a.name, b.name);
    });
    std::string tags;
    for (const ResoureConfigInfo& record : records)
        tags += record.md5;
    return Md5HexOfText(tags);
}
