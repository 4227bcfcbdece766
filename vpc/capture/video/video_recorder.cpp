// SPDX-License-Identifier: MIT
#include "vpc/capture/video/video_recorder.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "vpc/base/atomic_file.h"
#include "vpc/base/screen_geometry.h"
#include "vpc/base/signal_temporaries.h"
#include "vpc/capture/picture.h"
#include "vpc/core/machine.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace vpc {

namespace {

// Encodes a run as an MP4 or WebM file with a picture track and a square-wave sound track. Sound
// events are only queued with their machine time; each retrace first renders the samples due by
// then and afterwards writes the pictures that fall on it. The number of pictures caps the
// samples, so both tracks end together. The encoder writes through its own I/O callbacks into a
// temporary file and keeps the first failure as a text that stops later writes. The final call
// flushes both codecs and renames the file into place.
constexpr double kToneAmplitude = 0.25;
constexpr std::int64_t kAudioBitRate = 128000;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

std::string Lower(std::string text) {
  // The lambda takes an unsigned char because std::tolower is undefined for the negative values a
  // plain char can hold.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return text;
}

// One deleter for all the FFmpeg types, chosen by overload. Most of the free functions want a
// pointer to the pointer, so they get the address of the parameter, a copy.
struct Deleters {
  void operator()(AVFormatContext* context) const { avformat_free_context(context); }
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
  void operator()(AVIOContext* io) const {
    // avio_context_free leaves the buffer alone, so it is freed first. It is taken from io because
    // libavformat may have replaced the one passed in at the start.
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
template <typename T>
using AvPointer = std::unique_ptr<T, Deleters>;

// A BT.709 studio-range colour of the picture.
struct Yuv {
  std::uint8_t y, u, v;
};

// Luma lands in 16 to 235 and chroma in 16 to 240 around 128. The divisors are 2 * (1 - 0.0722)
// and 2 * (1 - 0.2126), which bring the differences into -0.5 to 0.5. White gives 235, 128, 128
// and pure red 63, 102, 240.
Yuv ToYuv(const std::uint8_t* rgb) {
  const double r = rgb[0] / 255.0;
  const double g = rgb[1] / 255.0;
  const double b = rgb[2] / 255.0;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const auto level = [](double value) {
    return static_cast<std::uint8_t>(std::clamp(value + 0.5, 0.0, 255.0));
  };
  return {level(16 + 219 * y), level(128 + 224 * (b - y) / 1.8556),
          level(128 + 224 * (r - y) / 1.5748)};
}

// ToYuv remembered for the colours last seen: a screen has few colours (at
// most 256 at a time), so nearly every pixel is a look-up.
class ColourCache {
 public:
  const Yuv& Of(const std::uint8_t* rgb) {
    const std::uint32_t key = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    Entry& entry = entries_[(key * 2654435761u) >> (32 - kBits)];
    if (entry.key != key) entry = {key, ToYuv(rgb)};
    return entry.yuv;
  }

 private:
  static constexpr int kBits = 12;
  struct Entry {
    std::uint32_t key = ~std::uint32_t{0};  // no colour
    Yuv yuv{};
  };
  std::array<Entry, std::size_t{1} << kBits> entries_{};
};

// The encoder's threads: the cores the run may use, at most 8.
int EncoderThreads() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
  return std::clamp(count, 1, 8);
}

}  // namespace

// libavformat and libavcodec behind the recorder: the container written into
// a locked temporary file beside the target, renamed over it at the end.
class VideoEncoder {
 public:
  VideoEncoder(const std::string& path, const VideoSettings& settings) : shown_(path) {
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    const bool webm = extension == ".webm";
    if (!webm && extension != ".mp4") {
      Fail("the video must be named .mp4 or .webm");
      return;
    }
    {
      // Whether the target can be written at all (a folder, a device, a
      // missing folder), before anything is encoded.
      AtomicFile probe;
      std::string error;
      if (!probe.Open(path, error)) {
        Fail(error, false);
        return;
      }
    }
    target_ = ResolveLinks(path);
    fd_ = MakeTemporary(target_, temporary_);
    if (fd_ < 0) {
      Fail(std::strerror(errno));
      return;
    }
    // A new file as any other program makes it, not the temporary's 0600.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
    // The encoders' own chatter stays out of the program's console.
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* format = nullptr;
    const int made =
        avformat_alloc_output_context2(&format, nullptr, webm ? "webm" : "mp4", nullptr);
    if (made < 0 || format == nullptr) {
      Fail("cannot start the container: " + AvError(made));
      return;
    }
    format_.reset(format);
    if (!OpenIo() || !OpenVideo(webm, settings) || !OpenAudio(webm)) return;
    const int header = avformat_write_header(format_.get(), nullptr);
    if (header < 0) Fail("cannot write the header: " + AvError(header));
    packet_.reset(av_packet_alloc());
    if (!failed()) StartEncoding();
  }

