// The inflating of a downloaded range as it arrives. An input's first byte picks what the stream is
// fed: even, the rest as it is; odd, the rest as a recipe of pieces (gzip members of some bytes,
// raw bytes, members cut short, a flipped byte), so that whole members and what follows them are
// reached often although zlib itself is not instrumented. Its upper bits pick the size of the
// pieces the bytes are handed over in. Properties: an inflate that succeeds gives exactly what
// zlib's own gzip reader gives for the same bytes (which reads more leniently); the verdict and the
// output do not depend on the pieces' size, nor on whether the input is inflated whole; a stream
// that failed keeps failing until Reset.
#include "FuzzCheck.h"

#include "download/GunzipStream.h"

#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
    static const fs::path folder = [] {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path made = base / ("tolm-gunzip-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(made);
        std::atexit([] { fs::remove_all(Folder()); });
        return made;
    }();
    return folder;
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Gzip(const std::string& data, int level) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::string();
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Pieces of [operation byte][length byte][that many bytes].
std::string FromRecipe(const std::uint8_t* data, std::size_t size) {
    std::string out;
    std::size_t at = 0;
    while (at + 2 <= size) {
        unsigned operation = data[at];
        std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        std::string piece(reinterpret_cast<const char*>(data) + at + 2, length);
        at += 2 + length;
        switch (operation % 4) {
            case 0:
                out += Gzip(piece, static_cast<int>(operation / 4 % 10));
                break;
            case 1:
                out += piece;
                break;
            case 2: {
                std::string member = Gzip(piece, 6);
                out += member.substr(0, member.size() * (operation / 4 % 8) / 8);
                break;
            }
            default:
                if (!out.empty())
                    out[(operation / 4 + length) % out.size()] ^= static_cast<char>(length | 1);
                break;
        }
    }
    return out;
}

// zlib's reader: members one after another, anything else copied; false on a damaged stream.
bool ZlibReads(const fs::path& source, std::string& out) {
    gzFile in = gzopen(source.c_str(), "rb");
    if (!in)
        return false;
    char buffer[65536];
    int n = 0;
    while ((n = gzread(in, buffer, sizeof(buffer))) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    int error = Z_OK;
    gzerror(in, &error);
    bool ok = n == 0 && error == Z_OK;
    return gzclose(in) == Z_OK && ok;
}

GunzipStream::Sink CollectInto(std::string& out) {
    return [&out](const unsigned char* data, std::size_t size) {
        out.append(reinterpret_cast<const char*>(data), size);
        return true;
    };
}

// False as soon as a piece fails.
bool FeedInPieces(GunzipStream& stream, const std::string& bytes, std::size_t step, const GunzipStream::Sink& sink) {
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        if (!stream.Feed(bytes.data() + at, std::min(step, bytes.size() - at), sink))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string bytes = data[0] % 2 == 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1)
                                         : FromRecipe(data + 1, size - 1);
    const std::size_t step = 1 + data[0] / 2 % 64;

    GunzipStream stream;
    std::string pieces;
    const GunzipStream::Sink piecesSink = CollectInto(pieces);
    bool inflated = FeedInPieces(stream, bytes, step, piecesSink);
    if (!inflated) {
        const unsigned char more = 0;
        FUZZ_CHECK(!stream.Feed(&more, 1, piecesSink));
    }
    inflated = inflated && stream.End(piecesSink);

    stream.Reset();
    std::string whole;
    const GunzipStream::Sink wholeSink = CollectInto(whole);
    FUZZ_CHECK((stream.Feed(bytes.data(), bytes.size(), wholeSink) && stream.End(wholeSink)) == inflated);
    std::string atOnce;
    FUZZ_CHECK(stream.InflateWhole(bytes.data(), bytes.size(), CollectInto(atOnce)) == inflated);
    if (inflated) {
        FUZZ_CHECK(whole == pieces);
        FUZZ_CHECK(atOnce == pieces);
        const fs::path source = Folder() / "range.gz";
        Write(source, bytes);
        std::string expected;
        FUZZ_CHECK(ZlibReads(source, expected));
        FUZZ_CHECK(pieces == expected);
    }
    return 0;
}
