/*
 * Tests the comparison that decides which resource and launcher files to fetch or remove. The
 * fixture parses a config text into CDN records whose texts live in texts_, then runs
 * PlanResourceUpdate against the local launcher and resource maps and the game folder, capturing
 * what it prints. Records are split into launcher and resource lists by an optional category
 * field. Fetch lists come out in name order, a later record with a name already seen is traced and
 * dropped, and md5 values are compared exactly. For resources, a file missing on disk has its
 * local md5 emptied and is fetched. CompareMaps, the step underneath, is also called directly.
 */
#include "resources/ResourceComparison.h"

#include "resources/ManifestFormat.h"
#include "support/ConfigRecord.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::Record;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

// Keys by name; if two records share a name, emplace keeps the first.
ResoureConfigMap MapOf(const ResoureConfigList& records) {
    ResoureConfigMap map;
    for (const ResoureConfigInfo& record : records)
        map.emplace(record.name, record);
    return map;
}

// The records of a map in its (name) order, as a CDN side of a comparison.
ResoureConfigList RecordsOf(const ResoureConfigMap& map) {
    ResoureConfigList records;
    for (const auto& [name, record] : map)
        records.push_back(record);
    return records;
}

// The md5 of the plan's record of `name`, or "(none)".
std::string Md5In(const ResoureConfigList& records, const std::string& name) {
    const ResoureConfigInfo* found = FindRecord(records, name);
    return found ? std::string(found->md5) : "(none)";
}

// Only the names, so a test can check membership and order without spelling out whole entries.
std::vector<std::string> NamesOf(const ResourceCompareList& list) {
    std::vector<std::string> names;
    for (const auto& entry : list)
        names.emplace_back(entry.name);
    return names;
}

class ResourceComparisonTest : public testing::Test {
protected:
    // Puts a game resource on disk below R + "game/".
    void Install(const std::string& relativePath) { WriteFileBytes(gameFolder_ + relativePath, "content"); }

    // Runs the decision on a config text, capturing its trace.
    void Plan(const std::string& config) {
        ResoureConfigList cdnList;
        // Capture starts before parsing, so anything printed while parsing or planning ends up in
        // trace_.
        testing::internal::CaptureStdout();
        ParseConfigBody(config, texts_, cdnList);
        PlanResourceUpdate(cdnList, localLauncher_, localResources_, gameFolder_, plan_);
        trace_ = testing::internal::GetCapturedStdout();
    }

    TempFolder root_;
    RecordTexts texts_;  // what the plan's records point into
    // Initialised after root_, which is declared earlier, so root_.path() is already available.
    const std::string gameFolder_ = root_.path() + "game/";
    ResoureConfigMap localLauncher_;
    ResoureConfigMap localResources_;
    ResourceUpdatePlan plan_;
    std::string trace_;
};

TEST_F(ResourceComparisonTest, NoLocalManifestFetchesEverythingAndRemovesNothing) {
    // Records take the form name=md5=package=number=length with an optional category; a record
    // with only name and md5 gets an empty package and zeros.
    Plan("b.dat=B=p2=200=20\r\na.dat=A=p1=100=10\r\nsub\\c.dat=C\r\ntool.so=T=p3=7=5=launcher");
    ResourceCompareResultInfo a{"a.dat", "", "A", CompareAdded, "p1", 100, 10};
    ResourceCompareResultInfo b{"b.dat", "", "B", CompareAdded, "p2", 200, 20};
    ResourceCompareResultInfo c{"sub\\c.dat", "", "C", CompareAdded, "", 0, 0};
    ResourceCompareResultInfo tool{"tool.so", "", "T", CompareAdded, "p3", 7, 5};
    // Output is in name order although the config listed b.dat first, and each added entry has an
    // empty old md5.
    EXPECT_EQ(plan_.resourceFetchList, (ResourceCompareList{a, b, c}));
    EXPECT_EQ(plan_.launcherFetchList, ResourceCompareList{tool});
    EXPECT_TRUE(plan_.resourceRemovalList.empty());
    EXPECT_TRUE(plan_.launcherRemovalList.empty());
    // The total sums the last field of every fetched record, launcher files included: 10 + 20 + 0
    // + 5 = 35.
    EXPECT_EQ(plan_.downloadTotal, 35u);
    EXPECT_EQ(plan_.cdnResourceRecords.size(), 3u);
    EXPECT_EQ(plan_.cdnLauncherRecords.size(), 1u);
    EXPECT_TRUE(localResources_.empty());
}

