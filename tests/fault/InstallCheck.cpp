/*
 * Checks a test installation against published versions. Fingerprints reduces a folder to one
 * "<md5> <size>" entry per file, and RecordedVersions parses version.txt into a name-to-md5 map,
 * reporting malformed lines as test failures. ExpectNothingWrongRecorded builds on both to show
 * that every recorded name and every file under game/ matches some known version. ExpectInstalled
 * requires the exact layout of one version. Every check is non-fatal, so a single call reports all
 * mismatches.
 */
#include "InstallCheck.h"

#include "support/CdnPublication.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace faults {

using testsupport::PathExists;
using testsupport::ReadFileBytes;

namespace {

// Turns a "/"-separated path from SnapshotFiles into the backslash form that version names use, so
// "maps/north.map" becomes "maps\north.map" for knownContent's lookup.
std::string NameOf(const std::string& relativePath) {
    std::string name = relativePath;
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

}  // namespace

std::map<std::string, std::string> Fingerprints(const std::string& folder) {
    std::map<std::string, std::string> prints;
    for (const auto& [path, content] : testsupport::SnapshotFiles(folder))
        prints[path] = testsupport::Md5LowerHex(content) + " " + std::to_string(content.size());
    return prints;
}

std::map<std::string, std::string> RecordedVersions(const std::string& root) {
    std::map<std::string, std::string> listed;
    if (!PathExists(root + "version.txt"))
        return listed;
    std::string text = ReadFileBytes(root + "version.txt");
    std::size_t start = 0;
    while (start < text.size()) {
        // Only CR LF ends a line, and a lone LF stays inside it. For "a=1\r\nb" the first line
        // yields "a", then "b" has no terminator, so the loop reports it and stops.
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "version.txt ends inside a line:\n" << text;
            break;
        }
        std::string line = text.substr(start, end - start);
        std::size_t equals = line.find('=');
        // Exactly one "=" is allowed, so "a=b=c" and "abc" are both reported and skipped.
        if (equals == std::string::npos || line.find('=', equals + 1) != std::string::npos) {
            ADD_FAILURE() << "not a name=md5 line: " << line;
        } else if (equals + 1 < line.size()) {
            // A repeated name is reported, but the later md5 overwrites the earlier one.
            EXPECT_EQ(listed.count(line.substr(0, equals)), 0u) << "listed twice: " << line;
            listed[line.substr(0, equals)] = line.substr(equals + 1);
        }
        // Skips the two bytes of CR LF.
        start = end + 2;
    }
    return listed;
}

void ExpectNothingWrongRecorded(const std::string& root,
                                const PublishedVersion& published,
                                const std::vector<const PublishedVersion*>& earlier) {
    std::vector<const PublishedVersion*> all = earlier;
    all.push_back(&published);
    // Matches bytes only against the game (non-launcher) entries of the published and earlier
    // versions, so launcher content never vouches for a file under game/.
    auto knownContent = [&](const std::string& name, const std::string& bytes) {
        return std::any_of(all.begin(), all.end(), [&](const PublishedVersion* version) {
            const VersionFile* file = version->Find(name);
            return file && !file->launcher && file->content == bytes;
        });
    };
    for (const auto& [name, md5] : RecordedVersions(root)) {
        std::string path = NativePath(root + "game/", name);
        if (md5 == published.Md5Of(name)) {
            EXPECT_TRUE(PathExists(path) && ReadFileBytes(path) == published.Find(name)->content)
                << name << " is listed as published but its bytes are not the published ones";
            continue;
        }
        // A name not recorded with the published md5 must carry an earlier version's md5. Any file
        // present under it may hold any known version's bytes, not necessarily the recorded one's.
        bool older = std::any_of(earlier.begin(), earlier.end(),
                                 [&](const PublishedVersion* version) { return version->Md5Of(name) == md5; });
        EXPECT_TRUE(older) << name << " is listed with an md5 no version has: " << md5;
        if (PathExists(path)) {
            EXPECT_TRUE(knownContent(name, ReadFileBytes(path))) << name << " holds bytes of no version";
        }
    }
    // A file is written in game/ only where nothing stood, its name noted for the next start to
    // remove if no record vouches for it: once a run has ended, or a start has followed a kill,
    // every file there is some version's.
    for (const auto& [relative, bytes] : testsupport::SnapshotFiles(root + "game"))
        EXPECT_TRUE(knownContent(NameOf(relative), bytes)) << relative << " holds bytes of no version";
}

void ExpectInstalled(const std::string& root, const PublishedVersion& version) {
    std::map<std::string, std::string> expectedGame;  // by relative path
    // Collects the names allowed directly under root. Each launcher file adds its first path
    // component ("res" for "res/skin.dat", or the whole name when it has no "/") plus
    // launcher_manifest.txt.
    std::set<std::string> topLevel = {"game", "version.txt"};
    for (const VersionFile& file : version.files()) {
        std::string relative = file.name;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        if (file.launcher) {
            EXPECT_EQ(ReadFileBytes(root + relative), file.content) << file.name;
            topLevel.insert(relative.substr(0, relative.find('/')));
            topLevel.insert("launcher_manifest.txt");
        } else {
            expectedGame[relative] = file.content;
        }
    }
    std::map<std::string, std::string> expectedPrints;
    for (const auto& [path, content] : expectedGame)
        expectedPrints[path] = testsupport::Md5LowerHex(content) + " " + std::to_string(content.size());
    // Equal fingerprint maps mean game/ holds exactly these files with these contents, nothing
    // missing and nothing extra.
    EXPECT_EQ(Fingerprints(root + "game"), expectedPrints);
    std::map<std::string, std::string> expectedVersions;
    for (const VersionFile& file : version.files()) {
        if (!file.launcher)
            expectedVersions[file.name] = version.Md5Of(file.name);
    }
    EXPECT_EQ(RecordedVersions(root), expectedVersions);
    // The manifest is compared only when the version has manifest text.
    if (!version.LauncherManifestText().empty()) {
        EXPECT_EQ(ReadFileBytes(root + "launcher_manifest.txt"), version.LauncherManifestText());
    }
    // Any entry outside topLevel, such as a staging folder or journal, is reported as left behind.
    for (const auto& entry : fs::directory_iterator(root)) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(topLevel.count(name)) << "left behind: " << name;
    }
}

}  // namespace faults
