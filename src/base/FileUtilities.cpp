/*
 * Wraps the platform layer's file calls into whole-file helpers: reading, exact comparison, plain
 * and atomic writing, version lookup, and folder-chain creation and removal. Folder creation runs
 * under one process-wide mutex shared by CreateFolderChain and MakeRealFolderChain.
 * MakeRealFolderChain walks the chain that FoldersBelow computes and puts real folders in place of
 * links. Writes make the parent folder first through CreateParentFolder. GetFileVersion uses a
 * version resource where the platform has one, and otherwise searches the file for the text
 * FileVersionMarker builds.
 */
#include "base/FileUtilities.h"

#include "base/Trace.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/VersionResource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

// Because the mutex is a function-local static, it is built on first use and every caller in the
// process locks the same one.
std::mutex& FolderChainLock() {
    static std::mutex lock;
    return lock;
}

// Always returns true, so a failed creation is left for the following write to report. A path with
// no separator, or one whose parent is empty (such as "/x"), creates nothing.
bool CreateParentFolder(const std::string& path) {
    std::string parent;
    if (ParentFolder(path, parent) && !parent.empty() && !platform::FolderExists(parent))
        CreateFolderChain(parent);
    return true;
}

// "TOLM-FILE-VERSION:" then four dot-separated numbers and ";". Built from pieces so that this
// program's own binary does not carry a marker by accident.
const std::string& MarkerPrefix() {
    static const std::string prefix = std::string("TOLM-FILE") + "-VERSION:";
    return prefix;
}

}  // namespace

// Reports whether the path existed before the removal; the result of the removal itself is not
// checked.
bool DeleteFileIfExists(const std::string& path) {
    if (!platform::FileExists(path))
        return false;
    platform::RemoveFile(path);
    return true;
}

bool CreateFolderChain(const std::string& path) {
    std::lock_guard<std::mutex> guard(FolderChainLock());
    std::string copy = path;
    // A separator is appended so the loop also reaches the last component: "/a/b" becomes "/a/b/"
    // and yields the prefixes "/a/" and "/a/b/".
    if (copy.empty() || !platform::IsPathSeparator(copy.back()))
        copy.push_back(platform::kPathSeparator);
    bool outcome = false;
    for (std::size_t i = 0; i < copy.size(); ++i) {
        // Position 0 is skipped so that a leading root separator is never created on its own.
        if (!platform::IsPathSeparator(copy[i]) || i == 0)
            continue;
        std::string prefix = copy.substr(0, i + 1);
        if (!platform::FolderExists(prefix))
            outcome = platform::MakeFolder(prefix);
    }
    return outcome;
}

namespace {

// The folders from below `root` down to `folder`, outermost first; false when `folder` does not
// lie below `root`.
bool FoldersBelow(const std::string& root, const std::string& folder, std::vector<std::string>& chain) {
    // Both paths get a trailing separator so that "/home/u2" is not taken as lying below
    // "/home/u": the prefix test then has to match the whole root component.
    std::string base = WithTrailingSeparator(root);
    std::string path = WithTrailingSeparator(folder);
    if (path.compare(0, base.size(), base) != 0)
        return false;
    // Each separator that does not follow another one closes a folder, and starting at base.size()
    // keeps i - 1 in range. Example: root "/r" and folder "/r/x//y" give "/r/x" and "/r/x//y".
    // When the folder equals the root, the chain is empty and the result is true.
    for (std::size_t i = base.size(); i < path.size(); ++i) {
        if (platform::IsPathSeparator(path[i]) && !platform::IsPathSeparator(path[i - 1]))
            chain.push_back(path.substr(0, i));
    }
    return true;
}

}  // namespace