TEST_F(ResourceComparisonTest, ComparesMd5ExactlyAndListsRemovals) {
    Install("same.dat");
    Install("upper.dat");
    Install("gone.dat");
    localResources_ =
        MapOf({Record("same.dat", "ABC"), Record("upper.dat", "X"), Record("gone.dat", "G", "oldpkg", 9, 99)});
    localLauncher_ = MapOf({Record("old.so", "O", "lp", 1, 2)});
    // upper.dat's md5 differs only in letter case, yet it is still listed as changed, from X to x.
    Plan("same.dat=ABC=p=0=1\r\nupper.dat=x=p=1=2\r\nnew.dat=N=p=3=4");
    EXPECT_EQ(plan_.resourceFetchList, (ResourceCompareList{{"new.dat", "", "N", CompareAdded, "p", 3, 4},
                                                            {"upper.dat", "X", "x", CompareChanged, "p", 1, 2}}));
    EXPECT_EQ(plan_.resourceRemovalList, (ResourceCompareList{{"gone.dat", "", "G", CompareRemoved, "oldpkg", 9, 99}}));
    // A launcher file the CDN no longer lists is only reported.
    EXPECT_EQ(plan_.launcherRemovalList, (ResourceCompareList{{"old.so", "", "O", CompareRemoved, "lp", 1, 2}}));
    EXPECT_TRUE(plan_.launcherFetchList.empty());
    // Only fetched lengths count: 4 for new.dat plus 2 for upper.dat.
    EXPECT_EQ(plan_.downloadTotal, 6u);
    EXPECT_EQ(localLauncher_.size(), 1u);
    EXPECT_EQ(localResources_.at("gone.dat").md5, "G");  // the comparison removes nothing itself
}

TEST_F(ResourceComparisonTest, AMissingFileIsFetchedAndForgottenInTheManifest) {
    Install("present.dat");
    localResources_ = MapOf({Record("a.dat", "M"), Record("present.dat", "P")});
    localLauncher_ = MapOf({Record("tool.so", "T")});  // launcher files are never looked for
    // a.dat exists only as a folder, which does not count as the file, so it is treated as
    // missing.
    WriteFileBytes(gameFolder_ + "a.dat/inner", "a folder named like the file is not the file");
    // The category "Launcher" in mixed case still marks tool.so as a launcher file.
    Plan("a.dat=M=p=0=8\r\npresent.dat=P\r\ntool.so=T=p=0=9=Launcher");
    // a.dat's old md5 is empty because the missing file's local md5 was cleared before the lists
    // were made; present.dat matches and is skipped.
    EXPECT_EQ(plan_.resourceFetchList, (ResourceCompareList{{"a.dat", "", "M", CompareChanged, "p", 0, 8}}));
    EXPECT_TRUE(plan_.launcherFetchList.empty());
    EXPECT_EQ(plan_.downloadTotal, 8u);
    EXPECT_EQ(localResources_.at("a.dat").md5, "");
    EXPECT_EQ(localLauncher_.at("tool.so").md5, "T");
    // What the resource manager writes to version.txt right after the comparison.
    EXPECT_EQ(SerializeManifest(localResources_), "a.dat=\r\npresent.dat=P\r\n");
}

