/*
 * Names, writes and reads the resume checkpoint of a staged file. KeyOf turns a file name into the
 * 32 uppercase hexadecimal digits of its MD5 digest, which name the part and checkpoint files.
 * Serialize writes the format line and then key=value lines in a fixed order, ending with an empty
 * "end=". Parse reads the same lines back in that order through LineReader, range-checks each
 * number, and checks that the MD5 state's byte count equals output before replacing anything.
 */
#include "download/FileCheckpoint.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char kFormatLine[] = "tolm-checkpoint 1";
const char* const kSuffixes[] = {".part", ".ckpt", ".ckpt.new"};
// Two hexadecimal digits for each of the digest's 16 bytes.
constexpr std::size_t kKeyLength = 32;

bool IsHexDigits(const std::string& text) {
    // Only uppercase digits pass, so a name with lowercase digits is never taken as one of these
    // files.
    return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// "key=value" lines in a fixed order; the value runs to the end of its line.
class LineReader {
public:
    explicit LineReader(const std::string& text) : text_(text) {}
    // A line counts only when it ends with '\n', so text cut inside its last line fails. The line
    // is consumed even when its key does not match.
    bool Next(const char* key, std::string& value) {
        std::size_t end = text_.find('\n', at_);
        if (end == std::string::npos)
            return false;
        std::string line = text_.substr(at_, end - at_);
        at_ = end + 1;
        std::string prefix = std::string(key) + "=";
        if (line.compare(0, prefix.size(), prefix) != 0)
            return false;
        value = line.substr(prefix.size());
        return true;
    }
    bool Number(const char* key, std::uint64_t& number) {
        std::string value;
        // At most 20 digits, the length of the largest 64-bit value; signs and spaces are refused.
        if (!Next(key, value) || value.empty() || value.size() > 20 ||
            value.find_first_not_of("0123456789") != std::string::npos)
            return false;
        number = std::strtoull(value.c_str(), nullptr, 10);
        return true;
    }
    bool AtEnd() const { return at_ == text_.size(); }

private:
    const std::string& text_;
    std::size_t at_ = 0;
};

}  // namespace

std::string FileCheckpoint::TaskLine(const DownloadTaskInfo& task) {
    return task.name + "\t" + task.md5 + "\t" + task.packageDir + "\t" + std::to_string(task.offset) + "\t" +
           std::to_string(task.length);
}

std::string FileCheckpoint::KeyOf(const std::string& name) {
    Md5Context context;
    Md5Update(context, name.data(), name.size());
    std::uint8_t digest[16];
    Md5Final(context, digest);
    return ToHexUpper(std::string(reinterpret_cast<const char*>(digest), sizeof(digest)));
}

std::string FileCheckpoint::PartPath(const std::string& folder, const std::string& name) {
    return folder + KeyOf(name) + kSuffixes[0];
}

std::string FileCheckpoint::CheckpointPath(const std::string& folder, const std::string& name) {
    return folder + KeyOf(name) + kSuffixes[1];
}

bool FileCheckpoint::IsOwnFileName(const std::string& fileName, std::string& key) {
    // A name shorter than 32 characters yields a shorter key and fails, as "ABC.part" does.
    key = fileName.substr(0, kKeyLength);
    if (key.size() != kKeyLength || !IsHexDigits(key))
        return false;
    // The rest must be one suffix exactly: key+".ckpt.new" matches, key+".ckpt.old" does not.
    const std::string suffix = fileName.substr(kKeyLength);
    for (const char* own : kSuffixes) {
        if (suffix == own)
            return true;
    }
    return false;
}

std::string FileCheckpoint::Serialize() const {
    char numbers[256];
    std::snprintf(numbers, sizeof(numbers),
                  "output=%" PRIu64 "\ninput=%" PRIu64 "\nbits=%d\nbyte=%u\ncrc=%" PRIu32 "\nmember=%" PRIu64 "\n",
                  output, point.input, point.bits, static_cast<unsigned>(point.lastByte), point.crc,
                  point.memberOutput);
    return std::string(kFormatLine) + "\ntask=" + task + "\n" + numbers + "md5=" + SaveMd5State(md5) + "\nend=\n";
}

bool FileCheckpoint::Parse(const std::string& text, FileCheckpoint& checkpoint) {
    // sizeof counts the terminating NUL, so the character at that index must be the newline after
    // the format line, and the body starts right after it.
    if (text.compare(0, sizeof(kFormatLine) - 1, kFormatLine) != 0 || text.size() < sizeof(kFormatLine) ||
        text[sizeof(kFormatLine) - 1] != '\n')
        return false;
    const std::string body = text.substr(sizeof(kFormatLine));
    LineReader reader(body);
    FileCheckpoint read;
    // Read as 64-bit values and range-checked before narrowing, so that 256 is refused as a byte
    // rather than wrapping to 0.
    std::uint64_t bits = 0, byte = 0, crc = 0;
    std::string md5, end;
    if (!reader.Next("task", read.task) || !reader.Number("output", read.output) ||
        !reader.Number("input", read.point.input) || !reader.Number("bits", bits) || bits > 7 ||
        !reader.Number("byte", byte) || byte > 255 || !reader.Number("crc", crc) || crc > 0xFFFFFFFFu ||
        !reader.Number("member", read.point.memberOutput) || !reader.Next("md5", md5) ||
        !RestoreMd5State(md5, read.md5) || !reader.Next("end", end) || !end.empty() || !reader.AtEnd())
        return false;
    read.point.bits = static_cast<int>(bits);
    read.point.lastByte = static_cast<unsigned char>(byte);
    read.point.crc = static_cast<std::uint32_t>(crc);
    // The output counted by the digest is the output the part holds.
    std::uint64_t hashed = (static_cast<std::uint64_t>(read.md5.count[1]) << 32 | read.md5.count[0]) / 8;
    if (hashed != read.output || read.point.memberOutput > read.output)
        return false;
    // On every failure above, checkpoint is left as it was.
    checkpoint = std::move(read);
    return true;
}
