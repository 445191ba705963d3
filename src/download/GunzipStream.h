#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// Inflates gzip data handed over in pieces of any size, as they arrive: members back to back, each
// checked against its trailer; data that does not start with the gzip magic passes unchanged; and
// anything after a member other than another whole member is an error (the range it came from held
// more than its stream). The zlib state exists only while a member is being inflated. One thread.
//
// A stream can also be continued in another process: asked for a resume point, it stops at the
// next deflate block boundary inside a member and tells what a later ResumeAt needs besides the
// input from there and the last 32 KiB of output (zlib's raw inflate primed with the bits left of
// the last input byte, and given that output as its dictionary).
class GunzipStream {
public:
    struct Inflater;
    struct InflaterDeleter {
        void operator()(Inflater* inflater) const;
    };
    using InflaterPointer = std::unique_ptr<Inflater, InflaterDeleter>;

    // Receives the output in order; false stops the stream as failed.
    using Sink = std::function<bool(const unsigned char* data, std::size_t size)>;

    // A place inside a member the stream can be continued from.
    struct ResumePoint {
        std::uint64_t input = 0;         // input bytes taken before it (since Reset)
        int bits = 0;                    // bits of the last input byte not used yet (0 to 7)
        unsigned char lastByte = 0;      // that byte
        std::uint32_t crc = 0;           // CRC-32 of the member's output so far
        std::uint64_t memberOutput = 0;  // the member's output so far
    };
    using ResumePointCallback = std::function<void(const ResumePoint& point)>;
    // The longest window a resumed member needs: deflate looks back at most this far.
    static constexpr std::size_t kWindowSize = 32 * 1024;

    GunzipStream();
    ~GunzipStream();
    GunzipStream(const GunzipStream&) = delete;
    GunzipStream& operator=(const GunzipStream&) = delete;

    // Starts over: the next byte is the first of a new input.
    void Reset();
    // The next input bytes. False when the data is damaged or the sink refused; later calls then
    // fail too, until Reset.
    bool Feed(const void* data, std::size_t size, const Sink& sink);
    // The input has ended. True when it ended whole: after a complete member, or plain data
    // (including none at all).
    bool End(const Sink& sink);
    // The whole of an input at once, on a stream just made or Reset: the result and output of Feed
    // then End. A single member whose trailer gives at most kWholeOutputLimit bytes is inflated in
    // one call by a whole-buffer inflater, about three times faster than zlib's streaming one.
    bool InflateWhole(const void* data, std::size_t size, const Sink& sink);
    static constexpr std::size_t kWholeOutputLimit = 4 * 1024 * 1024;

    // Told of a resume point, on the thread that feeds, after the sink had every output byte
    // before it. Set before feeding.
    void SetResumePointCallback(ResumePointCallback callback) { pointCallback_ = std::move(callback); }
    // The stream stops at its next block boundary inside a member (not after a member's last
    // block) and tells the callback; plain data has none.
    void RequestResumePoint() { pointWanted_ = true; }
    // Continues inside a member as at `point`, after a Reset; `window` holds the member's last
    // min(kWindowSize, point.memberOutput) output bytes before it. The next input byte is the one
    // at point.input. False when zlib refuses the state (the stream has then failed).
    bool ResumeAt(const ResumePoint& point, const unsigned char* window, std::size_t windowSize);

private:
    enum class Stage { Start, Inflating, Trailer, AfterMember, Plain, Failed };

    // `at`: the input position of data[0].
    bool Inflate(const unsigned char* data, std::size_t size, std::uint64_t at, std::size_t& used, const Sink& sink);
    bool CheckTrailer(const unsigned char* data, std::size_t size, std::size_t& used);
    bool Fail();
    void ReleaseStream();

    Stage stage_ = Stage::Start;
    unsigned char head_[8] = {};  // the first bytes of an input or of what follows a member; a trailer
    std::size_t headSize_ = 0;
    InflaterPointer inflater_;  // ready for inflate while set
    // A resumed member is inflated raw: its trailer is checked here, against the CRC and length
    // counted here.
    bool raw_ = false;
    std::uint32_t crc_ = 0;
    std::uint64_t memberOutput_ = 0;
    std::uint64_t position_ = 0;  // input bytes taken
    unsigned char lastByte_ = 0;  // the last of them
    bool pointWanted_ = false;
    ResumePointCallback pointCallback_;
};