TEST_F(ResourceComparisonTest, ExistenceFollowsLinksAndIgnoresFolders) {
    Install("real.dat");
    Install("sub/deeper/nested.dat");
    // link.dat points to an existing file and counts as present, while dangling.dat points nowhere
    // and counts as missing.
    std::filesystem::create_symlink(gameFolder_ + "real.dat", gameFolder_ + "link.dat");
    std::filesystem::create_symlink(gameFolder_ + "nowhere.dat", gameFolder_ + "dangling.dat");
    std::filesystem::create_directories(gameFolder_ + "folder.dat");
    localResources_ =
        MapOf({Record("real.dat", "1"), Record("link.dat", "2"), Record("dangling.dat", "3"), Record("folder.dat", "4"),
               Record("sub\\deeper\\nested.dat", "5"), Record("sub/deeper/nested.dat", "6"),
               Record("sub\\nested.dat", "7"), Record("absent\\x.dat", "8")});
    // The CDN side lists exactly the local records, so no md5 differs and only missing files
    // produce fetch entries.
    ResoureConfigList cdn = RecordsOf(localResources_);
    ResourceCompareList fetch, removal;
    // It returns 1 here; the last test shows 0 when an input pointer is null.
    ASSERT_EQ(CompareMaps(localResources_, &cdn, &fetch, &removal, true, gameFolder_), 1);
    // Both the backslash and the slash spelling find sub/deeper/nested.dat and keep their md5,
    // while sub\nested.dat names a path that does not exist and is cleared.
    EXPECT_EQ(SerializeManifest(localResources_),
              "absent\\x.dat=\r\ndangling.dat=\r\nfolder.dat=\r\nlink.dat=2\r\nreal.dat=1\r\n"
              "sub/deeper/nested.dat=6\r\nsub\\deeper\\nested.dat=5\r\nsub\\nested.dat=\r\n");
    EXPECT_EQ(NamesOf(fetch),
              (std::vector<std::string>{"absent\\x.dat", "dangling.dat", "folder.dat", "sub\\nested.dat"}));
    EXPECT_TRUE(removal.empty());
}

TEST_F(ResourceComparisonTest, ZeroLengthsGiveAZeroTotalWithFilesToFetch) {
    // Records without a length, or with length 0, are still fetched and simply add nothing to the
    // total.
    Plan("a.dat=A\r\nb.dat=B=p=0=0\r\nl.so=L=p=0=0=launcher");
    EXPECT_EQ(plan_.resourceFetchList.size(), 2u);
    EXPECT_EQ(plan_.launcherFetchList.size(), 1u);
    EXPECT_EQ(plan_.downloadTotal, 0u);
}

TEST_F(ResourceComparisonTest, TotalSumsLengthsAsUnsigned32BitIn64Bits) {
    // -1 is read as 4294967295, so lengths are unsigned 32-bit values; the sum goes past 2^32
    // without wrapping because the total is 64-bit.
    Plan("a=1=p=0=2147483647\r\nb=2=p=0=2147483647\r\nc=3=p=0=-1\r\nl=4=p=0=2147483647=LAUNCHER");
    EXPECT_EQ(plan_.downloadTotal, std::uint64_t{3} * 2147483647u + 4294967295u);
}

