/*
 * Turns a game folder, and optionally a launcher folder, into one release version. Build first has
 * Collect record each regular file with its name, size and lower-case MD5 in entries_. It then
 * sorts the entries and, when a base config is given, lets ApplyBase point unchanged files at
 * ranges in an older package. WritePackage gzips the remaining files back to back into one package
 * under outFolder/version, and WriteConfig writes one line per file plus a notice JSON that points
 * at that config. These steps share entries_ and must run in this order, because WriteConfig
 * prints the offsets that the earlier steps assign.
 */
#include "PackageBuilder.h"

#include "base/FileUtilities.h"
#include "base/Md5.h"
#include "base/OrdinalLess.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "resources/ManifestFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <unordered_map>
#include <utility>

namespace fs = std::filesystem;

namespace {

// A 1 MiB buffer is used both for hashing and for compression reads and output.
constexpr std::size_t kReadStep = 1 << 20;

// The config carries lower-case tags.
bool FileMd5(const std::string& path, std::string& md5) {
    std::vector<char> buffer(kReadStep);
    if (!Md5HexOfFile(path, buffer, md5))
        return false;
    // The hash is lower-cased so that ApplyBase compares it byte for byte with the lower-case tags
    // in the base config.
    for (char& c : md5)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return true;
}

// A name the config format can carry and every client can turn into a path.
bool IsPublishableName(const std::string& name) {
    // WriteConfig separates fields with '=' and ends each line with "\r\n". A name holding either
    // would break its line, and blanks at either end are refused as well.
    if (name.empty() || name.find('=') != std::string::npos || name.find('\r') != std::string::npos ||
        name.find('\n') != std::string::npos)
        return false;
    return !std::isspace(static_cast<unsigned char>(name.front())) &&
           !std::isspace(static_cast<unsigned char>(name.back()));
}

// Appends `path` as one gzip stream (no name, time 0: the same input always gives the same bytes);
// `read` is what went in, `written` what came out.
bool AppendGzipStream(const std::string& path,
                      int level,
                      platform::File& package,
                      std::uint64_t& read,
                      std::uint64_t& written) {
    platform::File source;
    if (!source.OpenForRead(path))
        return false;
    z_stream stream{};
    // A windowBits of 15 + 16 asks zlib for a gzip wrapper around a 32 KiB window. Each file
    // becomes its own complete gzip stream, so its range [offset, offset + length) in the package
    // stands alone.
    if (deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::vector<unsigned char> in(kReadStep), out(kReadStep);
    bool ok = true;
    int flush = Z_NO_FLUSH;
    read = written = 0;
    while (ok && flush != Z_FINISH) {
        std::int64_t n = source.Read(in.data(), in.size());
        if (n < 0) {
            ok = false;
            break;
        }
        read += static_cast<std::uint64_t>(n);
        // A read of 0 bytes means end of file and switches the pass to Z_FINISH, which also ends
        // the outer loop. An empty file therefore yields a stream holding only a gzip header and
        // trailer.
        flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(n);
        // The inner loop keeps calling deflate while it fills the whole output buffer, since a
        // full buffer means more output may be pending.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            std::size_t produced = out.size() - stream.avail_out;
            written += produced;
            if (produced > 0 && !package.Write(out.data(), produced))
                ok = false;
        } while (ok && stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return ok;
}

}  // namespace

PackageBuilder::PackageBuilder(PackageOptions options) : options_(std::move(options)) {}

bool PackageBuilder::Collect(const std::string& folder, const std::string& category, std::string& error) {
    std::error_code code;
    fs::path root(folder);
    if (!fs::is_directory(root, code)) {
        error = "not a folder: " + folder;
        return false;
    }
    // The error_code overloads do not throw. Iteration stops once code is set, and the check after
    // the loop reports it.
    for (fs::recursive_directory_iterator it(root, code), end; !code && it != end; it.increment(code)) {
        if (!it->is_regular_file(code))
            continue;
        std::string relative = fs::relative(it->path(), root, code).generic_string();
        // generic_string gives '/' separators, which are then turned into '\\' for clients. For
        // example, "maps/a.bin" becomes "maps\a.bin". A name that already held a backslash would
        // be split into folders, so it is refused.
        if (relative.find('\\') != std::string::npos) {
            error = "a file name holds a backslash, which clients read as a folder separator: " + relative;
            return false;
        }
        std::replace(relative.begin(), relative.end(), '/', '\\');
        // Launcher files lie below the game root, beside the files the updater keeps there for
        // itself (clients drop such a line, so the file would never arrive).
        if (category == "launcher" && IsRootStateName(relative)) {
            error =
                "a launcher file cannot take a name the updater keeps for itself below the game root "
                "(its manifests, journal, serial record, their temporary names, its folder " +
                std::string(kStagingFolderName) + "): " + relative;
            return false;
        }
        if (!IsPublishableName(relative)) {
            error = "a file name cannot be published (\"=\", a line break, or blanks at either end): " + relative;
            return false;
        }
        Entry entry;
        entry.name = relative;
        entry.path = it->path().string();
        entry.category = category;
        // This unpacked size becomes the config's last field and is checked against the bytes
        // actually read during packing.
        entry.size = it->file_size(code);
        if (code || !FileMd5(entry.path, entry.md5)) {
            error = "cannot read " + entry.path;
            return false;
        }
        entries_.push_back(std::move(entry));
    }
    if (code) {
        error = "cannot list " + folder + ": " + code.message();
        return false;
    }
    return true;
}

// Lines are keyed by list and name, so launcher file "x" and game file "x" get the keys "Lx" and
// "Gx". A line is reused only when its MD5 matches and its base length is positive. The entry then
// keeps the older version's packageDir and offset, and WritePackage skips it.
bool PackageBuilder::ApplyBase(std::string& error) {
    std::string bytes;
    RecordTexts texts;
    ResoureConfigList old;
    if (!ReadRawFile(options_.baseConfig, bytes) || !ParseConfigBody(std::move(bytes), texts, old)) {
        error = "cannot read the base config " + options_.baseConfig;
        return false;
    }
    // Launcher files and game files are separate lists on the client, so a name may stand in both.
    auto key = [](bool launcher, std::string_view name) { return (launcher ? "L" : "G") + std::string(name); };
    std::unordered_map<std::string, const ResoureConfigInfo*> lines;
    for (const ResoureConfigInfo& line : old)
        lines.emplace(key(IsLauncherCategory(line.category), line.name), &line);
    for (Entry& entry : entries_) {
        auto found = lines.find(key(entry.category == "launcher", entry.name));
        if (found == lines.end() || found->second->md5 != entry.md5 || found->second->length <= 0)
            continue;
        entry.packageDir = found->second->packageDir;
        entry.offset = found->second->offset;
        entry.length = static_cast<std::uint32_t>(found->second->length);
        entry.reused = true;
    }
    return true;
}

bool PackageBuilder::WritePackage(PackageSummary& summary, std::string& error) {
    std::string folder = options_.outFolder + platform::kPathSeparator + options_.version;
    std::string packagePath = folder + platform::kPathSeparator + kPackageFileName;
    // When every file is reused, no folder or package is created, and both packed and packageBytes
    // stay 0.
    bool anything = std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.reused; });
    if (!anything)
        return true;  // every file is unchanged: the version needs no package of its own
    CreateFolderChain(folder);
    platform::File package;
    if (!package.CreateForWrite(packagePath)) {
        error = "cannot create " + packagePath;
        return false;
    }
    // Streams are placed back to back. If the first stream is 1000 bytes, it gets offset 0 and
    // length 1000, and the next stream starts at offset 1000.
    std::uint64_t offset = 0;
    for (Entry& entry : entries_) {
        if (entry.reused)
            continue;
        std::uint64_t read = 0, length = 0;
        if (!AppendGzipStream(entry.path, options_.level, package, read, length)) {
            error = "cannot pack " + entry.path;
            return false;
        }
        // The hash and size came from Collect. A file that changed since then would no longer
        // match its MD5 line, so the build fails.
        if (read != entry.size) {
            error = "a file changed while it was packed: " + entry.path;
            return false;
        }
        // The compressed length is capped at 2^31−1 bytes, the largest value a signed 32-bit
        // length can hold.
        if (length > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            error = "a file is too large for one package entry (2 GiB compressed at most): " + entry.path;
            return false;
        }
        entry.packageDir = options_.version;
        entry.offset = static_cast<std::int64_t>(offset);
        entry.length = static_cast<std::uint32_t>(length);
        offset += length;
        ++summary.packed;
    }
    if (!package.Close()) {
        error = "cannot write " + packagePath;
        return false;
    }
    summary.packageBytes = offset;
    return true;
}

