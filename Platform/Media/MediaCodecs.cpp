/*
 * Decodes movies from a path or from memory into BGRA frames, turns YUYV and MJPEG camera buffers
 * into BGRA, and encodes BGRA frames into a movie, all through FFmpeg functions bound at run time
 * into one table. Each public entry point calls Libraries first, because the table's pointers are
 * null until that succeeds. A movie decoder is opened, then started, then asked for frames until
 * it answers 0 or -1. Reading and writing a movie each keep their state in one object whose
 * destructor releases whatever was set up, so early returns need no cleanup. The camera paths keep
 * theirs per thread and reuse it without locking.
 */
#include "Platform/Media/MediaCodecs.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Platform/Library/PlatformLibrary.h"

namespace
{
// The four libraries (and the codec libraries under them) are opened with the first movie or
// camera buffer: runs that play none never load them.
#define PALVO_AVUTIL_FUNCTIONS(X) X(av_frame_alloc) X(av_frame_free) X(av_frame_get_buffer) X(av_frame_make_writable) X(av_strerror) X(av_malloc) X(av_free) \
    X(av_log_set_level) X(av_opt_set) X(av_image_check_size) X(av_max_alloc)
#define PALVO_AVCODEC_FUNCTIONS(X) X(avcodec_find_decoder) X(avcodec_find_encoder_by_name) X(avcodec_alloc_context3) X(avcodec_free_context) \
    X(avcodec_parameters_to_context) X(avcodec_parameters_from_context) X(avcodec_open2) X(avcodec_send_packet) X(avcodec_receive_frame)   \
    X(avcodec_send_frame) X(avcodec_receive_packet) X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(av_packet_rescale_ts)
#define PALVO_AVFORMAT_FUNCTIONS(X) X(avformat_open_input) X(avformat_find_stream_info) X(avformat_close_input) X(av_read_frame)    \
    X(av_find_best_stream) X(avformat_alloc_context) X(avio_alloc_context) X(avio_context_free) X(avformat_alloc_output_context2) \
    X(avformat_new_stream) X(avio_open) X(avio_closep) X(avformat_write_header) X(av_interleaved_write_frame) X(av_write_trailer)  \
    X(avformat_free_context)
#define PALVO_SWSCALE_FUNCTIONS(X) X(sws_getContext) X(sws_scale) X(sws_freeContext)

struct AV
{
// decltype reads only the header's declaration, so each pointer has the right type without the
// program being linked to the library.
#define PALVO_AV_DECLARE(name) decltype(&::name) name = nullptr;
    PALVO_AVUTIL_FUNCTIONS(PALVO_AV_DECLARE)
    PALVO_AVCODEC_FUNCTIONS(PALVO_AV_DECLARE)
    PALVO_AVFORMAT_FUNCTIONS(PALVO_AV_DECLARE)
    PALVO_SWSCALE_FUNCTIONS(PALVO_AV_DECLARE)
#undef PALVO_AV_DECLARE
};

// Written by the four binders, which each run at most once; calling through it is valid only after
// Libraries has returned non-null.
AV s_AV;

// The && stops at the first missing symbol, so the error names that one and no later lookup
// replaces it.
#define PALVO_AV_BIND(name) ok = ok && library.Bind(s_AV.name, #name, error);
#define PALVO_AV_BINDER(function, list)                                   \
    bool function(const PlatformLibrary& library, std::string& error) \
    {                                                                     \
        bool ok = true;                                                   \
        list(PALVO_AV_BIND) return ok;                                    \
    }
PALVO_AV_BINDER(BindAvutil, PALVO_AVUTIL_FUNCTIONS)
PALVO_AV_BINDER(BindAvcodec, PALVO_AVCODEC_FUNCTIONS)
PALVO_AV_BINDER(BindAvformat, PALVO_AVFORMAT_FUNCTIONS)
PALVO_AV_BINDER(BindSwscale, PALVO_SWSCALE_FUNCTIONS)
#undef PALVO_AV_BINDER
#undef PALVO_AV_BIND

const AV* Libraries(std::string* reason)
{
    // The number in each name is the library's major version. It has to match the headers compiled
    // against, because fields of FFmpeg structures are read and written directly here and their
    // layout may change between majors.
    static PlatformLibrary avutil("libavutil.so.57");
    static PlatformLibrary avcodec("libavcodec.so.59");
    static PlatformLibrary avformat("libavformat.so.59");
    static PlatformLibrary swscale("libswscale.so.6");
    std::string error;
    // Stops at the first library that fails, leaving its reason in the error. After the first call
    // each Open only repeats its stored answer, so calling this at every entry point is cheap.
    const bool ok = avutil.Open(error, &BindAvutil) && avcodec.Open(error, &BindAvcodec) && avformat.Open(error, &BindAvformat) &&
                    swscale.Open(error, &BindSwscale);
    if (!ok)
    {
        if (reason != nullptr)
            *reason = error;
        return nullptr;
    }
    static std::once_flag quiet;
    // Damaged input is reported through our own errors, not the libraries' log; and no size a
    // damaged header claims gets a block larger than the biggest frame buffers need (a 4096 x 4096
    // BGRA frame is 64 MiB), so such a file fails to open instead of taking gigabytes.
    std::call_once(quiet, [] {
        s_AV.av_log_set_level(AV_LOG_QUIET);
        // 256u << 20 is 256 MiB, four times the 64 MiB frame above. The limit applies to each
        // single block, not to the total.
        s_AV.av_max_alloc(256u << 20);
    });
    return &s_AV;
}

std::string ErrorText(int code)
{
    // av_strerror writes a generic text even for a code it does not know, so its result need not
    // be tested.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    s_AV.av_strerror(code, text, sizeof(text));
    return text;
}

bool SizeAllowed(int width, int height)
{
    // Bounding both edges also keeps the later arithmetic small: at 4096 x 4096 a BGRA row is
    // 16384 bytes and a frame 67108864, both within an int.
    return width > 0 && height > 0 && width <= kMediaMaxFrameEdge && height <= kMediaMaxFrameEdge;
}

// What a codec session allocated; each may be null.
void FreeCodecParts(AVFrame*& frame, AVPacket*& packet, AVCodecContext*& codec)
{
    // The free functions null the pointer they are given, and the parameters are references, so
    // the owner's members end up null as well.
    if (frame != nullptr)
        s_AV.av_frame_free(&frame);
    if (packet != nullptr)
        s_AV.av_packet_free(&packet);
    if (codec != nullptr)
        s_AV.avcodec_free_context(&codec);
}

// Converts one frame into tightly packed BGRA; the context is remade when the source changes.
class BGRAConverter
{
public:
    ~BGRAConverter()
    {
        if (m_Context != nullptr)
            s_AV.sws_freeContext(m_Context);
    }
    // The caller provides width * height * 4 bytes at `bgra`. False means that no context could be
    // made or that not every row was written.
    bool Convert(const uint8_t* const* planes, const int* strides, int width, int height, AVPixelFormat format, uint8_t* bgra)
    {
        // A null context counts as a change too, so a creation that failed is tried again with the
        // next frame.
        if (m_Context == nullptr || width != m_Width || height != m_Height || format != m_Format)
        {
            if (m_Context != nullptr)
                s_AV.sws_freeContext(m_Context);
            // Full chroma on both sides: the 8-bit results are exact to the BT.601 formulas within one step.
            m_Context = s_AV.sws_getContext(width, height, format, width, height, AV_PIX_FMT_BGRA,
                                            SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
            m_Width = width;
            m_Height = height;
            m_Format = format;
        }
        if (m_Context == nullptr)
            return false;
        // BGRA is a packed format, so only the first plane is used. Rows follow each other without
        // padding: a width of 640 gives a stride of 2560.
        uint8_t* dst[4] = {bgra, nullptr, nullptr, nullptr};
        int dstStride[4] = {width * 4, 0, 0, 0};
        // sws_scale returns the number of rows it wrote, so anything but the full height is a
        // failure.
        return s_AV.sws_scale(m_Context, planes, strides, 0, height, dst, dstStride) == height;
    }

private:
    SwsContext* m_Context = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    AVPixelFormat m_Format = AV_PIX_FMT_NONE;
};

// Whether m_IO is set decides the source: null reads the path, set reads m_Bytes through the two
// callbacks. Those callbacks hold a plain pointer to this object, so it has to stay at the address
// it was created at.
class FFmpegDecoder : public MediaDecoder
{
public:
    ~FFmpegDecoder() override
    {
        FreeCodecParts(m_Frame, m_Packet, m_Codec);
        // The container goes before its reader, since closing it may still touch the reader.
        // FFmpeg leaves a reader supplied by the caller alone, which is why m_IO is freed
        // separately below.
        if (m_Format != nullptr)
            s_AV.avformat_close_input(&m_Format);
        if (m_IO != nullptr)
        {
            // The buffer is taken from the reader, not from the pointer first allocated, because
            // FFmpeg may have replaced it with another while probing. Freeing the reader does not
            // free it.
            s_AV.av_free(m_IO->buffer);
            s_AV.avio_context_free(&m_IO);
        }
    }

