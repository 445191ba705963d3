#include "resources/ManifestFormat.h"

#include "base/FileUtilities.h"
#include "base/SafePath.h"
#include "base/TextConversions.h"
#include "base/Trace.h"
#include "platform/CodePage.h"
#include "platform/DebugOutput.h"
#include "resources/ConfigTrust.h"
#include "resources/LauncherJournal.h"
#include "resources/LauncherJournalApplier.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename Integer>
Integer ReadDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The magnitude is gathered unsigned, capped at the largest one the sign allows.
    using Magnitude = unsigned long long;
    const Magnitude limit =
        negative ? Magnitude(std::numeric_limits<Integer>::max()) + 1 : Magnitude(std::numeric_limits<Integer>::max());
    Magnitude value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        Magnitude digit = static_cast<Magnitude>(text[i] - '0');
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    if (!negative)
        return static_cast<Integer>(value);
    if (value == limit)
        return std::numeric_limits<Integer>::min();
    return static_cast<Integer>(-static_cast<Integer>(value));
}

}  // namespace

std::int64_t TextToInt64(std::string_view text) {
    return ReadDecimal<std::int64_t>(text);
}

std::int32_t TextToInt32(std::string_view text) {
    return ReadDecimal<std::int32_t>(text);
}

bool IsRootStateName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c == '/')
            c = '\\';
    }
    // The same list the root's own writers use (the temporary names end in ".new").
    const std::string own[] = {kVersionFileName, kLauncherManifestFileName, kLauncherJournalFileName,
                               kUnreadableJournalFileName, ConfigTrust::kSerialFileName};
    for (const std::string& file : own) {
        if (lower == file || lower == file + ".new")
            return true;
    }
    const std::string staging = std::string(kStagingFolderName) + "\\";
    const std::string journalTemporary = kJournalStagingSuffix;
    return lower == kStagingFolderName || lower.compare(0, staging.size(), staging) == 0 ||
           (lower.size() >= journalTemporary.size() &&
            lower.compare(lower.size() - journalTemporary.size(), journalTemporary.size(), journalTemporary) == 0);
}

void ForEachConfigRecord(std::string_view text, const std::function<void(const ResoureConfigInfo&)>& take) {
    ForEachSplitToken(text, "\r\n", [&take](std::string_view line) {
        constexpr std::size_t kFields = 7;  // later fields are ignored
        std::string_view fields[kFields];
        std::size_t count = 0;
        ForEachSplitToken(line, "=", [&](std::string_view field) {
            if (count < kFields)
                fields[count++] = field;
        });
        if (count < 2)
            return;
        ResoureConfigInfo record;
        record.name = fields[0];
        if (!IsSafeResourceName(record.name)) {
            TraceLine(kUnsafeNameTracePrefix + std::string(record.name));
            return;
        }
        record.md5 = fields[1];
        record.packageDir = fields[2];
        record.offset = TextToInt64(fields[3]);
        record.length = TextToInt32(fields[4]);
        record.category = fields[5];
        record.size = std::max<std::int64_t>(0, TextToInt64(fields[6]));
        if (IsLauncherCategory(record.category) && IsRootStateName(record.name)) {
            TraceLine(kUnsafeNameTracePrefix + std::string(record.name));
            return;
        }
        take(record);
    });
}

bool ParseResourceConfigText(std::string_view text, ResoureConfigList& list) {
    // Room for a record per line, taken once: a list that grows by doubling holds the old and the
    // new array at once, and the room left over would be copied again by a shrink. A line a config
    // can be acted upon with ("a=b=c=0=1" and its break, see IsFetchableConfig) takes at least ten
    // bytes, so a body of nothing but line breaks reserves no more than a usable one of its size
    // fills; shorter lines still parse, the list then growing past the reserve.
    constexpr std::size_t kShortestUsableLine = 10;
    std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() != '\n')
        ++lines;  // the last line has no break
    list.reserve(list.size() + std::min(lines, text.size() / kShortestUsableLine + 1));
    ForEachConfigRecord(text, [&list](const ResoureConfigInfo& record) { list.push_back(record); });
    return true;
}