  ~VideoEncoder() { Discard(); }
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  bool failed() const { return failed_.load(std::memory_order_acquire); }
  std::string error() const {
    const std::lock_guard lock(mutex_);
    return error_;
  }
  int audio_frame_samples() const { return audio_frame_samples_; }

  // One picture of kVideoWidth x kVideoHeight, from 320x200 RGB: filled
  // here into a free frame of the pool (waiting for one while the encoder
  // thread holds them all) and queued for the encoder thread.
  void WritePicture(const Picture& picture, std::int64_t index) {
    AvPointer<AVFrame> frame = TakeFreeFrame();
    if (!frame) return;
    if (av_frame_make_writable(frame.get()) < 0) return Fail("out of memory");
    if (frame->format == AV_PIX_FMT_YUV420P) {
      FillYuv(picture, *frame);
    } else if (frame->format == AV_PIX_FMT_GBRP) {
      FillPlanarRgb(picture, *frame);
    } else {
      FillPackedRgb(picture, *frame);
    }
    frame->pts = index;
    Job job;
    job.picture = std::move(frame);
    Queue(std::move(job));
  }

  // Samples in -1..1, any number; sent in the encoder's frame size.
  void WriteSamples(const std::vector<float>& samples) {
    pending_samples_.insert(pending_samples_.end(), samples.begin(), samples.end());
    const auto size = static_cast<std::size_t>(audio_frame_samples_);
    std::size_t at = 0;
    while (!failed() && pending_samples_.size() - at >= size) {
      Job job;
      job.samples.assign(pending_samples_.begin() + static_cast<std::ptrdiff_t>(at),
                         pending_samples_.begin() + static_cast<std::ptrdiff_t>(at + size));
      Queue(std::move(job));
      at += size;
    }
    pending_samples_.erase(pending_samples_.begin(),
                           pending_samples_.begin() + static_cast<std::ptrdiff_t>(at));
  }

  // Sends what is left, flushes the encoders, closes the container and puts
  // the file in place. False (and error()) when any of it failed.
  bool Finish() {
    StopEncoding();
    if (!failed() && !pending_samples_.empty()) {
      const bool small_last = (audio_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
      if (!small_last) {
        pending_samples_.resize(static_cast<std::size_t>(audio_frame_samples_), 0.0f);
      }
      SendAudio(pending_samples_.data(), pending_samples_.size());
      pending_samples_.clear();
    }
    if (!failed()) Send(video_.get(), video_stream_, nullptr);
    if (!failed()) Send(audio_.get(), audio_stream_, nullptr);
    if (!failed()) {
      const int trailer = av_write_trailer(format_.get());
      if (trailer < 0) Fail("cannot finish the file: " + AvError(trailer));
    }
    if (io_) avio_flush(io_.get());
    if (!failed() && write_errno_ != 0) Fail(std::strerror(write_errno_));
    if (!failed() && fsync(fd_) != 0) Fail(std::strerror(errno));
    if (!failed()) {
      close(fd_);
      fd_ = -1;
      if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        Fail(std::strerror(errno));
      } else {
        ForgetTemporary(temporary_.c_str());
        temporary_.clear();
      }
    }
    Discard();
    return !failed();
  }

