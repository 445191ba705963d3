/*
 * Implements MD5 over a context of four chaining words, a 64-bit bit count and a 64-byte block
 * buffer. Md5Update gathers bytes in the buffer and passes whole 64-byte blocks to Transform,
 * which runs four rounds of sixteen unrolled steps. Md5Final appends the padding and the length
 * through Md5Update, writes the digest and zeroes the context. SaveMd5State and RestoreMd5State
 * carry a context between processes as hexadecimal text, and the text and file helpers build on
 * these to report upper-case hex.
 */
#include "base/Md5.h"

#include "platform/CodePage.h"
#include "platform/File.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Valid only for n from 1 to 31, since shifting a 32-bit value by 32 is undefined; every step here
// uses shifts from 4 to 23.
std::uint32_t RotateLeft(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// The four rounds' functions in the forms with the fewest operations after the newest word x (the
// chain runs through it): G's two halves have no bit in common, so they can be added separately.
std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return z ^ (x & (y ^ z));
}
std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & z) + (y & ~z);
}
std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return y ^ (x | ~z);
}

// Combines a with the round function of the other three words, the message word x and the constant
// t, rotates the sum by s, and adds b. The callers rotate which variable plays a, so no words are
// moved between steps.
template <std::uint32_t (*Round)(std::uint32_t, std::uint32_t, std::uint32_t)>
void Step(std::uint32_t& a,
          std::uint32_t b,
          std::uint32_t c,
          std::uint32_t d,
          std::uint32_t x,
          std::uint32_t t,
          int s) {
    a = b + RotateLeft(a + Round(b, c, d) + x + t, s);
}

