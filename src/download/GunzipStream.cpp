#include "download/GunzipStream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kOutputStep = 64 * 1024;
constexpr std::size_t kTrailerSize = 8;
constexpr std::size_t kHeaderSize = 10;

}  // namespace

// A zlib state with the buffer its output goes through, held while a member is inflated; and,
// made when first needed, a whole-buffer inflater.
struct GunzipStream::Inflater {
    z_stream_s stream{};
    unsigned char output[kOutputStep];
    libdeflate_decompressor* whole = nullptr;
};

void GunzipStream::InflaterDeleter::operator()(Inflater* inflater) const {
    inflateEnd(&inflater->stream);
    if (inflater->whole)
        libdeflate_free_decompressor(inflater->whole);
    delete inflater;
}

namespace {

// Inflaters that finished a member, kept for the next: setting one up costs the state, its 32 KiB
// window and the output buffer, which would otherwise come and go with every small file. Members
// are inflated one after another on each worker, so a few are enough. One pool for the process,
// not one per thread: mingw-w64 frees a thread's thread_local storage before it runs the
// destructors of the objects in it, so a thread_local owner frees what is already freed.
class IdleInflaters {
public:
    GunzipStream::InflaterPointer Take() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            while (!idle_.empty()) {
                GunzipStream::InflaterPointer inflater = std::move(idle_.back());
                idle_.pop_back();
                if (inflateReset(&inflater->stream) == Z_OK)
                    return inflater;
            }
        }
        GunzipStream::InflaterPointer inflater(new GunzipStream::Inflater);
        if (inflateInit2(&inflater->stream, 16 + MAX_WBITS) != Z_OK) {
            delete inflater.release();  // no state to end
            return nullptr;
        }
        return inflater;
    }

    void GiveBack(GunzipStream::InflaterPointer inflater) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (idle_.size() < kKept)
            idle_.push_back(std::move(inflater));
    }

private:
    static constexpr std::size_t kKept = 8;
    std::mutex mutex_;
    std::vector<GunzipStream::InflaterPointer> idle_;
};

IdleInflaters idleInflaters;

std::uint32_t LittleEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

GunzipStream::GunzipStream() = default;

GunzipStream::~GunzipStream() {
    ReleaseStream();
}

void GunzipStream::ReleaseStream() {
    if (inflater_) {
        // A resumed member's raw state cannot read a gzip header: it is not kept for another member.
        if (raw_)
            inflater_.reset();
        else
            idleInflaters.GiveBack(std::move(inflater_));
    }
    raw_ = false;
}

void GunzipStream::Reset() {
    ReleaseStream();
    stage_ = Stage::Start;
    headSize_ = 0;
    crc_ = 0;
    memberOutput_ = 0;
    position_ = 0;
    lastByte_ = 0;
    pointWanted_ = false;
}

bool GunzipStream::Fail() {
    ReleaseStream();
    stage_ = Stage::Failed;
    return false;
}

bool GunzipStream::Feed(const void* data, std::size_t size, const Sink& sink) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        switch (stage_) {
            case Stage::Start:
            case Stage::AfterMember: {
                while (headSize_ < 2 && size > 0) {
                    head_[headSize_++] = *bytes++;
                    --size;
                    ++position_;
                }
                if (headSize_ < 2)
                    return true;
                headSize_ = 0;
                if (head_[0] == 0x1F && head_[1] == 0x8B) {
                    if (raw_)
                        ReleaseStream();
                    if (!inflater_)
                        inflater_ = idleInflaters.Take();
                    else if (inflateReset(&inflater_->stream) != Z_OK)
                        return Fail();
                    if (!inflater_)
                        return Fail();
                    memberOutput_ = 0;
                    stage_ = Stage::Inflating;
                    std::size_t used = 0;
                    if (!Inflate(head_, 2, position_ - 2, used, sink))
                        return Fail();
                } else if (stage_ == Stage::Start) {
                    stage_ = Stage::Plain;
                    if (!sink(head_, 2))
                        return Fail();
                } else {
                    return Fail();
                }
                break;
            }
            case Stage::Inflating: {
                std::size_t used = 0;
                if (!Inflate(bytes, size, position_, used, sink))
                    return Fail();
                bytes += used;
                size -= used;
                position_ += used;
                break;
            }
            case Stage::Trailer: {
                std::size_t used = 0;
                if (!CheckTrailer(bytes, size, used))
                    return Fail();
                bytes += used;
                size -= used;
                position_ += used;
                break;
            }
            case Stage::Plain:
                if (!sink(bytes, size))
                    return Fail();
                position_ += size;
                size = 0;
                break;
            case Stage::Failed:
                return false;
        }
    }
    return stage_ != Stage::Failed;
}