  void Discard() {
    StopEncoding();
    format_.reset();
    io_.reset();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
      unlink(temporary_.c_str());
      ForgetTemporary(temporary_.c_str());
    }
    temporary_.clear();
  }

 private:
  // The first failure is the one told; either thread may fail. A waiting
  // WritePicture is woken so that the run goes on to its end.
  void Fail(const std::string& reason, bool name_the_file = true) {
    {
      const std::lock_guard lock(mutex_);
      if (error_.empty())
        error_ = name_the_file ? "cannot write " + shown_ + ": " + reason : reason;
      failed_.store(true, std::memory_order_release);
    }
    changed_.notify_all();
  }

  // ---- The encoder thread ---------------------------------------------------
  // The run's thread fills frames and renders sound; the encoder thread
  // hands them to libavcodec and the muxer in the order they were made, so
  // the encoder's own threads and the run overlap. The queue is bounded by
  // the pool of frames: a run faster than the encoder waits for a free one.

  struct Job {
    AvPointer<AVFrame> picture;  // a video frame, or else
    std::vector<float> samples;  // one audio frame's samples
    bool end = false;            // or the end of the run
  };

  void StartEncoding() {
    for (int i = 0; i < kFramesInFlight; ++i) {
      AvPointer<AVFrame> frame(av_frame_alloc());
      if (!frame) return Fail("out of memory");
      frame->format = video_->pix_fmt;
      frame->width = kVideoWidth;
      frame->height = kVideoHeight;
      if (av_frame_get_buffer(frame.get(), 0) < 0) return Fail("out of memory");
      free_frames_.push_back(std::move(frame));
    }
    try {
      encoder_thread_ = std::thread([this] { EncodeJobs(); });
    } catch (const std::system_error& error) {
      Fail(std::string("cannot start the encoder thread: ") + error.what());
    }
  }

  void StopEncoding() {
    if (!encoder_thread_.joinable()) return;
    Job end;
    end.end = true;
    Queue(std::move(end));
    encoder_thread_.join();
  }

