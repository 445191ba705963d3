/*
 * Checks the text helpers with tables, one row per input and its expected result: UTF-8 detection,
 * splitting on delimiters, URL decoding, code-page conversion that replaces bad bytes, integer
 * formatting and parsing of byte sizes with unit suffixes. Each failing row prints its input.
 */
#include "base/TextConversions.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

// Only well-formed text holding at least one multi-byte sequence counts, so empty and pure ASCII
// input are false, and so is any cut or stray byte.
TEST(TextConversionsTest, IsUtf8Text) {
    const struct {
        std::string bytes;
        bool expected;
    } cases[] = {
        {"", false},
        {"plain ascii {\"a\":1}", false},
        {"\xE4\xB8\xAD\xE6\x96\x87 text", true},  // Chinese
        {"ok \xE4\xB8", false},                   // cut inside a multi-byte sequence
        {"\xE4\xB8\xAD\xE6\x96", false},          // cut at the end
        {"\x80 stray continuation", false},
        {"\xC3\xA9", true},
        {"\xC3(", false},            // continuation missing
        {"\xF0\x9F\x98\x80", true},  // 4-byte sequence
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUtf8Text(c.bytes), c.expected) << c.bytes;
    // A null pointer with a nonzero length gives false.
    EXPECT_FALSE(IsUtf8Text(nullptr, 3));
}

// Tokens are trimmed of spaces, and a run of delimiters counts as one. A field that is blank after
// trimming ends the split, so "a.dat= =1234" stops after "a.dat".
TEST(TextConversionsTest, SplitText) {
    const struct {
        std::string text;
        std::string delimiters;
        std::vector<std::string> expected;
    } cases[] = {
        {",a,,b,", ",", {"a", "b"}},
        {"x=1\r\n   \r\ny=2", "\r\n", {"x=1"}},  // a blank line ends the list
        {"  a.dat = 1234 ", "=", {"a.dat", "1234"}},
        {"a.dat==1234", "=", {"a.dat", "1234"}},
        {"a.dat= =1234", "=", {"a.dat"}},  // the blank field ends the line
        {"=abc", "=", {"abc"}},
        {"  prog   KEY=v   OTHER=w ", " ", {"prog", "KEY=v", "OTHER=w"}},
        {"", " ", {}},
        {"====", "=", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> out;
        ASSERT_TRUE(SplitText(c.text, c.delimiters, &out));
        EXPECT_EQ(out, c.expected) << c.text;
    }
    EXPECT_FALSE(SplitText("a", ",", nullptr));
}

// Tokens are appended, so a caller that wants a fresh list must clear the vector first.
TEST(TextConversionsTest, SplitTextAppendsToExistingTokens) {
    std::vector<std::string> out = {"first"};
    SplitText("b c", " ", &out);
    EXPECT_EQ(out, (std::vector<std::string>{"first", "b", "c"}));
}

// "+" becomes a space and "%" needs exactly two hex digits after it. Otherwise the "%" is copied
// as it is and decoding goes on from the next character, which is how "%%41" gives "%A".
TEST(TextConversionsTest, UrlDecode) {
    const std::pair<std::string, std::string> cases[] = {
        {"a+b%2Fc", "a b/c"},
        {"a%20b", "a b"},
        {"%41%6a", "Aj"},
        {"100%", "100%"},    // nothing follows
        {"5%2", "5%2"},      // one character follows
        {"%zz%4", "%zz%4"},  // not hexadecimal
        {"%%41", "%A"},      // the first "%" stays, the second starts an escape
        {"%00x", std::string("\0x", 2)},
        {"C:/QRVO/Tolm/entry.exe", "C:/QRVO/Tolm/entry.exe"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(UrlDecode(input), expected) << input;
}

TEST(TextConversionsTest, CodePageTurnsInvalidBytesIntoQuestionMarks) {
    EXPECT_EQ(platform::AnsiToText("\xE4\xB8\xAD"), "\xE4\xB8\xAD");
    EXPECT_EQ(platform::AnsiToText("a\xFF"
                                   "b"),
              "a?b");
    EXPECT_EQ(platform::AnsiToText("a\xE4\xB8"), "a??");
    EXPECT_EQ(platform::AnsiToText("ab\xFF\xFF"
                                   "cd\xE4\xB8\xAD\x80"
                                   "e"),
              "ab??cd\xE4\xB8\xAD?e");
    EXPECT_EQ(platform::TextToAnsi("\xED\xA0\x80"), "???");  // an encoded surrogate is not text
    EXPECT_EQ(platform::TextToAnsi("\xC0\xAF"), "??");       // overlong "/"
    std::string text;
    ASSERT_TRUE(Utf8ToText("ok\xFE", &text));
    EXPECT_EQ(text, "ok?");
    EXPECT_FALSE(Utf8ToText(nullptr, &text));
    std::string bytes;
    ASSERT_TRUE(TextToUtf8("\xE4\xB8\xAD", &bytes));
    EXPECT_EQ(bytes, "\xE4\xB8\xAD");
}

TEST(TextConversionsTest, IntToText) {
    EXPECT_EQ(IntToText(0), "0");
    // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int, so negating it would not give an int.
    EXPECT_EQ(IntToText(-2147483647 - 1), "-2147483648");
}

// K, M, G, T and P in either case scale by 2^10 through 2^50, and B means plain bytes. 8192P is
// 2^13·2^50 = 2^63, the largest value accepted; 8193P is rejected, and so are counts past 64 bits.
TEST(TextConversionsTest, ParseByteSizeReadsCurlsSizes) {
    const struct {
        const char* text;
        bool parsed;
        std::uint64_t bytes;
    } cases[] = {
        {"2048", true, 2048},
        {"0", true, 0},
        {"5M", true, 5u << 20},
        {"5m", true, 5u << 20},
        {"200K", true, 200u << 10},
        {"3g", true, 3ull << 30},
        {"1T", true, 1ull << 40},
        {"2P", true, 2ull << 50},
        {"512B", true, 512},
        {"8192P", true, 1ull << 63},  // the largest count
        {"8193P", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"M", false, 0},
        {"5MB", false, 0},
        {"5 M", false, 0},
        {"-5M", false, 0},
        {"1.5M", false, 0},
        {"5X", false, 0},
    };
    for (const auto& c : cases) {
        // The output starts at 7, so each failed parse can be shown to leave it untouched.
        std::uint64_t bytes = 7;
        EXPECT_EQ(ParseByteSize(c.text, bytes), c.parsed) << c.text;
        EXPECT_EQ(bytes, c.parsed ? c.bytes : 7u) << c.text;
    }
}

}  // namespace