TEST_F(ResourceComparisonTest, CategorySplitAndDuplicateNames) {
    // Category matching ignores case but not extra letters, so launcherx and game records go to
    // the resources.
    Plan(
        "a=1=p=0=1=Launcher\r\nb=2=p=0=1=LAUNCHER\r\nc=3=p=0=1=launcherx\r\nd=4=p=0=1=game\r\n"
        "a=5=p=0=1=launcher\r\nd=6\r\na=7\r\n");
    EXPECT_EQ(NamesOf(plan_.launcherFetchList), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(NamesOf(plan_.resourceFetchList), (std::vector<std::string>{"a", "c", "d"}));
    // The first record of a name stays; each later one is traced.
    EXPECT_EQ(Md5In(plan_.cdnLauncherRecords, "a"), "1");
    EXPECT_EQ(Md5In(plan_.cdnResourceRecords, "d"), "4");
    EXPECT_EQ(Md5In(plan_.cdnResourceRecords, "a"), "7");  // the same name as a game resource is another file
    // Exactly two duplicates are traced, launcher a=5 against a=1 and resource d=6 against d=4;
    // a=7 is the first resource named a.
    EXPECT_EQ(trace_, "CDNLauncherInfo插入失败\ta\r\nCDNResourceInfo插入失败\td\r\n");
}

TEST_F(ResourceComparisonTest, EveryNameOfAShuffledConfigIsFoundInUtf16Order) {
    const std::string fullwidthA = "\xEF\xBC\xA1";  // U+FF21
    const std::string emoji = "\xF0\x9F\x98\x80";   // U+1F600: before U+FF21 in UTF-16, after it in bytes
    // Names are ordered by UTF-16 code units, which puts B before a and the emoji's surrogate pair
    // before U+FF21.
    Plan("z=1\r\n" + fullwidthA + "=2\r\n" + emoji + "=3\r\nB=4\r\nz=5\r\na=6");
    EXPECT_EQ(NamesOf(plan_.resourceFetchList), (std::vector<std::string>{"B", "a", "z", emoji, fullwidthA}));
    const struct {
        std::string name;
        std::string md5;
    } cases[] = {{"z", "1"}, {fullwidthA, "2"}, {emoji, "3"}, {"B", "4"}, {"a", "6"}, {"b", "(none)"}, {"", "(none)"}};
    for (const auto& c : cases)
        EXPECT_EQ(Md5In(plan_.cdnResourceRecords, c.name), c.md5) << c.name;
}

TEST_F(ResourceComparisonTest, PlanStartsFromScratch) {
    Plan("a=1=p=0=5");
    // The second Plan must replace the first plan's lists, records and total, not add to them.
    Plan("b=2=p=0=3");
    EXPECT_EQ(NamesOf(plan_.resourceFetchList), std::vector<std::string>{"b"});
    EXPECT_EQ(FindRecord(plan_.cdnResourceRecords, "a"), nullptr);
    EXPECT_EQ(plan_.downloadTotal, 3u);
}

TEST_F(ResourceComparisonTest, UnsafeNamesNeverReachAListOrAPath) {
    // A file the escaping names would point at, outside the game folder.
    WriteFileBytes(root_.path() + "outside.dat", "keep me");
    // Names that climb out with .., absolute Unix paths and drive-letter paths are dropped from
    // both categories; only ok.dat survives.
    Plan(
        "..\\outside.dat=1=p=0=5\r\n/etc/passwd=2=p=0=5\r\nC:\\x.dat=3=p=0=5\r\nok.dat=4=p=0=5\r\n"
        "..\\..\\launcher.so=5=p=0=5=launcher");
    EXPECT_EQ(NamesOf(plan_.resourceFetchList), std::vector<std::string>{"ok.dat"});
    EXPECT_TRUE(plan_.launcherFetchList.empty());
    EXPECT_EQ(plan_.downloadTotal, 5u);
    EXPECT_NE(trace_.find("资源名称不安全,已忽略\t..\\outside.dat\r\n"), std::string::npos);

    // A local record with such a name (not from a parse) has no file, even where one exists.
    localResources_ = MapOf({Record("..\\outside.dat", "1")});
    ResoureConfigList cdn = {Record("..\\outside.dat", "1")};
    ResourceCompareList fetch, removal;
    // Although the file exists just outside the game folder, the unsafe name counts as missing:
    // its md5 is cleared and it is fetched.
    EXPECT_EQ(CompareMaps(localResources_, &cdn, &fetch, &removal, true, gameFolder_), 1);
    EXPECT_EQ(localResources_.at("..\\outside.dat").md5, "");
    EXPECT_EQ(fetch.size(), 1u);
}

TEST_F(ResourceComparisonTest, CompareMapsDoesNothingWithoutItsInputs) {
    localResources_ = MapOf({Record("missing.dat", "M")});
    ResoureConfigList cdn = {Record("x", "1")};
    ResourceCompareList fetch, removal;
    // A null CDN list, fetch list or removal list each gives 0 and changes nothing, not even the
    // local md5 of a missing file.
    EXPECT_EQ(CompareMaps(localResources_, nullptr, &fetch, &removal, true, gameFolder_), 0);
    EXPECT_EQ(CompareMaps(localResources_, &cdn, nullptr, &removal, true, gameFolder_), 0);
    EXPECT_EQ(CompareMaps(localResources_, &cdn, &fetch, nullptr, true, gameFolder_), 0);
    EXPECT_TRUE(fetch.empty());
    EXPECT_TRUE(removal.empty());
    EXPECT_EQ(localResources_.at("missing.dat").md5, "M");
}

}  // namespace
