/*
 * Prepares the per-test folders and nginx port for release tests, builds the tolm-pack command
 * line that publishes into them, and checks a game root's version.txt against the game files on
 * disk. SetUp must run before PackCommand, which reads base and port.
 */
#include "ReleaseFixture.h"

#include "support/CdnPublication.h"

#include <algorithm>
#include <map>

namespace e2e {

void ReleaseFixture::SetUp() {
    port = reserved.port();
    // A zero port means none could be reserved, and no test here can serve without one.
    ASSERT_NE(port, 0);
    base = work.path();
    root = base + "root/";
}

std::vector<std::string> ReleaseFixture::PackCommand(const std::string& version) const {
    return {TOLM_PACK,
            "--game",
            base + "game",
            "--launcher",
            base + "launcher",
            "--out",
            base + "cdn",
            "--version",
            version,
            "--url-prefix",
            "http://127.0.0.1:" + std::to_string(port) + "/cdn/"};
}

void ReleaseFixture::ExpectVersionFileMatches(const std::string& root) {
    std::map<std::string, std::string> expected;
    for (const auto& [path, content] : testsupport::SnapshotFiles(root + "game")) {
        std::string name = path;
        // Listed names use backslashes, so data/ships/cruiser.mdl is expected as
        // data\ships\cruiser.mdl.
        std::replace(name.begin(), name.end(), '/', '\\');
        expected[name] = testsupport::Md5LowerHex(content);
    }
    std::map<std::string, std::string> listed;
    std::string version = testsupport::ReadFileBytes(root + "version.txt");
    std::size_t start = 0;
    while (start < version.size()) {
        std::size_t end = version.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        std::string line = version.substr(start, end - start);
        std::size_t equals = line.find('=');
        ASSERT_NE(equals, std::string::npos) << line;
        listed[line.substr(0, equals)] = line.substr(equals + 1);
        // Skips the two CR LF bytes; a last line lacking them stops at the assertion above.
        start = end + 2;
    }
    EXPECT_EQ(listed, expected);
}

}  // namespace e2e