// Message words are read as little-endian whatever the host byte order, assembled one byte at a
// time.
std::uint32_t LoadLittleEndian(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Every step written out with its constants: a loop that picks the round function, word and
// shift per step runs at about half the speed, and hashing installed files is bound by this.
void Transform(std::uint32_t state[4], const std::uint8_t* blocks, std::size_t count) {
    // The state is worked on in locals and written back once, after all `count` blocks.
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; count > 0; --count, blocks += 64) {
        std::uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = LoadLittleEndian(blocks + i * 4);
        // Saved so they can be added back after the four rounds: each block's output is its input
        // plus the result of the rounds.
        const std::uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

        Step<F>(a, b, c, d, x[0], 0xd76aa478, 7);
        Step<F>(d, a, b, c, x[1], 0xe8c7b756, 12);
        Step<F>(c, d, a, b, x[2], 0x242070db, 17);
        Step<F>(b, c, d, a, x[3], 0xc1bdceee, 22);
        Step<F>(a, b, c, d, x[4], 0xf57c0faf, 7);
        Step<F>(d, a, b, c, x[5], 0x4787c62a, 12);
        Step<F>(c, d, a, b, x[6], 0xa8304613, 17);
        Step<F>(b, c, d, a, x[7], 0xfd469501, 22);
        Step<F>(a, b, c, d, x[8], 0x698098d8, 7);
        Step<F>(d, a, b, c, x[9], 0x8b44f7af, 12);
        Step<F>(c, d, a, b, x[10], 0xffff5bb1, 17);
        Step<F>(b, c, d, a, x[11], 0x895cd7be, 22);
        Step<F>(a, b, c, d, x[12], 0x6b901122, 7);
        Step<F>(d, a, b, c, x[13], 0xfd987193, 12);
        Step<F>(c, d, a, b, x[14], 0xa679438e, 17);
        Step<F>(b, c, d, a, x[15], 0x49b40821, 22);

        Step<G>(a, b, c, d, x[1], 0xf61e2562, 5);
        Step<G>(d, a, b, c, x[6], 0xc040b340, 9);
        Step<G>(c, d, a, b, x[11], 0x265e5a51, 14);
        Step<G>(b, c, d, a, x[0], 0xe9b6c7aa, 20);
        Step<G>(a, b, c, d, x[5], 0xd62f105d, 5);
        Step<G>(d, a, b, c, x[10], 0x02441453, 9);
        Step<G>(c, d, a, b, x[15], 0xd8a1e681, 14);
        Step<G>(b, c, d, a, x[4], 0xe7d3fbc8, 20);
        Step<G>(a, b, c, d, x[9], 0x21e1cde6, 5);
        Step<G>(d, a, b, c, x[14], 0xc33707d6, 9);
        Step<G>(c, d, a, b, x[3], 0xf4d50d87, 14);
        Step<G>(b, c, d, a, x[8], 0x455a14ed, 20);
        Step<G>(a, b, c, d, x[13], 0xa9e3e905, 5);
        Step<G>(d, a, b, c, x[2], 0xfcefa3f8, 9);
        Step<G>(c, d, a, b, x[7], 0x676f02d9, 14);
        Step<G>(b, c, d, a, x[12], 0x8d2a4c8a, 20);

        Step<H>(a, b, c, d, x[5], 0xfffa3942, 4);
        Step<H>(d, a, b, c, x[8], 0x8771f681, 11);
        Step<H>(c, d, a, b, x[11], 0x6d9d6122, 16);
        Step<H>(b, c, d, a, x[14], 0xfde5380c, 23);
        Step<H>(a, b, c, d, x[1], 0xa4beea44, 4);
        Step<H>(d, a, b, c, x[4], 0x4bdecfa9, 11);
        Step<H>(c, d, a, b, x[7], 0xf6bb4b60, 16);
        Step<H>(b, c, d, a, x[10], 0xbebfbc70, 23);
        Step<H>(a, b, c, d, x[13], 0x289b7ec6, 4);
        Step<H>(d, a, b, c, x[0], 0xeaa127fa, 11);
        Step<H>(c, d, a, b, x[3], 0xd4ef3085, 16);
        Step<H>(b, c, d, a, x[6], 0x04881d05, 23);
        Step<H>(a, b, c, d, x[9], 0xd9d4d039, 4);
        Step<H>(d, a, b, c, x[12], 0xe6db99e5, 11);
        Step<H>(c, d, a, b, x[15], 0x1fa27cf8, 16);
        Step<H>(b, c, d, a, x[2], 0xc4ac5665, 23);

        Step<I>(a, b, c, d, x[0], 0xf4292244, 6);
        Step<I>(d, a, b, c, x[7], 0x432aff97, 10);
        Step<I>(c, d, a, b, x[14], 0xab9423a7, 15);
        Step<I>(b, c, d, a, x[5], 0xfc93a039, 21);
        Step<I>(a, b, c, d, x[12], 0x655b59c3, 6);
        Step<I>(d, a, b, c, x[3], 0x8f0ccc92, 10);
        Step<I>(c, d, a, b, x[10], 0xffeff47d, 15);
        Step<I>(b, c, d, a, x[1], 0x85845dd1, 21);
        Step<I>(a, b, c, d, x[8], 0x6fa87e4f, 6);
        Step<I>(d, a, b, c, x[15], 0xfe2ce6e0, 10);
        Step<I>(c, d, a, b, x[6], 0xa3014314, 15);
        Step<I>(b, c, d, a, x[13], 0x4e0811a1, 21);
        Step<I>(a, b, c, d, x[4], 0xf7537e82, 6);
        Step<I>(d, a, b, c, x[11], 0xbd3af235, 10);
        Step<I>(c, d, a, b, x[2], 0x2ad7d2bb, 15);
        Step<I>(b, c, d, a, x[9], 0xeb86d391, 21);

        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

}  // namespace

void Md5Update(Md5Context& context, const void* data, std::size_t size) {
    const auto* input = static_cast<const std::uint8_t*>(data);
    // The number of bytes already buffered, which is the byte count modulo 64, read before the
    // count is advanced.
    std::size_t index = (context.count[0] >> 3) & 0x3F;
    std::uint64_t bits = static_cast<std::uint64_t>(size) << 3;
    // The 64-bit bit count is kept as two words: when the low word wraps, one is carried into the
    // high word, and the size's own high bits are added after that.
    std::uint32_t low = context.count[0] + static_cast<std::uint32_t>(bits);
    if (low < context.count[0])
        ++context.count[1];
    context.count[0] = low;
    context.count[1] += static_cast<std::uint32_t>(bits >> 32);

    // Example: with 52 bytes buffered and 100 new ones, room is 12. Those 12 fill the buffer for
    // one block, (100 - 12) / 64 = 1 block is hashed straight from the input, and the last 24
    // bytes are buffered at index 0.
    std::size_t room = 64 - index;
    std::size_t i = 0;
    if (size >= room) {
        std::memcpy(context.buffer + index, input, room);
        Transform(context.state, context.buffer, 1);
        std::size_t blocks = (size - room) / 64;
        Transform(context.state, input + room, blocks);
        i = room + blocks * 64;
        index = 0;
    }
    // When fewer bytes than room arrive, they are all appended to the buffer and no block is
    // hashed.
    std::memcpy(context.buffer + index, input + i, size - i);
}

void Md5Final(Md5Context& context, std::uint8_t digest[16]) {
    // The length is captured before padding, because the Md5Update calls for the padding advance
    // the count.
    std::uint8_t length[8];
    for (int i = 0; i < 4; ++i) {
        // The low word's bytes come first and each word is little-endian, so the eight bytes are
        // the 64-bit bit count in little-endian order.
        length[i] = static_cast<std::uint8_t>(context.count[0] >> (8 * i));
        length[i + 4] = static_cast<std::uint8_t>(context.count[1] >> (8 * i));
    }
    // One 0x80 byte followed by zeros; only the first padLength bytes are used.
    static const std::uint8_t padding[64] = {0x80};
    std::size_t index = (context.count[0] >> 3) & 0x3F;
    // Padding brings the buffered bytes to 56 modulo 64, leaving room for the 8 length bytes.
    // Index 52 pads 4 bytes, index 60 pads 60 so the length lands in a second block, and index 56
    // pads 64.
    std::size_t padLength = index < 56 ? 56 - index : 120 - index;
    Md5Update(context, padding, padLength);
    Md5Update(context, length, 8);
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k)
            digest[i * 4 + k] = static_cast<std::uint8_t>(context.state[i] >> (8 * k));
    }
    // The context is cleared to zero, not to the initial values, so hashing again needs a new
    // context.
    std::memset(context.state, 0, sizeof(context.state));
    std::memset(context.count, 0, sizeof(context.count));
    std::memset(context.buffer, 0, sizeof(context.buffer));
}