  AvPointer<AVFrame> TakeFreeFrame() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !free_frames_.empty() || failed(); });
    if (failed()) return nullptr;
    AvPointer<AVFrame> frame = std::move(free_frames_.back());
    free_frames_.pop_back();
    return frame;
  }

  void Queue(Job job) {
    {
      const std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
  }

  void EncodeJobs() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      if (job.end) return;
      if (job.picture) {
        Send(video_.get(), video_stream_, job.picture.get());
        {
          const std::lock_guard lock(mutex_);
          free_frames_.push_back(std::move(job.picture));
        }
        changed_.notify_all();
      } else {
        SendAudio(job.samples.data(), job.samples.size());
      }
    }
  }

  // libavformat calls this to empty its buffer and expects the full size or a negative error.
  // write may take fewer bytes than asked, so the loop sends the rest, and a call interrupted by a
  // signal is repeated.
  static int WritePacket(void* opaque, std::uint8_t* data, int size) {
    auto* self = static_cast<VideoEncoder*>(opaque);
    auto left = static_cast<std::size_t>(size);
    while (left > 0) {
      const ssize_t written = write(self->fd_, data, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        // Kept so that Send and Finish can give the system's own reason. A write of 0 bytes sets
        // no errno and is counted as a full disk.
        self->write_errno_ = written < 0 ? errno : ENOSPC;
        return AVERROR(self->write_errno_);
      }
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    return size;
  }

  // The container writers go back to fill in sizes they could not know at first, so the output has
  // to be seekable.
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<VideoEncoder*>(opaque);
    // This request asks for the file's length and must not move the position.
    if (whence == AVSEEK_SIZE) {
      struct stat info {};
      return fstat(self->fd_, &info) == 0 ? info.st_size : -1;
    }
    // AVSEEK_FORCE is an extra bit that lseek does not know, so it is masked off.
    const off_t at = lseek(self->fd_, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
  }

  bool OpenIo() {
    constexpr int kBufferBytes = 1 << 16;
    // libavformat may free or replace the buffer, so it has to come from av_malloc. It belongs to
    // this method until the I/O context exists, hence the av_free below; from then on the deleter
    // frees it.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (buffer == nullptr) {
      Fail("out of memory");
      return false;
    }
    // The callbacks receive this object's address, so it must not move while io_ lives; the
    // deleted copy operations see to that.
    io_.reset(avio_alloc_context(buffer, kBufferBytes, 1, this, nullptr, &WritePacket, &Seek));
    if (!io_) {
      av_free(buffer);
      Fail("out of memory");
      return false;
    }
    io_->seekable = AVIO_SEEKABLE_NORMAL;
    format_->pb = io_.get();
    // Tells libavformat that pb is the caller's and not its own to close.
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
  }

  // The encoder is looked up by name, since a codec id could be answered by another encoder with
  // other options. The context is returned unopened for the caller to fill in before OpenCodec;
  // null means Fail has been called.
  AVCodecContext* StartCodec(const char* name, AvPointer<AVCodecContext>& context) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr) {
      Fail(std::string("this system's libavcodec has no ") + name + " encoder");
      return nullptr;
    }
    context.reset(avcodec_alloc_context3(codec));
    if (!context) Fail("out of memory");
    return context.get();
  }

  bool OpenCodec(AVCodecContext* context, AVDictionary** options, AVStream*& stream) {
    // Such a container keeps the codec's setup data in its header and not in the packets. The
    // encoder has to know this before it is opened.
    if ((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
      context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    const int opened = avcodec_open2(context, context->codec, options);
    // Opening leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(options);
    if (opened < 0) {
      Fail(std::string("cannot start the ") + context->codec->name +
           " encoder: " + AvError(opened));
      return false;
    }
    stream = avformat_new_stream(format_.get(), nullptr);
    // Copied after opening, because only then has the encoder filled in its setup data and frame
    // size.
    if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, context) < 0) {
      Fail("out of memory");
      return false;
    }
    // Only a proposal: avformat_write_header may choose another time base, which is why Send
    // rescales the packets.
    stream->time_base = context->time_base;
    return true;
  }

  bool OpenVideo(bool webm, const VideoSettings& settings) {
    const char* name = webm ? "libvpx-vp9" : settings.lossless ? "libx264rgb" : "libx264";
    AVCodecContext* context = StartCodec(name, video_);
    if (context == nullptr) return false;
    context->width = kVideoWidth;
    context->height = kVideoHeight;
    context->sample_aspect_ratio = {1, 1};
    // The screen's rate as the exact fraction of the dot clock.
    context->time_base = settings.fps == 0 ? AVRational{static_cast<int>(kDotsPerFrame),
                                                        static_cast<int>(kDotsPerSecond)}
                                           : AVRational{1, static_cast<int>(settings.fps)};
    av_reduce(&context->time_base.num, &context->time_base.den, context->time_base.num,
              context->time_base.den, 1 << 30);
    context->framerate = av_inv_q(context->time_base);
    context->gop_size = 140;
    context->thread_count = EncoderThreads();
    AVDictionary* options = nullptr;
    if (settings.lossless) {
      context->pix_fmt = webm ? AV_PIX_FMT_GBRP : AV_PIX_FMT_RGB24;
      if (webm) {
        av_dict_set(&options, "lossless", "1", 0);
      } else {
        av_dict_set(&options, "qp", "0", 0);
      }
    } else {
      context->pix_fmt = AV_PIX_FMT_YUV420P;
      context->color_range = AVCOL_RANGE_MPEG;
      context->colorspace = AVCOL_SPC_BT709;
      context->color_primaries = AVCOL_PRI_BT709;
      context->color_trc = AVCOL_TRC_BT709;
      av_dict_set(&options, "crf", webm ? "24" : "18", 0);
      if (webm) context->bit_rate = 0;
    }
    // Speed settings for flat pixel art, whose frames are mostly unchanged
    // blocks: the encoders' fastest modes lose little there.
    if (webm) {
      // Realtime at its fastest, each frame split into 4 tile columns
      // (1600 wide allows 4 of at least 256) and rows encoded in parallel;
      // no look-ahead, whose 25 queued frames would cost 100 MiB.
      av_dict_set(&options, "deadline", "realtime", 0);
      av_dict_set(&options, "cpu-used", "8", 0);
      av_dict_set(&options, "row-mt", "1", 0);
      av_dict_set(&options, "tile-columns", "2", 0);
      av_dict_set(&options, "lag-in-frames", "0", 0);
    } else {
      // ultrafast: no deblocking (which would soften the blocks' edges), no
      // B-frames and no look-ahead; its larger file is the price of a
      // quarter of the time. The threads share each frame in slices: a
      // frame's worth of memory in flight instead of one per thread.
      av_dict_set(&options, "preset", "ultrafast", 0);
      context->thread_type = FF_THREAD_SLICE;
    }
    if (!OpenCodec(context, &options, video_stream_)) return false;
    video_stream_->avg_frame_rate = context->framerate;
    video_stream_->r_frame_rate = context->framerate;
    return true;
  }

  bool OpenAudio(bool webm) {
    AVCodecContext* context = StartCodec(webm ? "libopus" : "aac", audio_);
    if (context == nullptr) return false;
    const AVSampleFormat* formats = context->codec->sample_fmts;
    context->sample_fmt = formats != nullptr ? formats[0] : AV_SAMPLE_FMT_FLTP;
    // The codec's list ends with -1. With one channel, planar and interleaved float have the same
    // layout, so whichever comes first will do. If neither is listed, the first format stays.
    for (const AVSampleFormat* format = formats; format != nullptr && *format != -1; ++format) {
      if (*format == AV_SAMPLE_FMT_FLTP || *format == AV_SAMPLE_FMT_FLT) {
        context->sample_fmt = *format;
        break;
      }
    }
    context->sample_rate = kAudioRate;
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&context->ch_layout, &mono);
    context->bit_rate = kAudioBitRate;
    context->time_base = {1, kAudioRate};
    AVDictionary* options = nullptr;
    if (!OpenCodec(context, &options, audio_stream_)) return false;
    // Known only after opening. A frame size of 0 means the encoder takes any number of samples,
    // and 1024 then serves as the block size.
    audio_frame_samples_ = context->frame_size > 0 ? context->frame_size : 1024;
    audio_frame_.reset(av_frame_alloc());
    if (!audio_frame_) {
      Fail("out of memory");
      return false;
    }
    return true;
  }

  void SendAudio(const float* samples, std::size_t count) {
    AVFrame* frame = audio_frame_.get();
    // Gives up the previous buffer, which the encoder may still hold, and clears the fields. They
    // must all be set again before av_frame_get_buffer.
    av_frame_unref(frame);
    frame->format = audio_->sample_fmt;
    frame->sample_rate = kAudioRate;
    frame->nb_samples = static_cast<int>(count);
    av_channel_layout_copy(&frame->ch_layout, &audio_->ch_layout);
    if (av_frame_get_buffer(frame, 0) < 0) return Fail("out of memory");
    if (audio_->sample_fmt == AV_SAMPLE_FMT_S16) {
      auto* out = reinterpret_cast<std::int16_t*>(frame->data[0]);
      for (std::size_t i = 0; i < count; ++i) {
        // Samples must lie within -1 to 1 to fit. The tone's amplitude of 0.25 gives 8191.
        out[i] = static_cast<std::int16_t>(samples[i] * 32767.0f);
      }
    } else {
      std::memcpy(frame->data[0], samples, count * sizeof(float));
    }
    // The audio time base is one sample, so the running count is the timestamp: frames of 960
    // start at 0, 960, 1920.
    frame->pts = audio_pts_;
    audio_pts_ += static_cast<std::int64_t>(count);
    Send(audio_.get(), audio_stream_, frame);
  }

  void Send(AVCodecContext* context, AVStream* stream, AVFrame* frame) {
    if (failed()) return;
    int result = avcodec_send_frame(context, frame);
    if (result < 0) return Fail("cannot encode: " + AvError(result));
    for (;;) {
      result = avcodec_receive_packet(context, packet_.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      if (result < 0) return Fail("cannot encode: " + AvError(result));
      av_packet_rescale_ts(packet_.get(), context->time_base, stream->time_base);
      packet_->stream_index = stream->index;
      result = av_interleaved_write_frame(format_.get(), packet_.get());
      if (result < 0) {
        return Fail(write_errno_ != 0 ? std::strerror(write_errno_) : AvError(result));
      }
    }
  }

  // The screen's pixels as blocks of kVideoPixelWidth x kVideoPixelHeight:
  // one row of the frame is made per screen row and copied to the rows
  // below it, so the work is per screen pixel, not per frame pixel.
  void FillYuv(const Picture& picture, AVFrame& frame) {
    constexpr int kChromaRows = kVideoPixelHeight / 2;
    static_assert(kVideoPixelHeight % 2 == 0, "a chroma row never spans two screen rows");
    const auto width = static_cast<std::size_t>(picture.width);
    for (int sy = 0; sy < picture.height; ++sy) {
      const std::uint8_t* source = &picture.rgb[static_cast<std::size_t>(sy) * width * 3];
      for (std::size_t x = 0; x < width; ++x) row_colours_[x] = colours_.Of(source + 3 * x);
      std::uint8_t* luma =
          frame.data[0] + static_cast<std::ptrdiff_t>(sy * kVideoPixelHeight) * frame.linesize[0];
      for (std::size_t x = 0; x < width; ++x) {
        std::uint8_t* block = luma + x * kVideoPixelWidth;
        for (int k = 0; k < kVideoPixelWidth; ++k) block[k] = row_colours_[x].y;
      }
      for (int k = 1; k < kVideoPixelHeight; ++k) {
        std::memcpy(luma + static_cast<std::ptrdiff_t>(k) * frame.linesize[0], luma, kVideoWidth);
      }
      // Each chroma sample covers two frame columns and two frame rows of
      // the same screen row: the mean of four, two of each column.
      const int chroma_top = sy * kChromaRows;
      std::uint8_t* u = frame.data[1] + static_cast<std::ptrdiff_t>(chroma_top) * frame.linesize[1];
      std::uint8_t* v = frame.data[2] + static_cast<std::ptrdiff_t>(chroma_top) * frame.linesize[2];
      for (int x = 0; x < kVideoWidth / 2; ++x) {
        const Yuv& left = row_colours_[static_cast<std::size_t>(2 * x / kVideoPixelWidth)];
        const Yuv& right = row_colours_[static_cast<std::size_t>((2 * x + 1) / kVideoPixelWidth)];
        u[x] = static_cast<std::uint8_t>((2 * left.u + 2 * right.u + 2) / 4);
        v[x] = static_cast<std::uint8_t>((2 * left.v + 2 * right.v + 2) / 4);
      }
      for (int k = 1; k < kChromaRows; ++k) {
        std::memcpy(u + static_cast<std::ptrdiff_t>(k) * frame.linesize[1], u, kVideoWidth / 2);
        std::memcpy(v + static_cast<std::ptrdiff_t>(k) * frame.linesize[2], v, kVideoWidth / 2);
      }
    }
  }

  // One frame row per screen row for each plane, copied to the rows below.
  static void FillPlanarRgb(const Picture& picture, AVFrame& frame) {
    // GBRP: plane 0 green, 1 blue, 2 red.
    constexpr int kChannelOfPlane[3] = {1, 2, 0};
    for (int plane = 0; plane < 3; ++plane) {
      for (int sy = 0; sy < picture.height; ++sy) {
        std::uint8_t* row =
            frame.data[plane] +
            static_cast<std::ptrdiff_t>(sy * kVideoPixelHeight) * frame.linesize[plane];
        const std::uint8_t* source = &picture.rgb[static_cast<std::size_t>(sy * picture.width) * 3];
        for (int x = 0; x < picture.width; ++x) {
          std::memset(row + x * kVideoPixelWidth, source[x * 3 + kChannelOfPlane[plane]],
                      kVideoPixelWidth);
        }
        for (int k = 1; k < kVideoPixelHeight; ++k) {
          std::memcpy(row + static_cast<std::ptrdiff_t>(k) * frame.linesize[plane], row,
                      kVideoWidth);
        }
      }
    }
  }

  static void FillPackedRgb(const Picture& picture, AVFrame& frame) {
    for (int sy = 0; sy < picture.height; ++sy) {
      std::uint8_t* row =
          frame.data[0] + static_cast<std::ptrdiff_t>(sy * kVideoPixelHeight) * frame.linesize[0];
      const std::uint8_t* source = &picture.rgb[static_cast<std::size_t>(sy * picture.width) * 3];
      for (int x = 0; x < picture.width; ++x) {
        for (int k = 0; k < kVideoPixelWidth; ++k) {
          std::memcpy(row + 3 * (x * kVideoPixelWidth + k), source + x * 3, 3);
        }
      }
      for (int k = 1; k < kVideoPixelHeight; ++k) {
        std::memcpy(row + static_cast<std::ptrdiff_t>(k) * frame.linesize[0], row,
                    static_cast<std::size_t>(kVideoWidth) * 3);
      }
    }
  }

  std::string shown_;
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  int write_errno_ = 0;
  mutable std::mutex mutex_;  // guards error_, jobs_ and free_frames_
  std::condition_variable changed_;
  std::string error_;
  std::atomic<bool> failed_ = false;
  static constexpr int kFramesInFlight = 3;
  std::deque<Job> jobs_;
  std::vector<AvPointer<AVFrame>> free_frames_;
  std::thread encoder_thread_;
  AvPointer<AVFormatContext> format_;
  AvPointer<AVIOContext> io_;
  AvPointer<AVCodecContext> video_;
  AvPointer<AVCodecContext> audio_;
  AVStream* video_stream_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  AvPointer<AVFrame> audio_frame_;
  AvPointer<AVPacket> packet_;
  int audio_frame_samples_ = 1024;
  std::int64_t audio_pts_ = 0;
  std::vector<float> pending_samples_;
  ColourCache colours_;
  std::array<Yuv, kGraphicsWidth> row_colours_{};
};

