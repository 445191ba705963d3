/*
 * Keeps an append-only log of files being put in place. A line "staged<TAB>name=md5" records a
 * placement, and a line holding only a staged name withdraws earlier placements under that name.
 * Open starts a fresh log, Continue resumes one, and Commit syncs it to disk. ReadPlaced replays a
 * log into the placements that still stand.
 */
#include "resources/ArrivalRecord.h"

#include "base/FileUtilities.h"
#include "resources/ManifestFormat.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr char kSeparator = '\t';  // never in a staged name

}  // namespace

bool ArrivalRecord::Open(const std::string& path) {
    return file_.CreateForWrite(path, platform::File::KeepMode);
}

bool ArrivalRecord::Continue(const std::string& path) {
    std::string text;
    if (!ReadRawFile(path, text, platform::Links::Refuse))
        return Open(path);
    // A line cut short by a kill would run into the first new one: it goes (it counted for nothing).
    std::size_t end = text.rfind("\r\n");
    // For "a\tx=1\r\nb\ty" this gives 8, which drops "b\ty". With no CRLF at all it gives 0, and
    // the file is emptied.
    std::size_t whole = end == std::string::npos ? 0 : end + 2;
    if (whole < text.size() && !platform::WriteWholeFile(path, text.substr(0, whole)))
        return false;
    return file_.OpenForAppend(path);
}

void ArrivalRecord::Placing(const std::string& stagedName, const ResoureConfigInfo& record) {
    // The line_ buffer is reused across calls.
    line_.assign(stagedName).append(1, kSeparator).append(record.name).append(1, '=').append(record.md5).append("\r\n");
    file_.Write(line_.data(), line_.size());
}

void ArrivalRecord::MadeInPlace(const ResoureConfigInfo& record) {
    // An empty staged name marks a file made in place, with no staged copy.
    Placing(std::string(), record);
}

void ArrivalRecord::NotPlaced(const std::string& stagedName) {
    // A line without a tab is read back as a withdrawal.
    std::string line = stagedName + "\r\n";
    file_.Write(line.data(), line.size());
}

bool ArrivalRecord::Commit() {
    return file_.Sync();
}

ResoureConfigList ArrivalRecord::ReadPlaced(const std::string& text,
                                            RecordTexts& texts,
                                            const std::function<bool(const std::string&)>& stagedFileExists) {
    struct Placement {
        std::string staged;
        std::string line;
    };
    std::vector<Placement> placements;
    std::size_t start = 0;
    // Only CRLF-terminated lines are read, so an unterminated tail is ignored.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = text.substr(start, end - start);
        std::size_t separator = line.find(kSeparator);
        if (separator != std::string::npos) {
            placements.push_back({line.substr(0, separator), line.substr(separator + 1)});
            continue;
        }
        if (line.empty())
            continue;  // takes back no placement (one made in place has an empty staged name)
        // Only placements logged before this line are withdrawn, and every one under that name
        // goes.
        placements.erase(std::remove_if(placements.begin(), placements.end(),
                                        [&](const Placement& placement) { return placement.staged == line; }),
                         placements.end());
    }
    std::string placed;
    for (const Placement& placement : placements) {
        // A placement counts when it was made in place or when its staged file is gone. A staged
        // file that still exists means the placement never happened.
        if (!placement.line.empty() && (placement.staged.empty() || !stagedFileExists(placement.staged)))
            placed += placement.line + "\r\n";
    }
    ResoureConfigList list;
    ParseResourceConfigText(texts.Keep(std::move(placed)), list);
    return list;
}
