// What a peer does with the package bytes, timed beside the updater with the same unpacking work:
//
// bench-unpack CONFIG CDN_DIR ROOT [THREADS]
//     after fetching the package files whole: cut every file's range out of its package and gunzip
//     it below ROOT (two threads unless told).
// bench-unpack --ranges CONFIG ROOT LISTS
//     the ranges a streaming peer asks for, merged like the updater's (contiguous files of one
//     package up to 10 MiB): one line "packageDir first last N" per range (packageDir "-" when
//     empty), and for each the file LISTS/N naming its files in order ("length target" lines).
// bench-unpack --stream LIST
//     inflates the files of LIST from standard input as the bytes of their range arrive (a pipe
//     from curl), each written once whole; their folders exist already.
#include "base/FileUtilities.h"
#include "base/SafePath.h"
#include "platform/File.h"
#include "resources/ManifestFormat.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::int64_t kMergeLimit = 10 * 1024 * 1024;

std::string TargetOf(const ResoureConfigInfo& line, const std::string& root) {
    std::string target;
    ResolveResourcePath(IsLauncherCategory(line.category) ? root : root + "game/", line.name, target);
    return target;
}

// Inflates one gzip member of `packed` into `target`.
bool InflateInto(const unsigned char* packed, std::size_t size, const std::string& target, z_stream& stream) {
    platform::File out;
    if (target.empty() || !out.CreateForWrite(target))
        return false;
    inflateReset(&stream);
    stream.next_in = const_cast<unsigned char*>(packed);
    stream.avail_in = static_cast<uInt>(size);
    static thread_local std::vector<unsigned char> buffer(256 * 1024);
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        status = inflate(&stream, Z_NO_FLUSH);
        out.Write(buffer.data(), buffer.size() - stream.avail_out);
    }
    return out.Close() && status == Z_STREAM_END;
}

bool UnpackOne(const ResoureConfigInfo& line, const std::string& cdn, const std::string& root, z_stream& stream) {
    std::string target = TargetOf(line, root);
    std::string folder;
    if (ParentFolder(target, folder))
        CreateFolderChain(folder);
    std::string package = cdn + (line.packageDir.empty() ? "" : std::string(line.packageDir) + "/") + kPackageFileName;
    std::FILE* in = std::fopen(package.c_str(), "rb");
    if (!in)
        return false;
    std::vector<unsigned char> packed(static_cast<std::size_t>(line.length));
    bool ok = std::fseek(in, static_cast<long>(line.offset), SEEK_SET) == 0 &&
              std::fread(packed.data(), 1, packed.size(), in) == packed.size();
    std::fclose(in);
    return ok && InflateInto(packed.data(), packed.size(), target, stream);
}

int UnpackWhole(const ResoureConfigList& lines, const std::string& cdn, const std::string& root, int threads) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            z_stream stream{};
            inflateInit2(&stream, 15 + 16);
            for (std::size_t i = next++; i < lines.size(); i = next++) {
                if (!UnpackOne(lines[i], cdn, root, stream))
                    failed = true;
            }
            inflateEnd(&stream);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    return failed ? 1 : 0;
}

// Files in the order their ranges are asked for: by package, then by offset.
void SortByRange(ResoureConfigList& lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const ResoureConfigInfo& a, const ResoureConfigInfo& b) {
        return a.packageDir != b.packageDir ? a.packageDir < b.packageDir : a.offset < b.offset;
    });
}

int WriteRanges(const ResoureConfigList& lines, const std::string& root, const std::string& lists) {
    std::size_t first = 0;
    int range = 0;
    for (std::size_t i = 1; i <= lines.size(); ++i) {
        const ResoureConfigInfo& start = lines[first];
        bool extends = i < lines.size() && lines[i].packageDir == start.packageDir &&
                       lines[i - 1].offset + lines[i - 1].length == lines[i].offset &&
                       lines[i - 1].offset + lines[i - 1].length - start.offset < kMergeLimit;
        if (extends)
            continue;
        std::string list;
        for (std::size_t k = first; k < i; ++k)
            list += std::to_string(lines[k].length) + " " + TargetOf(lines[k], root) + "\n";
        if (!WriteRawFile(lists + "/" + std::to_string(range), list))
            return 1;
        const ResoureConfigInfo& last = lines[i - 1];
        std::string folder = start.packageDir.empty() ? "-" : std::string(start.packageDir);
        std::printf("%s %" PRId64 " %" PRId64 " %d\n", folder.c_str(), start.offset, last.offset + last.length - 1,
                    range++);
        first = i;
    }
    return 0;
}

int UnpackStream(const std::string& listPath) {
    std::string list;
    if (!ReadRawFile(listPath, list))
        return 1;
    z_stream stream{};
    inflateInit2(&stream, 15 + 16);
    std::vector<unsigned char> input(256 * 1024);
    std::size_t held = 0;  // bytes of `input` not yet used, from its start
    std::vector<unsigned char> member;
    bool ok = true;
    for (std::size_t at = 0; at < list.size() && ok;) {
        std::size_t space = list.find(' ', at), end = list.find('\n', at);
        if (space == std::string::npos || end == std::string::npos || space > end)
            return 1;
        auto need = static_cast<std::size_t>(std::strtoull(list.c_str() + at, nullptr, 10));
        std::string target = list.substr(space + 1, end - space - 1);
        at = end + 1;
        // A member that is already in the buffer is inflated from there; a larger one is gathered.
        while (held < need && held < input.size()) {
            ssize_t n = ::read(0, input.data() + held, input.size() - held);
            if (n <= 0)
                return 1;
            held += static_cast<std::size_t>(n);
        }
        const unsigned char* packed = input.data();
        if (need > input.size()) {
            member.assign(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(held));
            member.resize(need);
            for (std::size_t got = held; got < need;) {
                ssize_t n = ::read(0, member.data() + got, need - got);
                if (n <= 0)
                    return 1;
                got += static_cast<std::size_t>(n);
            }
            packed = member.data();
            held = 0;
        }
        ok = InflateInto(packed, need, target, stream);
        if (packed == input.data()) {
            std::copy(input.begin() + static_cast<std::ptrdiff_t>(need),
                      input.begin() + static_cast<std::ptrdiff_t>(held), input.begin());
            held -= need;
        }
    }
    inflateEnd(&stream);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--stream" && argc == 3)
        return UnpackStream(argv[2]);
    bool ranges = mode == "--ranges" && argc == 5;
    if (!ranges && (argc < 4 || mode.rfind("--", 0) == 0)) {
        std::fprintf(stderr,
                     "usage: bench-unpack CONFIG CDN_DIR ROOT [THREADS]\n"
                     "       bench-unpack --ranges CONFIG ROOT LISTS\n"
                     "       bench-unpack --stream LIST\n");
        return 2;
    }
    std::string bytes;
    RecordTexts texts;
    ResoureConfigList lines;
    if (!ReadRawFile(argv[ranges ? 2 : 1], bytes) || !ParseConfigBody(bytes, texts, lines))
        return 1;
    if (ranges) {
        SortByRange(lines);
        return WriteRanges(lines, std::string(argv[3]) + "/", argv[4]);
    }
    return UnpackWhole(lines, std::string(argv[2]) + "/", std::string(argv[3]) + "/",
                       argc > 4 ? std::atoi(argv[4]) : 2);
}