namespace {

// The screen as 320x200 RGB: a text-mode picture (640x400) is halved.
// `picture` and `half` are kept from frame to frame, so no frame allocates.
const Picture& ScreenPicture(const MachineState& state, Picture& picture, Picture& half) {
  RenderPictureInto(state, 1, picture);
  if (picture.width == kGraphicsWidth) return picture;
  half.width = picture.width / 2;
  half.height = picture.height / 2;
  half.rgb.resize(static_cast<std::size_t>(half.width * half.height) * 3);
  for (int y = 0; y < half.height; ++y) {
    for (int x = 0; x < half.width; ++x) {
      std::memcpy(&half.rgb[static_cast<std::size_t>(y * half.width + x) * 3],
                  &picture.rgb[static_cast<std::size_t>(2 * y * picture.width + 2 * x) * 3], 3);
    }
  }
  return half;
}

// The whole text has to be a number: "440" passes, while "440x", an empty text or a value too
// large for unsigned gives false.
bool ParseHertz(std::string_view text, unsigned& hertz) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), hertz);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Members are initialised in the order of their declaration, so path_ and settings_ have to be
// declared before encoder_, which is built from them.
VideoRecorder::VideoRecorder(std::string path, VideoSettings settings)
    : path_(std::move(path)),
      settings_(settings),
      encoder_(std::make_unique<VideoEncoder>(path_, settings_)) {
  error_ = encoder_->error();
}