bool ParseConfigBody(std::string body, RecordTexts& texts, ResoureConfigList& list) {
    // UTF-8 goes through the code page like a manifest; anything else is code-page text already.
    // A config runs to tens of megabytes: the body is handed on, never copied.
    if (IsUtf8Text(body))
        body = platform::TextToAnsi(std::move(body));
    ParseResourceConfigText(texts.Keep(platform::AnsiToText(std::move(body))), list);
    list.shrink_to_fit();  // the list lasts for the whole check: no room kept for growing
    return true;
}

bool IsFetchableConfig(const ResoureConfigList& list) {
    if (list.empty()) {
        TraceLine(kConfigWithoutLinesTrace);
        return false;
    }
    for (const ResoureConfigInfo& record : list) {
        // The range must be a non-empty one that a package file can hold: offset -1 would fetch
        // the whole package into this one file, and a range of no bytes never holds a stream.
        bool fetchable = record.offset >= 0 && record.length > 0 &&
                         record.offset <= kLargestPackageSize - static_cast<std::int64_t>(record.length);
        if (!fetchable) {
            TraceLine(kUnfetchableLineTrace + std::string(record.name) + "\t" + std::to_string(record.offset) + "\t" +
                      std::to_string(record.length));
            return false;
        }
    }
    return true;
}

bool LoadManifest(const std::string& path, RecordTexts& texts, ResoureConfigList& list) {
    return LoadManifest(path, texts, [&list](const ResoureConfigInfo& record) { list.push_back(record); });
}

bool LoadManifest(const std::string& path,
                  RecordTexts& texts,
                  const std::function<void(const ResoureConfigInfo&)>& take) {
    TraceLine("资源配置文件路径:\t" + path);
    std::string text;
    if (!ReadTextFile(path, text, platform::Links::Refuse))
        return false;
    // A copy and a conversion of the whole file (megabytes with many resources) otherwise.
    if (platform::IsDebugOutputEnabled())
        TraceLine("资源配置文件内容:\r\n" + text);
    ForEachConfigRecord(texts.Keep(std::move(text)), take);
    return true;
}

std::string SerializeManifest(const ResoureConfigMap& map) {
    // Sized first: growing by doubling would hold up to one and a half times the text at once.
    std::size_t size = 0;
    for (const auto& [name, record] : map)
        size += name.size() + record.md5.size() + 3;
    std::string text;
    text.reserve(size);
    for (const auto& [name, record] : map) {
        text += name;
        text += '=';
        text += record.md5;
        text += "\r\n";
    }
    return text;
}

bool ManifestFileHolds(const std::string& path, const ResoureConfigMap& map) {
    // The pieces of SerializeManifest's lines: name, "=", md5, CR LF (an empty md5 gives none).
    auto record = map.begin();
    int field = 0;
    return FileHoldsExactly(path, [&]() {
        while (record != map.end()) {
            std::string_view piece;
            switch (field++) {
                case 0:
                    piece = record->first;
                    break;
                case 1:
                    piece = "=";
                    break;
                case 2:
                    piece = record->second.md5;
                    break;
                default:
                    piece = "\r\n";
                    field = 0;
                    ++record;
            }
            if (!piece.empty())
                return piece;
        }
        return std::string_view();
    });
}

bool SaveManifest(const std::string& path, const ResoureConfigMap& map) {
    if (map.empty())
        return false;
    // A check that changed nothing builds no text.
    return ManifestFileHolds(path, map) || SaveManifestText(path, SerializeManifest(map));
}

bool SaveManifestText(const std::string& path, const std::string& text) {
    std::string bytes;
    TextToUtf8(text, &bytes);
    // A check that changes nothing would otherwise rewrite megabytes each time; reading them back
    // costs far less than writing them out.
    if (FileHoldsExactly(path, bytes))
        return true;
    return ReplaceFileContent(path, bytes);
}