bool GunzipStream::Inflate(const unsigned char* data,
                           std::size_t size,
                           std::uint64_t at,
                           std::size_t& used,
                           const Sink& sink) {
    z_stream_s& stream = inflater_->stream;
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = static_cast<uInt>(size);
    unsigned char* output = inflater_->output;
    for (;;) {
        stream.next_out = output;
        stream.avail_out = static_cast<uInt>(kOutputStep);
        // A resume point is wanted: stop at the next block boundary.
        int status = inflate(&stream, pointWanted_ ? Z_BLOCK : Z_NO_FLUSH);
        std::size_t produced = kOutputStep - stream.avail_out;
        if (produced > 0) {
            memberOutput_ += produced;
            if (raw_)
                crc_ = static_cast<std::uint32_t>(crc32(crc_, output, static_cast<uInt>(produced)));
            if (!sink(output, produced))
                return false;
        }
        const std::size_t consumed = size - stream.avail_in;
        if (status == Z_STREAM_END) {
            used = consumed;
            if (used > 0)
                lastByte_ = data[used - 1];
            // zlib checked a gzip member's trailer; a resumed member's is checked here.
            stage_ = raw_ ? Stage::Trailer : Stage::AfterMember;
            return true;
        }
        if (status != Z_OK && status != Z_BUF_ERROR)
            return false;  // damaged data, a wrong checksum or length, no memory
        // At a block boundary (128), not the one after the member's last block (64).
        if (pointWanted_ && (stream.data_type & 128) != 0 && (stream.data_type & 64) == 0) {
            pointWanted_ = false;
            ResumePoint point;
            point.input = at + consumed;
            point.bits = stream.data_type & 7;
            point.lastByte = consumed > 0 ? data[consumed - 1] : lastByte_;
            point.crc = raw_ ? crc_ : static_cast<std::uint32_t>(stream.adler);
            point.memberOutput = memberOutput_;
            if (pointCallback_)
                pointCallback_(point);
            continue;
        }
        // All input taken and no output left waiting: the member goes on in the next piece.
        if (stream.avail_in == 0 && stream.avail_out != 0) {
            used = size;
            if (used > 0)
                lastByte_ = data[used - 1];
            return true;
        }
    }
}

bool GunzipStream::CheckTrailer(const unsigned char* data, std::size_t size, std::size_t& used) {
    used = 0;
    while (headSize_ < kTrailerSize && used < size)
        head_[headSize_++] = data[used++];
    if (headSize_ < kTrailerSize)
        return true;
    headSize_ = 0;
    // CRC-32 and length (modulo 2^32) of the member's output, least significant byte first.
    if (LittleEndian32(head_) != crc_ || LittleEndian32(head_ + 4) != static_cast<std::uint32_t>(memberOutput_))
        return false;
    stage_ = Stage::AfterMember;
    return true;
}

bool GunzipStream::ResumeAt(const ResumePoint& point, const unsigned char* window, std::size_t windowSize) {
    Reset();
    inflater_.reset(new Inflater);
    if (inflateInit2(&inflater_->stream, -MAX_WBITS) != Z_OK) {
        delete inflater_.release();  // no state to end
        return Fail();
    }
    raw_ = true;
    // The bits of the last byte the member had begun to use are the next ones it reads.
    if (point.bits > 0 && inflatePrime(&inflater_->stream, point.bits, point.lastByte >> (8 - point.bits)) != Z_OK)
        return Fail();
    if (windowSize > 0 && inflateSetDictionary(&inflater_->stream, window, static_cast<uInt>(windowSize)) != Z_OK)
        return Fail();
    crc_ = point.crc;
    memberOutput_ = point.memberOutput;
    position_ = point.input;
    lastByte_ = point.lastByte;
    stage_ = Stage::Inflating;
    return true;
}

bool GunzipStream::InflateWhole(const void* data, std::size_t size, const Sink& sink) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The member's output length (modulo 2^32) is the trailer's last word: it sizes the output. A
    // header with its own CRC streams: the whole-buffer inflater skips that CRC where zlib checks it.
    constexpr unsigned char kHeaderCrc = 0x02;
    const std::size_t length =
        size >= kHeaderSize + kTrailerSize && bytes[0] == 0x1F && bytes[1] == 0x8B && (bytes[3] & kHeaderCrc) == 0
            ? LittleEndian32(bytes + size - 4)
            : kWholeOutputLimit + 1;
    if (stage_ == Stage::Start && headSize_ == 0 && length <= kWholeOutputLimit) {
        InflaterPointer inflater = idleInflaters.Take();
        if (inflater && !inflater->whole)
            inflater->whole = libdeflate_alloc_decompressor();
        if (inflater && inflater->whole) {
            std::unique_ptr<unsigned char[]> larger;
            unsigned char* output = inflater->output;
            if (length > kOutputStep) {
                larger.reset(new unsigned char[length]);
                output = larger.get();
            }
            std::size_t used = 0;
            std::size_t produced = 0;
            // It checks the trailer. Anything else, a second member or bytes after this one
            // included, goes the streaming way below, which judges it as Feed does.
            if (libdeflate_gzip_decompress_ex(inflater->whole, bytes, size, output, length, &used, &produced) ==
                    LIBDEFLATE_SUCCESS &&
                used == size) {
                const bool taken = produced == 0 || sink(output, produced);
                idleInflaters.GiveBack(std::move(inflater));
                return taken;
            }
            idleInflaters.GiveBack(std::move(inflater));
        }
    }
    const bool fed = Feed(data, size, sink);
    return End(sink) && fed;
}

bool GunzipStream::End(const Sink& sink) {
    bool whole = false;
    switch (stage_) {
        case Stage::Start:
            // One byte cannot be the gzip magic: it is the whole of a plain input.
            whole = headSize_ == 0 || sink(head_, headSize_);
            break;
        case Stage::AfterMember:
            whole = headSize_ == 0;  // a stray byte after a member is not another member
            break;
        case Stage::Plain:
            whole = true;
            break;
        case Stage::Inflating:  // the input ended inside a member
        case Stage::Trailer:
        case Stage::Failed:
            whole = false;
            break;
    }
    Reset();
    return whole;
}