// A recording that was not finished (the process stops for another
// recorder's failure) leaves no file.
VideoRecorder::~VideoRecorder() = default;

// Only notes the change, as samples are rendered later. Changes must arrive in order of time,
// since RenderSamples reads the queue from the front. 0 hertz means silence; other lines, and
// tones without a proper number, are ignored.
void VideoRecorder::OnEvent(std::string_view line) {
  unsigned hertz = 0;
  if (line.starts_with("tone ") && ParseHertz(line.substr(5), hertz)) {
    changes_.push_back({MachineTime(), hertz});
  } else if (line == "nosound") {
    changes_.push_back({MachineTime(), 0});
  }
}

// The chosen rate decides how many pictures fall on retrace n: possibly none at a low rate,
// several at a high one. WriteFrame raises frames_, which moves the loop's test to the next
// picture.
void VideoRecorder::OnRetrace(std::uint64_t n, const MachineState& state) {
  if (!ok()) return;
  // Every change of the sound before this retrace is known by now.
  RenderSoundUntil(RetraceStart(n));
  while (ok() && RetraceOfVideoFrame(frames_, settings_.fps) == n) WriteFrame(state);
}

void VideoRecorder::OnRead(std::uint64_t, const MachineState& state) {
  // Once a picture is written OnFinal no longer needs this state, so the copying stops.
  if (frames_ > 0) return;
  // A program that waits for keys before any retrace: its screen at the
  // read is the picture if no retrace ever comes.
  last_read_ = std::make_unique<MachineState>(state);
}