std::string SaveMd5State(const Md5Context& context) {
    char words[64];
    // Six words of eight upper-case hex digits each, 48 characters in all: the four chaining
    // values, then the low and high words of the bit count.
    std::snprintf(words, sizeof(words), "%08" PRIX32 "%08" PRIX32 "%08" PRIX32 "%08" PRIX32 "%08" PRIX32 "%08" PRIX32,
                  context.state[0], context.state[1], context.state[2], context.state[3], context.count[0],
                  context.count[1]);
    // Only the bytes waiting for a whole block: the rest of the buffer is left over from earlier
    // blocks and differs with how the input was split.
    const std::size_t waiting = (context.count[0] >> 3) & 0x3F;
    // Example: after 70 bytes the count is 560 bits and 6 bytes are waiting, so the text is 48 +
    // 12 = 60 characters long.
    return words + ToHexUpper(std::string(reinterpret_cast<const char*>(context.buffer), waiting));
}

bool RestoreMd5State(const std::string& text, Md5Context& context) {
    // Each field must be exactly eight upper-case hex digits; lower case is refused because
    // SaveMd5State never writes it.
    auto word = [&text](std::size_t at, std::uint32_t& value) {
        std::string digits = text.substr(at, 8);
        if (digits.size() != 8 || digits.find_first_not_of("0123456789ABCDEF") != std::string::npos)
            return false;
        value = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
        return true;
    };
    // The text is parsed into a fresh context, which is copied out only when every check passes,
    // so `context` is left untouched on failure.
    Md5Context restored;
    for (int i = 0; i < 4; ++i) {
        if (!word(static_cast<std::size_t>(i) * 8, restored.state[i]))
            return false;
    }
    if (!word(32, restored.count[0]) || !word(40, restored.count[1]))
        return false;
    const std::size_t waiting = (restored.count[0] >> 3) & 0x3F;
    // The length must match the number of waiting bytes the count implies, so truncated or
    // extended text is refused.
    if (text.size() != 48 + waiting * 2)
        return false;
    for (std::size_t i = 0; i < waiting; ++i) {
        std::uint32_t pair = 0;
        std::string digits = text.substr(48 + i * 2, 2);
        if (digits.find_first_not_of("0123456789ABCDEF") != std::string::npos)
            return false;
        pair = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
        restored.buffer[i] = static_cast<std::uint8_t>(pair);
    }
    context = restored;
    return true;
}

std::string ToHexUpper(std::string_view bytes) {
    // Each byte is split into its high and low nibble; iterating as unsigned char keeps bytes
    // above 127 inside the table.
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0x0F]);
    }
    return out;
}

namespace {

std::string FinalHex(Md5Context& context) {
    std::uint8_t digest[16];
    Md5Final(context, digest);
    return ToHexUpper(std::string(reinterpret_cast<const char*>(digest), sizeof(digest)));
}

}  // namespace

std::string Md5HexOfText(const std::string& text) {
    // The text is converted to the system code page first, so the digest is taken over those
    // bytes.
    std::string bytes = platform::TextToAnsi(text);
    Md5Context context;
    Md5Update(context, bytes.data(), bytes.size());
    return FinalHex(context);
}

bool IsMd5Tag(std::string_view tag) {
    if (tag.size() != 32)
        return false;
    // isxdigit receives unsigned char values, as it requires, and bytes outside ASCII are refused.
    for (unsigned char c : tag) {
        if (!std::isxdigit(c))
            return false;
    }
    return true;
}

bool Md5HexOfFile(const std::string& path,
                  std::vector<char>& buffer,
                  std::string& hex,
                  std::atomic<std::int64_t>* hashed,
                  const std::atomic<bool>* stop) {
    platform::File file;
    if (!file.OpenForRead(path))
        return false;
    Md5Context context;
    for (;;) {
        // The stop flag is checked before each read, so a stop request ends the hash within one
        // buffer's worth of data.
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        std::int64_t n = file.Read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        Md5Update(context, buffer.data(), static_cast<std::size_t>(n));
        if (hashed)
            hashed->fetch_add(n, std::memory_order_relaxed);
        // A regular file reads short only at its end: no read for the zero (a small file costs
        // one read instead of two, which counts over tens of thousands of files).
        if (static_cast<std::size_t>(n) < buffer.size())
            break;
    }
    // An empty file makes no Md5Update call and yields the MD5 of no bytes.
    hex = FinalHex(context);
    return true;
}
