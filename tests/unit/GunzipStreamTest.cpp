/*
 * Exercises a streaming gzip inflater that writes its output through a sink callback. Input
 * reaches it either as pieces through repeated Feed calls closed by End, or all at once through
 * InflateWhole. The Inflate helper drives both paths and returns the collected output only when
 * every call succeeded. The tests cover whole and back-to-back members and plain input passed
 * through unchanged. They also cover cut or damaged input failing, a refusing sink leaving the
 * stream failed until Reset, and a fresh stream resuming from a recorded point, primed with the
 * preceding window of output.
 */
#include "download/GunzipStream.h"
#include "support/GzipData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using testsupport::GzipBytes;

namespace {

// A sink that keeps everything in `out`.
GunzipStream::Sink AppendTo(std::string& out) {
    // Returning true lets the stream go on; a sink that returns false refuses the data, as the
    // refusing-sink test shows.
    return [&out](const unsigned char* data, std::size_t size) {
        out.append(reinterpret_cast<const char*>(data), size);
        return true;
    };
}

// Handed over all at once (InflateWhole), not in pieces.
constexpr std::size_t kWhole = 0;

// `input` handed over in pieces of `step` bytes: the output when the stream ended whole.
std::optional<std::string> Inflate(const std::string& input, std::size_t step) {
    GunzipStream stream;
    std::string out;
    GunzipStream::Sink sink = AppendTo(out);
    // With kWhole the input goes through one InflateWhole call, which is judged on its own and
    // needs no End.
    if (step == kWhole)
        return stream.InflateWhole(input.data(), input.size(), sink) ? std::optional<std::string>(out) : std::nullopt;
    // Each piece is min(step, what is left): 10 bytes in steps of 7 give pieces of 7 and 3.
    for (std::size_t at = 0; at < input.size(); at += step) {
        if (!stream.Feed(input.data() + at, std::min(step, input.size() - at), sink))
            return std::nullopt;
    }
    // A member cut short can still pass every Feed, so only End can reject it; leaving End out
    // would let truncated input succeed.
    if (!stream.End(sink))
        return std::nullopt;
    return out;
}

// Piece sizes at the edges: the two-byte magic split, odd sizes, larger than the output step; and
// the whole input at once.
constexpr std::size_t kSteps[] = {1, 2, 7, 1024, 100 * 1024, kWhole};

// Each case runs at every piece size, so the result must not depend on where the input is split.
TEST(GunzipStreamTest, InflatesMembersAndPassesAnythingElseUnchanged) {
    // Random bytes of an odd length followed by a long run of one byte give a member with both
    // hard and easy data and more output than one step.
    const std::string large = testsupport::RandomBytes(200 * 1024 + 3, 7) + std::string(100000, 'z');
    // One byte past kWholeOutputLimit: InflateWhole is still expected to return the whole output,
    // not fail or cut it.
    const std::string huge(GunzipStream::kWholeOutputLimit + 1, 'h');
    const struct {
        const char* label;
        std::string input;
        std::string output;
    } cases[] = {
        {"one member larger than the output step", GzipBytes(large), large},
        {"one member larger than a whole inflate takes", GzipBytes(huge), huge},
        {"members back to back", GzipBytes("first ") + GzipBytes("second"), "first second"},
        {"an empty member", GzipBytes(""), ""},
        {"plain text", "plain text, not compressed", "plain text, not compressed"},
        {"a lone first byte of the magic", "\x1f", "\x1f"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        for (std::size_t step : kSteps) {
            SCOPED_TRACE(std::string(c.label) + ", pieces of " + std::to_string(step));
            // A failed run gives nullopt, which never equals a string, so this also checks that
            // every call succeeded.
            EXPECT_EQ(Inflate(c.input, step), c.output);
        }
    }
}

// Each damaged input is built from one member of 300 KiB of random bytes, so most of it cannot be
// compressed.
TEST(GunzipStreamTest, DamagedOrOverlongStreamsFail) {
    const std::string packed = GzipBytes(testsupport::RandomBytes(300 * 1024, 8));
    std::string corrupt = packed;
    // XOR with 0x55 changes four bits of one compressed byte halfway through the member.
    corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x55);
    std::string badChecksum = packed;
    // The gzip trailer is a CRC-32 followed by the 4-byte input length. Byte size-6 falls in the
    // CRC, and byte size-3 falls in the length.
    badChecksum[badChecksum.size() - 6] = static_cast<char>(badChecksum[badChecksum.size() - 6] ^ 0x01);
    std::string badLength = packed;
    badLength[badLength.size() - 3] = static_cast<char>(badLength[badLength.size() - 3] ^ 0x01);
    const struct {
        const char* label;
        std::string input;
    } cases[] = {
        {"cut inside the data", packed.substr(0, packed.size() / 2)},
        {"cut inside the trailer", packed.substr(0, packed.size() - 4)},
        {"only the header", packed.substr(0, 12)},
        {"a data byte flipped", corrupt},
        {"a checksum byte flipped", badChecksum},
        {"a length byte flipped", badLength},
        {"garbage after the member", packed + "trailing garbage"},
        {"a lone first byte of another member", packed + "\x1f"},
        {"half a member after a whole one", packed + GzipBytes("next").substr(0, 12)},
    };
    // Each piece size is tried, so the damage must be caught wherever it falls relative to the
    // piece edges.
    for (const auto& c : cases) {
        for (std::size_t step : kSteps) {
            SCOPED_TRACE(std::string(c.label) + ", pieces of " + std::to_string(step));
            EXPECT_EQ(Inflate(c.input, step), std::nullopt);
        }
    }
}

// The first two calls hand data to a sink that refuses it, which fails the stream.
TEST(GunzipStreamTest, ARefusingSinkFailsTheStreamUntilReset) {
    const std::string packed = GzipBytes("some data");
    GunzipStream stream;
    auto refuse = [](const unsigned char*, std::size_t) { return false; };
    std::string out;
    auto accept = [&out](const unsigned char* data, std::size_t size) {
        out.append(reinterpret_cast<const char*>(data), size);
        return true;
    };
    EXPECT_FALSE(stream.InflateWhole(packed.data(), packed.size(), refuse));
    EXPECT_FALSE(stream.Feed(packed.data(), packed.size(), refuse));
    // Once failed, the stream turns down further input even with an accepting sink, and out stays
    // empty.
    EXPECT_FALSE(stream.Feed(packed.data(), packed.size(), accept)) << "a failed stream takes nothing more";
    EXPECT_TRUE(out.empty());
    // After Reset the same stream inflates the same input normally.
    stream.Reset();
    EXPECT_TRUE(stream.Feed(packed.data(), packed.size(), accept));
    EXPECT_TRUE(stream.End(accept));
    EXPECT_EQ(out, "some data");
}

// Words drawn with a fixed seed: deflate codes them in Huffman blocks that end inside a byte.
std::string Words(std::size_t size, unsigned seed) {
    // Seven entries, picked by (state >> 16) % 7.
    static const char* const words[] = {"harbor ", "cruiser ", "torpedo ", "north ", "fleet ", "signal ", "\n"};
    std::string text;
    std::uint32_t state = seed;
    while (text.size() < size) {
        // A linear congruential step. Unsigned 32-bit arithmetic wraps mod 2^32, so a given seed
        // always yields the same text.
        state = state * 1103515245u + 12345u;
        // Each draw appends a word and a number from 0 to 999, for example "fleet 417".
        text += words[(state >> 16) % 7] + std::to_string(state % 1000);
    }
    return text;
}

// A first stream records resume points while inflating. For each point, a fresh stream is primed
// with the preceding window and fed the rest of the input, and it must produce exactly the rest of
// the output.
TEST(GunzipStreamTest, AnotherStreamGoesOnFromEveryResumePoint) {
    // The word text compresses into Huffman blocks, while random bytes end up in stored blocks, as
    // the case labels name them.
    const std::string text = Words(600 * 1024, 3), random = testsupport::RandomBytes(300 * 1024, 4);
    const std::string second = Words(200 * 1024, 5);
    const struct {
        const char* label;
        std::string input;
        std::string output;
    } cases[] = {
        {"Huffman blocks", GzipBytes(text), text},
        {"stored blocks", GzipBytes(random), random},
        {"two members", GzipBytes(text) + GzipBytes(second), text + second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The first stream is asked for a point every 8 KiB of input.
        GunzipStream first;
        std::string out;
        GunzipStream::Sink collect = AppendTo(out);
        // Each point is stored with out.size() at the moment the callback fires, that is, the
        // output produced before the point.
        std::vector<std::pair<GunzipStream::ResumePoint, std::size_t>> points;  // with the output before it
        first.SetResumePointCallback(
            [&](const GunzipStream::ResumePoint& point) { points.emplace_back(point, out.size()); });
        for (std::size_t at = 0; at < c.input.size(); at += 1024) {
            // A request is made before every eighth 1 KiB piece. The point itself arrives later
            // through the callback.
            if (at % (8 * 1024) == 0)
                first.RequestResumePoint();
            ASSERT_TRUE(first.Feed(c.input.data() + at, std::min<std::size_t>(1024, c.input.size() - at), collect));
        }
        ASSERT_TRUE(first.End(collect));
        ASSERT_EQ(out, c.output);
        // At least three points are needed, so that resuming is tried at several places and not
        // just at the start.
        ASSERT_GE(points.size(), 3u);
        // Huffman blocks end inside a byte: the resumed inflater is primed with its unused bits.
        if (c.label == std::string("Huffman blocks")) {
            // A point with bits > 0 lies inside a byte, so this checks that the bit-priming path
            // is really exercised.
            EXPECT_TRUE(std::any_of(points.begin(), points.end(), [](const auto& p) { return p.first.bits > 0; }));
        }

        for (const auto& [point, before] : points) {
            SCOPED_TRACE("resumed after " + std::to_string(point.input) + " input bytes");
            // The window is the last kWindowSize bytes of output, or fewer near a member's start,
            // since memberOutput counts only the current member.
            const std::size_t window = std::min<std::size_t>(point.memberOutput, GunzipStream::kWindowSize);
            // before must cover the window, or the pointer below would start ahead of c.output.
            ASSERT_GE(before, window);
            GunzipStream resumed;
            std::string rest;
            GunzipStream::Sink keep = AppendTo(rest);
            // The priming bytes end exactly at `before`, the output already produced when the
            // point was taken.
            ASSERT_TRUE(resumed.ResumeAt(
                point, reinterpret_cast<const unsigned char*>(c.output.data()) + before - window, window));
            // Feeding resumes at point.input in 7-byte pieces, so the piece edges differ from
            // those of the first stream.
            for (std::size_t at = point.input; at < c.input.size(); at += 7)
                ASSERT_TRUE(resumed.Feed(c.input.data() + at, std::min<std::size_t>(7, c.input.size() - at), keep));
            EXPECT_TRUE(resumed.End(keep));
            EXPECT_EQ(rest, c.output.substr(before));
        }
    }

    // A resumed member is still checked against its trailer.
    GunzipStream stream;
    // The second part damages the trailer after a resume point, to show the check still covers
    // output made before the resume.
    GunzipStream::ResumePoint found;
    stream.SetResumePointCallback([&](const GunzipStream::ResumePoint& point) { found = point; });
    const std::string packed = GzipBytes(text);
    std::string out;
    GunzipStream::Sink collect = AppendTo(out);
    stream.RequestResumePoint();
    // Only half the member is fed, so the recorded point lies inside the member, not at its end.
    ASSERT_TRUE(stream.Feed(packed.data(), packed.size() / 2, collect));
    ASSERT_GT(found.input, 0u);
    // Byte size-8 is the first byte of the CRC, and size-1 is the last byte of the length field.
    for (std::size_t flip : {packed.size() - 8, packed.size() - 1}) {
        std::string damaged = packed;
        damaged[flip] = static_cast<char>(damaged[flip] ^ 0x01);
        GunzipStream resumed;
        const std::size_t window = std::min<std::size_t>(found.memberOutput, GunzipStream::kWindowSize);
        ASSERT_TRUE(resumed.ResumeAt(
            found, reinterpret_cast<const unsigned char*>(text.data()) + found.memberOutput - window, window));
        GunzipStream::Sink ignore = [](const unsigned char*, std::size_t) { return true; };
        // Damage may surface in Feed or only in End. Either way the pair must not both succeed.
        bool fed = resumed.Feed(damaged.data() + found.input, damaged.size() - found.input, ignore);
        EXPECT_FALSE(fed && resumed.End(ignore)) << "byte " << flip << " of the trailer";
    }
}

}  // namespace