// The order matters: there must be one picture before the length of the sound is known, and all
// samples must be in before Finish.
void VideoRecorder::OnFinal(const MachineState& state) {
  if (ok() && frames_ == 0) WriteFrame(last_read_ ? *last_read_ : state);
  if (ok()) RenderSamples(AudioSamplesOfVideo(frames_, settings_.fps));
  if (ok() && !encoder_->Finish()) error_ = encoder_->error();
  if (!ok()) {
    // Comes before RecorderFailed so that the temporary file is gone even if that call does not
    // return.
    encoder_->Discard();
    RecorderFailed(error_);
  }
}

void VideoRecorder::WriteFrame(const MachineState& state) {
  encoder_->WritePicture(ScreenPicture(state, screen_, half_screen_),
                         static_cast<std::int64_t>(frames_));
  ++frames_;
  if (encoder_->failed()) error_ = encoder_->error();
}

void VideoRecorder::RenderSoundUntil(Dots until) {
  // The first retrace is time zero for the sound. No sample is due up to then, and the early
  // return keeps the difference below positive.
  const Dots start = RetraceStart(1);
  if (until <= start) return;
  // Sample s sounds at start + s / kAudioRate seconds.
  const std::uint64_t due = (until - start) * kAudioRate / kDotsPerSecond;
  // Never past the frames written: the sound ends with the picture.
  RenderSamples(std::min(due, AudioSamplesOfVideo(frames_, settings_.fps)));
}

