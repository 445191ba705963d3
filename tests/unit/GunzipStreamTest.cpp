#include "download/GunzipStream.h"
#include "support/GzipData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using testsupport::GzipBytes;

namespace {

// `input` handed over in pieces of `step` bytes: the output when the stream ended whole.
std::optional<std::string> Inflate(const std::string& input, std::size_t step) {
    GunzipStream stream;
    std::string out;
    GunzipStream::Sink sink = [&out](const unsigned char* data, std::size_t size) {
        out.append(reinterpret_cast<const char*>(data), size);
        return true;
    };
    for (std::size_t at = 0; at < input.size(); at += step) {
        if (!stream.Feed(input.data() + at, std::min(step, input.size() - at), sink))
            return std::nullopt;
    }
    if (!stream.End(sink))
        return std::nullopt;
    return out;
}

// Piece sizes at the edges: the two-byte magic split, odd sizes, larger than the output step.
constexpr std::size_t kSteps[] = {1, 2, 7, 1024, 100 * 1024};

TEST(GunzipStreamTest, InflatesMembersAndPassesAnythingElseUnchanged) {
    const std::string large = testsupport::RandomBytes(200 * 1024 + 3, 7) + std::string(100000, 'z');
    const struct {
        const char* label;
        std::string input;
        std::string output;
    } cases[] = {
        {"one member larger than the output step", GzipBytes(large), large},
        {"members back to back", GzipBytes("first ") + GzipBytes("second"), "first second"},
        {"an empty member", GzipBytes(""), ""},
        {"plain text", "plain text, not compressed", "plain text, not compressed"},
        {"a lone first byte of the magic", "\x1f", "\x1f"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        for (std::size_t step : kSteps) {
            SCOPED_TRACE(std::string(c.label) + ", pieces of " + std::to_string(step));
            EXPECT_EQ(Inflate(c.input, step), c.output);
        }
    }
}

TEST(GunzipStreamTest, DamagedOrOverlongStreamsFail) {
    const std::string packed = GzipBytes(testsupport::RandomBytes(300 * 1024, 8));
    std::string corrupt = packed;
    corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x55);
    std::string badChecksum = packed;
    badChecksum[badChecksum.size() - 6] = static_cast<char>(badChecksum[badChecksum.size() - 6] ^ 0x01);
    const struct {
        const char* label;
        std::string input;
    } cases[] = {
        {"cut inside the data", packed.substr(0, packed.size() / 2)},
        {"cut inside the trailer", packed.substr(0, packed.size() - 4)},
        {"only the header", packed.substr(0, 12)},
        {"a data byte flipped", corrupt},
        {"a checksum byte flipped", badChecksum},
        {"garbage after the member", packed + "trailing garbage"},
        {"a lone first byte of another member", packed + "\x1f"},
        {"half a member after a whole one", packed + GzipBytes("next").substr(0, 12)},
    };
    for (const auto& c : cases) {
        for (std::size_t step : kSteps) {
            SCOPED_TRACE(std::string(c.label) + ", pieces of " + std::to_string(step));
            EXPECT_EQ(Inflate(c.input, step), std::nullopt);
        }
    }
}

TEST(GunzipStreamTest, ARefusingSinkFailsTheStreamUntilReset) {
    const std::string packed = GzipBytes("some data");
    GunzipStream stream;
    auto refuse = [](const unsigned char*, std::size_t) { return false; };
    std::string out;
    auto accept = [&out](const unsigned char* data, std::size_t size) {
        out.append(reinterpret_cast<const char*>(data), size);
        return true;
    };
    EXPECT_FALSE(stream.Feed(packed.data(), packed.size(), refuse));
    EXPECT_FALSE(stream.Feed(packed.data(), packed.size(), accept)) << "a failed stream takes nothing more";
    EXPECT_TRUE(out.empty());
    stream.Reset();
    EXPECT_TRUE(stream.Feed(packed.data(), packed.size(), accept));
    EXPECT_TRUE(stream.End(accept));
    EXPECT_EQ(out, "some data");
}

}  // namespace