    bool Open(const char* path, std::string& error)
    {
        // A reader of our own must be in place before the open call, which then reads through it
        // instead of opening a path.
        if (m_IO != nullptr)
        {
            m_Format = s_AV.avformat_alloc_context();
            if (m_Format == nullptr)
                return Fail(error, "Cannot allocate the container");
            m_Format->pb = m_IO;
        }
        // On failure this frees the context and nulls m_Format, so the destructor does not close
        // it a second time.
        int status = s_AV.avformat_open_input(&m_Format, path, nullptr, nullptr);
        if (status < 0)
            return Fail(error, ErrorText(status));
        // Reads ahead to fill in what the header leaves out, such as the frame rate. The packets
        // read are kept and still come out of av_read_frame later.
        status = s_AV.avformat_find_stream_info(m_Format, nullptr);
        if (status < 0)
            return Fail(error, ErrorText(status));
        for (unsigned i = 0; i < m_Format->nb_streams; ++i)
            if (m_Format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                ++m_Info.audioTracks;
        m_Stream = s_AV.av_find_best_stream(m_Format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        // A file with sound only still opens, so that its audio tracks can be reported; StartVideo
        // is what refuses it.
        if (m_Stream < 0)
            return true;
        const AVStream* stream = m_Format->streams[m_Stream];
        m_Info.hasVideo = true;
        m_Info.width = stream->codecpar->width;
        m_Info.height = stream->codecpar->height;
        if (!SizeAllowed(m_Info.width, m_Info.height))
            return Fail(error, "The video's frames (" + std::to_string(m_Info.width) + "x" + std::to_string(m_Info.height) + ") are empty or larger than 4096x4096");
        // The length is kept as an exact fraction of a second: 90000 ticks of 1/30000 become 90000
        // / 30000, which is 3 s. The last test keeps the multiplication by the numerator within 64
        // bits.
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0 && stream->time_base.den > 0 && stream->time_base.num > 0 &&
            stream->duration < (INT64_MAX / stream->time_base.num))
        {
            m_Info.durationValue = stream->duration * stream->time_base.num;
            m_Info.durationTimescale = stream->time_base.den;
        }
        else if (m_Format->duration != AV_NOPTS_VALUE && m_Format->duration > 0)
        {
            // The container's own length counts microseconds, so 2500000 means 2.5 s.
            m_Info.durationValue = m_Format->duration;
            m_Info.durationTimescale = AV_TIME_BASE;
        }
        // Containers that count a track's length up to its last frame's start (MP4) give one
        // frame less than the frames times their rate.
        const AVRational rate = stream->r_frame_rate;
        // A frame count of 0 means that the container does not state one. The limit keeps the
        // product below within 32 bits.
        if (stream->nb_frames > 0 && rate.num > 0 && rate.den > 0 && stream->nb_frames < (INT32_MAX / rate.den))
        {
            // Frames divided by the rate num/den is frames * den / num: 300 frames at 30000/1001
            // give 300300 / 30000, or 10.01 s.
            const int64_t value = stream->nb_frames * rate.den;
            // The longer of the two lengths wins, compared by cross-multiplying to avoid rounding.
            // With 90 frames at 30/1 and a track length of 44500 / 15000, 90 * 15000 = 1350000
            // exceeds 44500 * 30 = 1335000, so 90 / 30 replaces it. Two 64-bit factors can exceed
            // 64 bits, hence __int128.
            if (m_Info.durationTimescale == 0 ||
                static_cast<__int128>(value) * m_Info.durationTimescale > static_cast<__int128>(m_Info.durationValue) * rate.num)
            {
                m_Info.durationValue = value;
                m_Info.durationTimescale = rate.num;
            }
        }
        // A codec without a decoder is no error at this point: the size and length stay available,
        // and StartVideo reports the problem.
        m_Info.decodable = s_AV.avcodec_find_decoder(stream->codecpar->codec_id) != nullptr;
        return true;
    }

    const MediaStreamInfo& Info() const override { return m_Info; }

    // Has to succeed before NextFrame is used. What it allocates goes straight into members, so a
    // failure halfway leaves the release to the destructor.
    bool StartVideo(std::string& error) override
    {
        if (!m_Info.hasVideo)
            return Fail(error, "The movie has no video track");
        const AVStream* stream = m_Format->streams[m_Stream];
        const AVCodec* codec = s_AV.avcodec_find_decoder(stream->codecpar->codec_id);
        if (codec == nullptr)
            return Fail(error, "No decoder for the video track");
        m_Codec = s_AV.avcodec_alloc_context3(codec);
        m_Packet = s_AV.av_packet_alloc();
        m_Frame = s_AV.av_frame_alloc();
        if (m_Codec == nullptr || m_Packet == nullptr || m_Frame == nullptr)
            return Fail(error, "Cannot allocate the decoder");
        int status = s_AV.avcodec_parameters_to_context(m_Codec, stream->codecpar);
        if (status < 0)
            return Fail(error, ErrorText(status));
        // Frame threading would hold back extra frames before the first one comes out. Like the
        // time base, this must be set before the codec is opened.
        m_Codec->thread_count = 1;
        // Tells the decoder the unit of the packets' timestamps; Deliver reads the frame's time in
        // this same unit.
        m_Codec->pkt_timebase = stream->time_base;
        status = s_AV.avcodec_open2(m_Codec, codec, nullptr);
        if (status < 0)
            return Fail(error, ErrorText(status));
        return true;
    }

    // Answers 1 with `frame` filled, 0 when there are no more frames, and -1 with the reason in
    // `error`.
    int NextFrame(MediaFrame& frame, std::string& error) override
    {
        if (m_Codec == nullptr)
        {
            error = "The decoder is not started";
            return -1;
        }
        for (;;)
        {
            // Output is asked for before input is given, because one packet may yield no frame or
            // several. EAGAIN means that the decoder wants another packet first.
            int status = s_AV.avcodec_receive_frame(m_Codec, m_Frame);
            if (status == 0)
                return Deliver(frame, error);
            if (status == AVERROR_EOF)
                return 0;
            if (status != AVERROR(EAGAIN))
            {
                error = ErrorText(status);
                return -1;
            }
            // Nothing is left to feed after the flush, so a decoder that still asks for input
            // counts as finished; otherwise the loop would go on reading past the end.
            if (m_Flushed)
                return 0;
            status = s_AV.av_read_frame(m_Format, m_Packet);
            if (status < 0)
            {
                // The end of the file (or damage past which nothing reads): the frames held come out.
                m_Flushed = true;
                // A null packet switches the decoder to draining: the frames it held for
                // reordering come out one by one, then AVERROR_EOF ends the loop above.
                s_AV.avcodec_send_packet(m_Codec, nullptr);
                continue;
            }
            // Packets of other streams, such as sound, are dropped. The decoder has just asked for
            // input, so a failure here concerns the packet and not a full queue.
            if (m_Packet->stream_index == m_Stream)
                status = s_AV.avcodec_send_packet(m_Codec, m_Packet);
            // av_read_frame hands over a reference each time, which must be released for skipped
            // and failed packets as well.
            s_AV.av_packet_unref(m_Packet);
            // A damaged packet is skipped, as players do; the next may decode.
            (void)status;
        }
    }

    static int ReadMemory(void* opaque, uint8_t* buffer, int size)
    {
        FFmpegDecoder* self = static_cast<FFmpegDecoder*>(opaque);
        // Both callbacks keep m_Position at or below the size, so this subtraction cannot wrap.
        const size_t left = self->m_Bytes.size() - self->m_Position;
        // The end has to be reported as AVERROR_EOF, not as 0 bytes. A movie of 10000 bytes read
        // 4096 at a time gives 4096, 4096, 1808 and then this.
        if (left == 0)
            return AVERROR_EOF;
        const size_t n = std::min(left, static_cast<size_t>(size));
        std::memcpy(buffer, self->m_Bytes.data() + self->m_Position, n);
        self->m_Position += n;
        return static_cast<int>(n);
    }

    static int64_t SeekMemory(void* opaque, int64_t offset, int whence)
    {
        FFmpegDecoder* self = static_cast<FFmpegDecoder*>(opaque);
        const int64_t size = static_cast<int64_t>(self->m_Bytes.size());
        // A query for the length, which must not move the position.
        if (whence == AVSEEK_SIZE)
            return size;
        int64_t base = 0;
        // AVSEEK_FORCE is a flag that may be combined with the origin, so it is masked off before
        // the comparison.
        switch (whence & ~AVSEEK_FORCE)
        {
            case SEEK_SET: base = 0; break;
            case SEEK_CUR: base = static_cast<int64_t>(self->m_Position); break;
            case SEEK_END: base = size; break;
            default: return -1;
        }
        // Checked before the addition: with the base between 0 and the size and the offset no
        // larger than the size either way, the sum cannot overflow.
        if (offset > size || offset < -size)
            return -1;
        const int64_t target = base + offset;
        // The size itself is a valid target, and the next read then reports the end. With 10000
        // bytes, SEEK_END and -100 lead to 9900.
        if (target < 0 || target > size)
            return -1;
        self->m_Position = static_cast<size_t>(target);
        return target;
    }

    // The decoder's own copy of the movie, so the caller's bytes may go once OpenMemory returns.
    std::vector<uint8_t> m_Bytes;
    size_t m_Position = 0;
    AVIOContext* m_IO = nullptr;

private:
    static bool Fail(std::string& error, const std::string& text)
    {
        error = text;
        return false;
    }

    int Deliver(MediaFrame& frame, std::string& error)
    {
        const int width = m_Frame->width;
        const int height = m_Frame->height;
        // The decoded size comes from the stream itself and can differ from the container's, or
        // change midway, so it is checked again before it sizes the output.
        if (!SizeAllowed(width, height))
        {
            error = "A frame is empty or larger than 4096x4096";
            return -1;
        }
        const AVRational base = m_Format->streams[m_Stream]->time_base;
        int64_t pts = m_Frame->best_effort_timestamp;
        // Without any timestamp the frame is placed at 0.
        if (pts == AV_NOPTS_VALUE)
            pts = m_Frame->pts != AV_NOPTS_VALUE ? m_Frame->pts : 0;
        frame.width = width;
        frame.height = height;
        // The divisions test for overflow before multiplying, and negative times are allowed. A
        // pts of 3003 in a time base of 1/30000 gives 3003 / 30000, or 0.1001 s.
        if (base.num > 0 && base.den > 0 && pts <= INT64_MAX / base.num && pts >= INT64_MIN / base.num)
        {
            frame.ptsValue = pts * base.num;
            frame.ptsTimescale = base.den;
        }
        else
        {
            frame.ptsValue = 0;
            frame.ptsTimescale = 1;
        }
        // Exactly the tightly packed size that Convert fills. A caller passing the same frame
        // again reuses its storage when the size does not grow.
        frame.bgra.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        const bool ok = m_Converter.Convert(m_Frame->data, m_Frame->linesize, width, height, static_cast<AVPixelFormat>(m_Frame->format), frame.bgra.data());
        if (!ok)
        {
            error = "Cannot convert the frame to BGRA";
            return -1;
        }
        return 1;
    }

    AVFormatContext* m_Format = nullptr;
    AVCodecContext* m_Codec = nullptr;
    AVPacket* m_Packet = nullptr;
    AVFrame* m_Frame = nullptr;
    int m_Stream = -1;
    bool m_Flushed = false;
    MediaStreamInfo m_Info;
    BGRAConverter m_Converter;
};

// Converters of camera buffers, one per thread that converts (capture threads).
thread_local std::unique_ptr<BGRAConverter> t_CameraConverter;

// What a thread needs to decode MJPEG, kept between calls so that the codec is opened once per
// thread and not once per picture.
class MJPEGDecoder
{
public:
    ~MJPEGDecoder()
    {
        FreeCodecParts(frame, packet, codec);
    }
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    std::vector<uint8_t> padded;
};
thread_local std::unique_ptr<MJPEGDecoder> t_MJPEG;
}

bool MediaCodecsAvailable(std::string* error)
{
    return Libraries(error) != nullptr;
}

std::unique_ptr<MediaDecoder> MediaDecoder::OpenFile(const std::string& path, std::string& error)
{
    // Comes before the decoder is created, whose methods and destructor call through the table.
    if (Libraries(&error) == nullptr)
        return nullptr;
    std::unique_ptr<FFmpegDecoder> decoder(new FFmpegDecoder());
    if (!decoder->Open(path.c_str(), error))
        return nullptr;
    return decoder;
}

std::unique_ptr<MediaDecoder> MediaDecoder::OpenMemory(const uint8_t* data, size_t size, std::string& error)
{
    if (Libraries(&error) == nullptr)
        return nullptr;
    std::unique_ptr<FFmpegDecoder> decoder(new FFmpegDecoder());
    decoder->m_Bytes.assign(data, data + size);
    const int bufferSize = 4096;
    uint8_t* buffer = static_cast<uint8_t*>(s_AV.av_malloc(bufferSize));
    if (buffer == nullptr)
    {
        error = "Cannot allocate the reader's buffer";
        return nullptr;
    }
    // The 0 makes the reader read-only, so there is no write callback. The decoder's address is
    // what both callbacks receive as `opaque`.
    decoder->m_IO = s_AV.avio_alloc_context(buffer, bufferSize, 0, decoder.get(), &FFmpegDecoder::ReadMemory, nullptr, &FFmpegDecoder::SeekMemory);
    if (decoder->m_IO == nullptr)
    {
        // The destructor reaches the buffer only through m_IO, so without a reader it has to be
        // freed here.
        s_AV.av_free(buffer);
        error = "Cannot allocate the reader";
        return nullptr;
    }
    if (!decoder->Open(nullptr, error))
        return nullptr;
    return decoder;
}

bool MediaConvertYUYVToBGRA(const uint8_t* yuyv, int width, int height, int stride, uint8_t* bgra)
{
    // YUYV takes two bytes per pixel, so a row 640 wide needs a stride of at least 1280; a larger
    // one means padded rows and is accepted.
    if (Libraries(nullptr) == nullptr || !SizeAllowed(width, height) || stride < width * 2)
        return false;
    if (t_CameraConverter == nullptr)
        t_CameraConverter.reset(new BGRAConverter());
    const uint8_t* planes[4] = {yuyv, nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    return t_CameraConverter->Convert(planes, strides, width, height, AV_PIX_FMT_YUYV422, bgra);
}

bool MediaDecodeMJPEGToBGRA(const uint8_t* data, size_t size, int width, int height, uint8_t* bgra, std::string& error)
{
    if (Libraries(&error) == nullptr)
        return false;
    // The 64 MiB limit also keeps the size within the int that the packet stores.
    if (!SizeAllowed(width, height) || size == 0 || size > (64u << 20))
    {
        error = "Bad MJPEG buffer";
        return false;
    }
    if (t_MJPEG == nullptr)
    {
        // Built in a local and moved to the thread's slot only when complete, so a failed attempt
        // leaves the slot null and the next call starts afresh.
        std::unique_ptr<MJPEGDecoder> d(new MJPEGDecoder());
        const AVCodec* codec = s_AV.avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        d->codec = codec != nullptr ? s_AV.avcodec_alloc_context3(codec) : nullptr;
        d->packet = s_AV.av_packet_alloc();
        d->frame = s_AV.av_frame_alloc();
        if (d->codec == nullptr || d->packet == nullptr || d->frame == nullptr)
        {
            error = "No MJPEG decoder";
            return false;
        }
        // With one thread a picture comes out right after its packet, which the single send and
        // receive below depend on.
        d->codec->thread_count = 1;
        if (s_AV.avcodec_open2(d->codec, codec, nullptr) < 0)
        {
            error = "No MJPEG decoder";
            return false;
        }
        t_MJPEG = std::move(d);
    }
    MJPEGDecoder& d = *t_MJPEG;
    // The decoder reads a little past the end of what it is given.
    d.padded.assign(data, data + size);
    // The padding is zeroed and left out of the packet's size, so it is never taken for picture
    // data.
    d.padded.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    d.packet->data = d.padded.data();
    d.packet->size = static_cast<int>(size);
    int status = s_AV.avcodec_send_packet(d.codec, d.packet);
    // The packet only borrows the bytes of `padded`, which the next call may reallocate, so it
    // does not keep the pointer.
    d.packet->data = nullptr;
    d.packet->size = 0;
    if (status >= 0)
        status = s_AV.avcodec_receive_frame(d.codec, d.frame);
    if (status < 0)
    {
        error = ErrorText(status);
        return false;
    }
    // The caller sized `bgra` for the width and height it passed, so a picture of another size is
    // refused before anything is written.
    if (d.frame->width != width || d.frame->height != height)
    {
        error = "The MJPEG frame is " + std::to_string(d.frame->width) + "x" + std::to_string(d.frame->height) + ", not " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    // Shared with the YUYV path on this thread. The converter notices the different format and
    // remakes its context when the two alternate.
    if (t_CameraConverter == nullptr)
        t_CameraConverter.reset(new BGRAConverter());
    if (!t_CameraConverter->Convert(d.frame->data, d.frame->linesize, width, height, static_cast<AVPixelFormat>(d.frame->format), bgra))
    {
        error = "Cannot convert the MJPEG frame";
        return false;
    }
    return true;
}

bool MediaHasEncoder(const char* encoder)
{
    // Missing libraries and an unknown encoder give the same answer.
    return Libraries(nullptr) != nullptr && s_AV.avcodec_find_encoder_by_name(encoder) != nullptr;
}

namespace
{
// Everything one movie being written holds. The stream belongs to the container and is freed with
// it, so it is not released separately.
struct MovieWriter
{
    ~MovieWriter()
    {
        FreeCodecParts(frame, packet, codec);
        if (format != nullptr)
        {
            // Closing writes out what is still buffered, and has to come before the context that
            // holds the pointer is freed.
            if (format->pb != nullptr)
                s_AV.avio_closep(&format->pb);
            s_AV.avformat_free_context(format);
        }
        if (scaler != nullptr)
            s_AV.sws_freeContext(scaler);
    }

    // Writes out the packets that the encoder has ready. Called after each frame and once more
    // after the flush.
    bool Drain(std::string& error)
    {
        for (;;)
        {
            int status = s_AV.avcodec_receive_packet(codec, packet);
            // EAGAIN means that the encoder wants another frame, and the end of file that the
            // flush is complete; both are normal ends of this loop.
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                return true;
            if (status < 0)
            {
                error = ErrorText(status);
                return false;
            }
            // Every frame lasts one tick of the rate; without it the last frame's length is 0 and
            // an MP4's edit list leaves that frame out.
            if (packet->duration == 0)
                packet->duration = 1;
            // Writing the header may have given the stream a finer time base than the encoder's.
            // With 1/30 and 1/15360, a pts of 3 becomes 1536.
            s_AV.av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's reference and leaves it blank, so the same packet
            // can receive the next output without an unref.
            status = s_AV.av_interleaved_write_frame(format, packet);
            if (status < 0)
            {
                error = ErrorText(status);
                return false;
            }
        }
    }

    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
};
}

bool MediaWriteMovie(const std::string& path, const char* encoder, int width, int height, int fps,
                     const std::vector<std::vector<uint8_t>>& frames, std::string& error)
{
    if (Libraries(&error) == nullptr)
        return false;
    if (!SizeAllowed(width, height) || fps < 1)
    {
        error = "Bad movie size or rate";
        return false;
    }
    const AVCodec* codec = s_AV.avcodec_find_encoder_by_name(encoder);
    if (codec == nullptr)
    {
        error = std::string("No encoder ") + encoder;
        return false;
    }
    MovieWriter w;
    // The container is chosen from the path's extension.
    int status = s_AV.avformat_alloc_output_context2(&w.format, nullptr, nullptr, path.c_str());
    if (status < 0 || w.format == nullptr)
    {
        error = status < 0 ? ErrorText(status) : "Unknown container";
        return false;
    }
    // The same frames make the same bytes.
    w.format->flags |= AVFMT_FLAG_BITEXACT;
    w.stream = s_AV.avformat_new_stream(w.format, nullptr);
    w.codec = s_AV.avcodec_alloc_context3(codec);
    w.packet = s_AV.av_packet_alloc();
    w.frame = s_AV.av_frame_alloc();
    if (w.stream == nullptr || w.codec == nullptr || w.packet == nullptr || w.frame == nullptr)
    {
        error = "Cannot allocate the encoder";
        return false;
    }
    const bool ffv1 = std::strcmp(encoder, "ffv1") == 0;
    // ffv1 is lossless, so BGR0 keeps the colours exact and drops only alpha. The other encoders
    // get YUV with halved chroma in both directions.
    const AVPixelFormat encoded = ffv1 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
    w.codec->width = width;
    w.codec->height = height;
    // One tick is one frame, so a frame's index serves as its pts: at 30 fps, frame 45 is shown at
    // 1.5 s.
    w.codec->time_base = AVRational{1, fps};
    w.codec->framerate = AVRational{fps, 1};
    w.codec->pix_fmt = encoded;
    w.codec->thread_count = 1;
    // Frames in presentation order: the container's length is then the frames'.
    w.codec->max_b_frames = 0;
    w.codec->flags |= AV_CODEC_FLAG_BITEXACT;
    // Containers such as MP4 keep the codec's headers once in the file instead of in the packets.
    // The encoder must know this before it is opened.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
        w.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!ffv1)
    {
        // Private options under the names x264 uses, where a lower crf means higher quality. They
        // take effect only if set before the encoder is opened.
        s_AV.av_opt_set(w.codec->priv_data, "preset", "medium", 0);
        s_AV.av_opt_set(w.codec->priv_data, "crf", "8", 0);
    }
    status = s_AV.avcodec_open2(w.codec, codec, nullptr);
    // Copies what the opened encoder settled on, including its header data, which the container's
    // header needs. Each step here runs only if the one before succeeded, so `status` keeps the
    // first failure.
    if (status >= 0)
        status = s_AV.avcodec_parameters_from_context(w.stream->codecpar, w.codec);
    // Only a proposal: the container may choose another unit when its header is written, which is
    // why Drain rescales.
    w.stream->time_base = w.codec->time_base;
    if (status >= 0)
        status = s_AV.avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (status >= 0)
        status = s_AV.avformat_write_header(w.format, nullptr);
    if (status < 0)
    {
        error = ErrorText(status);
        return false;
    }
    w.frame->format = encoded;
    w.frame->width = width;
    w.frame->height = height;
    // Allocates by the format and size just set; 0 leaves the row alignment to the library.
    if (s_AV.av_frame_get_buffer(w.frame, 0) < 0)
    {
        error = "Cannot allocate a frame";
        return false;
    }
    w.scaler = s_AV.sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, encoded, SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (w.scaler == nullptr)
    {
        error = "Cannot convert the frames";
        return false;
    }
    const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        // The scaler reads width * height * 4 bytes from each frame, so a shorter one would be
        // read past its end.
        if (frames[i].size() != frameBytes)
        {
            error = "A frame has the wrong size";
            return false;
        }
        // The encoder may still hold the previous picture's buffer. In that case the frame gets a
        // new one, so that writing the next picture does not alter the last.
        if (s_AV.av_frame_make_writable(w.frame) < 0)
        {
            error = "Cannot write a frame";
            return false;
        }
        const uint8_t* src[4] = {frames[i].data(), nullptr, nullptr, nullptr};
        const int srcStride[4] = {width * 4, 0, 0, 0};
        s_AV.sws_scale(w.scaler, src, srcStride, 0, height, w.frame->data, w.frame->linesize);
        w.frame->pts = static_cast<int64_t>(i);
        status = s_AV.avcodec_send_frame(w.codec, w.frame);
        if (status < 0)
        {
            error = ErrorText(status);
            return false;
        }
        if (!w.Drain(error))
            return false;
    }
    // A null frame marks the end, so the encoder releases the packets it held back and the Drain
    // that follows runs until the end of file.
    s_AV.avcodec_send_frame(w.codec, nullptr);
    if (!w.Drain(error))
        return false;
    // Comes after the last packet, because a container such as MP4 writes its index from all of
    // them here. The file itself is closed by the writer's destructor.
    status = s_AV.av_write_trailer(w.format);
    if (status < 0)
    {
        error = ErrorText(status);
        return false;
    }
    return true;
}
