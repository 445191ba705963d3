#pragma once

#include "resources/RecordTexts.h"
#include "resources/ResoureConfigInfo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The line format shared by version.txt, launcher_manifest.txt and the CDN resource config:
// lines split at runs of CR/LF, fields at runs of "=", everything trimmed, and the first blank
// line (or blank field) ends the list (or the line). Fields: name, md5, packageDir, offset,
// length, category, size (the unpacked size; configs of other packers stop at the category).
// Pure functions, callable from any thread.
//
// Names that could leave their root folder (absolute, drive letter, "." or "..", empty component,
// NUL) are dropped right here with the trace line kUnsafeNameTracePrefix + name, so no map, list
// or manifest built from a parse ever carries one.

// The two local manifests, below the install root R.
inline constexpr const char* kVersionFileName = "version.txt";
inline constexpr const char* kLauncherManifestFileName = "launcher_manifest.txt";
// The updater's own folder below R for files being written, and, inside it, the record of the
// game files placed during the current resource run (ArrivalRecord; folded into version.txt at
// the next start when a run was cut short) and the names of the new files it writes where they
// belong (NewFileLog). No published name lies inside it: the packer refuses such names.
inline constexpr const char* kStagingFolderName = ".tolm-staging";
inline constexpr const char* kArrivalsFileName = "arrivals.txt";
inline constexpr const char* kNewFilesFileName = "new-files.txt";

inline constexpr const char* kUnsafeNameTracePrefix = "资源名称不安全,已忽略\t";

// Whether a launcher file named `name` (below R) would land on a file the root keeps for itself:
// the manifests, the journal and the serial record with their temporary names, anything in the
// staging folder, and the journal applier's temporary names. Letter case is ignored (Windows
// names are). Such a launcher line is dropped when a config is read, tolm-pack refuses to publish
// one, and the entrance program refuses a journal that carries one.
bool IsRootStateName(std::string_view name);

// Decimal integers read like the C library's wide-text conversions: leading white space and one
// sign accepted, reading stops at the first non-digit, no digits gives 0, values beyond the
// type's range saturate at its limit.
std::int64_t TextToInt64(std::string_view text);
std::int32_t TextToInt32(std::string_view text);

// Hands `take` one record per usable line of `text`, in line order; the records are views of
// `text`, which must outlive them. Lines with fewer than two fields are skipped silently.
void ForEachConfigRecord(std::string_view text, const std::function<void(const ResoureConfigInfo&)>& take);

// The same records appended to `list`. Always true.
bool ParseResourceConfigText(std::string_view text, ResoureConfigList& list);

// Decodes a CDN config body (its byte-order mark already removed) and parses it: bodies that pass
// IsUtf8Text are decoded as UTF-8, others in the system code page. The whole body is decoded; a
// NUL byte does not cut it short. The decoded text goes into `texts`. Always true.
bool ParseConfigBody(std::string body, RecordTexts& texts, ResoureConfigList& list);

// The package file in each package folder of the CDN: base + packageDir + "/" + this name.
inline constexpr const char* kPackageFileName = "kx_game.kxpkg";
// No package file holds more than this (1 TiB); a range that ends past it is not a package's.
inline constexpr std::int64_t kLargestPackageSize = std::int64_t(1) << 40;
inline constexpr const char* kConfigWithoutLinesTrace = "CDN资源配置没有可用的行";
inline constexpr const char* kUnfetchableLineTrace = "CDN资源配置的行无法下载\t";

// Whether a parsed CDN config can be acted upon: at least one record, and every record a range
// that can be fetched as written (offset >= 0, length > 0, ending within kLargestPackageSize).
// A config that fails is treated like one that could not be fetched, so nothing installed is
// deleted on its strength. Traces the reason (kConfigWithoutLinesTrace, or kUnfetchableLineTrace
// + name, offset and length of the first bad line).
bool IsFetchableConfig(const ResoureConfigList& list);

// Reads and parses a manifest file. Traces "资源配置文件路径:\t" + path before reading and
// "资源配置文件内容:\r\n" + text after a successful read. The text goes into `texts`. False (list
// untouched) when the file cannot be read.
bool LoadManifest(const std::string& path, RecordTexts& texts, ResoureConfigList& list);
// The same, handing each record to `take` (no list: a manifest of a million lines goes straight
// into its map).
bool LoadManifest(const std::string& path,
                  RecordTexts& texts,
                  const std::function<void(const ResoureConfigInfo&)>& take);

// One line name + "=" + md5 + CR LF per record, in the map's (ordinal) order; other fields are not
// written. An empty map gives empty text.
std::string SerializeManifest(const ResoureConfigMap& map);

// Whether the file at `path` (a file, not a link) holds exactly what SaveManifest writes for `map`
// (SerializeManifest's text, which TextToUtf8 leaves as it is); the text is compared a piece at a
// time, never built.
bool ManifestFileHolds(const std::string& path, const ResoureConfigMap& map);

// Replaces the manifest file at `path` with SerializeManifest(map) through a temporary file and a
// rename, so a crash leaves the old or the new manifest, never half of one. A file that holds
// exactly those bytes already is left as it is. An empty map writes nothing and leaves an old file
// as it is. True when the file holds the manifest.
bool SaveManifest(const std::string& path, const ResoureConfigMap& map);

// The same for text SerializeManifest gave (written even when empty), for a caller that
// serializes while it holds the map's lock instead of copying the map.
bool SaveManifestText(const std::string& path, const std::string& text);