bool MakeRealFolderChain(const std::string& root, const std::string& folder) {
    std::vector<std::string> chain;
    if (!FoldersBelow(root, folder, chain))
        return false;
    // The root is the player's choice, a link or not; a fresh install makes it first.
    if (!platform::FolderExists(root))
        CreateFolderChain(root);
    // The lock is taken only after CreateFolderChain has returned, because that call locks the
    // same non-recursive mutex.
    std::lock_guard<std::mutex> guard(FolderChainLock());
    for (const std::string& path : chain) {
        switch (platform::KindOfEntry(path)) {
            case platform::EntryKind::Folder:
                continue;
            case platform::EntryKind::Link:
                // Not one we made: whatever it leads to is none of our business.
                TraceLine("已移除非本程序创建的链接\t" + path);
                if (!platform::RemoveLink(path))
                    return false;
                break;
            // A missing entry and a removed link both fall through to the creation below.
            case platform::EntryKind::Missing:
                break;
            case platform::EntryKind::File:
            case platform::EntryKind::Other:
                return false;
        }
        // A failed MakeFolder still counts as success when a folder stands there afterwards, for
        // example when another process made it in between.
        if (!platform::MakeFolder(path) && platform::KindOfEntry(path) != platform::EntryKind::Folder)
            return false;
    }
    return true;
}

// Only inspects and takes no lock. The root itself is not checked, only the entries below it.
bool IsRealFolderChain(const std::string& root, const std::string& folder) {
    std::vector<std::string> chain;
    if (!FoldersBelow(root, folder, chain))
        return false;
    for (const std::string& path : chain) {
        if (platform::KindOfEntry(path) != platform::EntryKind::Folder)
            return false;
    }
    return true;
}

namespace {

void RemoveEmptyFoldersBelow(const std::string& folder, int depth) {
    std::vector<std::pair<std::string, bool>> entries;
    // The depth bound keeps a link that points back up from leading the walk in circles.
    if (depth > 64 || !platform::ListFolder(folder, entries))
        return;
    // Children are handled before their parent, so a folder emptied by their removal can be
    // removed in the same pass.
    for (const auto& [name, isFolder] : entries) {
        if (isFolder)
            RemoveEmptyFoldersBelow(folder + platform::kPathSeparator + name, depth + 1);
    }
    platform::RemoveFolder(folder);  // refused while something is left inside
}

}  // namespace

void RemoveEmptyFolders(const std::string& folder) {
    std::string base = folder;
    // Trailing separators are stripped, but a lone "/" is kept.
    while (base.size() > 1 && platform::IsPathSeparator(base.back()))
        base.pop_back();
    RemoveEmptyFoldersBelow(base, 0);
}

bool ReadRawFile(const std::string& path, std::string& bytes, platform::Links links) {
    if (path.empty())
        return false;
    return platform::ReadWholeFile(path, bytes, links);
}

bool FileHoldsExactly(const std::string& path, const std::string& bytes) {
    bool given = false;
    // The lambda hands over all of `bytes` once and then empty views, so an empty `bytes` matches
    // only an empty file.
    return FileHoldsExactly(path, [&]() {
        std::string_view piece = given ? std::string_view() : std::string_view(bytes);
        given = true;
        return piece;
    });
}

bool FileHoldsExactly(const std::string& path, const std::function<std::string_view()>& nextPiece) {
    platform::File file;
    // A link in the file's place is not ours: the caller's write replaces it.
    if (path.empty() || platform::KindOfEntry(path) != platform::EntryKind::File || !file.OpenForRead(path))
        return false;
    // The file is compared a 64 KiB stack block at a time, against however many pieces each block
    // spans.
    char block[64 * 1024];
    std::string_view piece = nextPiece();
    for (;;) {
        std::int64_t got = file.Read(block, sizeof block);
        if (got < 0)
            return false;
        // At the end of the file, the result is equal only if the current piece was used up; a
        // remainder means the file is shorter than the bytes.
        if (got == 0)
            return piece.empty();
        for (std::size_t done = 0, n = static_cast<std::size_t>(got); done < n;) {
            if (piece.empty())
                return false;  // the file goes on past the bytes
            // A piece may end inside the block or span several blocks, and k is their overlap.
            // Example: with 100 bytes left in the block and a 30-byte piece, 30 bytes are
            // compared, the next piece is fetched, and the loop goes on with 70.
            std::size_t k = std::min(n - done, piece.size());
            if (std::memcmp(block + done, piece.data(), k) != 0)
                return false;
            done += k;
            piece.remove_prefix(k);
            if (piece.empty())
                piece = nextPiece();
        }
    }
}

