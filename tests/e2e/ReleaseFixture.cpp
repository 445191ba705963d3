#include "ReleaseFixture.h"

namespace e2e {

void ReleaseFixture::SetUp() {
    port = reserved.port();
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

}  // namespace e2e