void VideoRecorder::RenderSamples(std::uint64_t samples) {
  if (samples <= samples_) return;
  const Dots start = RetraceStart(1);
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(samples - samples_));
  std::size_t next_change = 0;
  for (; samples_ < samples; ++samples_) {
    const Dots at = start + samples_ * kDotsPerSecond / kAudioRate;
    while (next_change < changes_.size() && changes_[next_change].at <= at) {
      tone_ = changes_[next_change++].hertz;
    }
    float value = 0.0f;
    if (tone_ > 0) {
      value = static_cast<float>(phase_ < 0.5 ? kToneAmplitude : -kToneAmplitude);
      phase_ += static_cast<double>(tone_) / kAudioRate;
      phase_ -= static_cast<double>(static_cast<long>(phase_));
    }
    out.push_back(value);
  }
  changes_.erase(changes_.begin(), changes_.begin() + static_cast<std::ptrdiff_t>(next_change));
  encoder_->WriteSamples(out);
  if (encoder_->failed()) error_ = encoder_->error();
}

// The module's entry: the loader in vpc_capture finds it by name.
extern "C" void scrollkit_video_recorder(const std::string& path, const VideoSettings& settings,
                                         std::unique_ptr<Observer>& recorder, std::string& error) {
  auto video = std::make_unique<VideoRecorder>(path, settings);
  // Read before the move, which leaves video empty. The recorder is handed over even after a
  // failed start, so the caller has to look at error.
  error = video->error();
  recorder = std::move(video);
}

}  // namespace vpc