bool ReadTextFile(const std::string& path, std::string& text, platform::Links links) {
    std::string bytes;
    if (!ReadRawFile(path, bytes, links))
        return false;
    // A string shorter than three bytes compares unequal, so nothing is erased from it.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    text = platform::AnsiToText(std::move(bytes));
    return true;
}

bool WriteRawFile(const std::string& path, const std::string& bytes) {
    CreateParentFolder(path);
    return platform::WriteWholeFile(path, bytes);
}

bool ReplaceFileContent(const std::string& path, const std::string& bytes) {
    CreateParentFolder(path);
    return platform::WriteFileAtomically(path, bytes);
}

bool ParentFolder(const std::string& path, std::string& folder) {
    // Any of the platform's separators counts: the parent of "/a/b" is "/a", and the parent of
    // "/a" is the empty string.
    std::size_t last = path.find_last_of(platform::kPathSeparators);
    if (last == std::string::npos)
        return false;
    folder.assign(path, 0, last);
    return true;
}

std::string FolderAbove(const std::string& folder) {
    std::string trimmed = folder;
    // Trailing separators are removed first, so "/a/b/" gives "/a" and not "/a/b".
    while (!trimmed.empty() && platform::IsPathSeparator(trimmed.back()))
        trimmed.pop_back();
    std::string above;
    return ParentFolder(trimmed, above) ? above : std::string();
}

std::string WithTrailingSeparator(std::string folder) {
    if (folder.empty() || !platform::IsPathSeparator(folder.back()))
        folder.push_back(platform::kPathSeparator);
    return folder;
}

std::string FileVersionMarker(const FileVersion& version) {
    char numbers[64];
    std::snprintf(numbers, sizeof(numbers), "%u.%u.%u.%u;", version.major, version.minor, version.build,
                  version.revision);
    return MarkerPrefix() + numbers;
}

bool GetFileVersion(const std::string& path, FileVersion& version) {
    std::uint16_t resource[4];
    if (platform::ReadVersionResource(path, resource)) {
        version = FileVersion{resource[0], resource[1], resource[2], resource[3]};
        return true;
    }
    std::string bytes;
    if (!ReadRawFile(path, bytes))
        return false;
    std::size_t at = bytes.find(MarkerPrefix());
    if (at == std::string::npos)
        return true;
    unsigned parts[4];
    char end = 0;
    // At most 32 characters after the prefix are scanned, which is room for four five-digit
    // numbers, three dots and the ';'.
    std::string tail = bytes.substr(at + MarkerPrefix().size(), 32);
    if (std::sscanf(tail.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &end) != 5 || end != ';')
        return false;
    for (unsigned part : parts) {
        // Each part must fit a 16-bit field, so 70000 is rejected rather than wrapped.
        if (part > 0xFFFF)
            return false;
    }
    version.major = static_cast<std::uint16_t>(parts[0]);
    version.minor = static_cast<std::uint16_t>(parts[1]);
    version.build = static_cast<std::uint16_t>(parts[2]);
    version.revision = static_cast<std::uint16_t>(parts[3]);
    return true;
}

bool ListFixedDrives(std::vector<std::string>& drives) {
    // Appends at most one entry to whatever `drives` already holds, and returns true even when it
    // appends none.
    std::string base;
    if (platform::DefaultInstallBase(base))
        drives.push_back(base);
    return true;
}

bool DefaultInstallDrive(std::string& drive) {
    drive.clear();
    std::vector<std::string> drives;
    if (!ListFixedDrives(drives) || drives.empty())
        return false;
    drive = drives.front();
    return true;
}

bool IsFolderWritable(const std::string& folder) {
    // The chain is made first, so testing a folder that does not yet exist creates it.
    CreateFolderChain(folder);
    if (!platform::FolderExists(folder))
        return false;
    std::string probe = folder;
    if (probe.empty() || probe.back() != platform::kPathSeparator)
        probe.push_back(platform::kPathSeparator);
    probe += "launcher_test.txt";
    // A single zero byte is written. On failure the probe is still removed, in case a partial file
    // was left behind.
    if (!platform::WriteWholeFile(probe, std::string(1, '\0'))) {
        platform::RemoveFile(probe);
        return false;
    }
    platform::RemoveFile(probe);
    return true;
}