// Each line has the form name=md5=packageDir=offset=length=category=size. For example:
// "maps\a.bin=<md5>=2=0=1000=game=4096". Reused entries name their older packageDir.
bool PackageBuilder::WriteConfig(PackageSummary& summary, std::string& error) {
    std::string text;
    for (const Entry& e : entries_) {
        // The unpacked size last: clients check the free space against it before they fetch.
        text += e.name + "=" + e.md5 + "=" + e.packageDir + "=" + std::to_string(e.offset) + "=" +
                std::to_string(e.length) + "=" + e.category + "=" + std::to_string(e.size) + "\r\n";
    }
    std::string configFolder = options_.outFolder + platform::kPathSeparator + "config" + platform::kPathSeparator;
    summary.configPath = configFolder + options_.version + ".txt";
    // The notice points clients at urlPrefix + "config/<version>.txt", the same file this method
    // writes under outFolder/config.
    std::string notice = std::string("{\"resdata\":[{\"Type\":\"pkg\",\"URL\":\"") + options_.urlPrefix + "config/" +
                         options_.version + ".txt\"}]}";
    if (!ReplaceFileContent(summary.configPath, text) ||
        !ReplaceFileContent(configFolder + options_.version + ".notice.json", notice)) {
        error = "cannot write the config into " + configFolder;
        return false;
    }
    return true;
}

// Build resets the summary and entries_ first, so a builder can run more than once without
// carrying over files.
bool PackageBuilder::Build(PackageSummary& summary, std::string& error) {
    summary = PackageSummary();
    entries_.clear();
    if (!Collect(options_.gameFolder, "game", error))
        return false;
    if (!options_.launcherFolder.empty() && !Collect(options_.launcherFolder, "launcher", error))
        return false;
    // Files are ordered by ordinal name, with category as the tie-break, so "game" comes before
    // "launcher". A fixed order gives the same package layout and config for the same inputs.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        int order = OrdinalCompare(a.name, b.name);
        return order != 0 ? order < 0 : a.category < b.category;
    });
    summary.files = static_cast<int>(entries_.size());
    if (!options_.baseConfig.empty() && !ApplyBase(error))
        return false;
    // WriteConfig runs only after WritePackage has succeeded, because it prints the packageDir,
    // offset and length that WritePackage assigns.
    return WritePackage(summary, error) && WriteConfig(summary, error);
}
