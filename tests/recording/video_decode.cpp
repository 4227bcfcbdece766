// SPDX-License-Identifier: MIT
#include "tests/recording/video_decode.h"

#include <memory>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace sktest {

namespace {

// Decodes a file with one video and one audio stream through FFmpeg into per-frame 320x200 RGB
// screens, timestamps and a run of float audio samples. Closer lets unique_ptr release each FFmpeg
// object by its own call, so the throws below need no cleanup. DecodeVideo opens a decoder for
// each stream, feeds packets in file order, and drains the matching decoder after each one. Video
// frames pass through ToRgb, which picks the converter by pixel format, before being reduced to
// one sample per 5x6 block.
struct Closer {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Adding 0.5 before the cast rounds to nearest: 99.6 becomes 100.1 and is cut to 100. Values
// outside 0 to 255 are pinned first, since casting them would not be defined.
std::uint8_t Clamp(double value) {
  return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value + 0.5);
}

// BT.709 studio range back to RGB, each pixel with its 2x2 block's chroma.
std::vector<std::uint8_t> FromYuv420(const AVFrame& frame) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame.width * frame.height * 3));
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      // Luma 16 maps to 0 and 235 to 1, while chroma 128 means no colour. Rows are stepped by
      // linesize, not width, because FFmpeg may pad them.
      const double luma = (frame.data[0][y * frame.linesize[0] + x] - 16) / 219.0;
      const double cb = (frame.data[1][(y / 2) * frame.linesize[1] + x / 2] - 128) / 224.0;
      const double cr = (frame.data[2][(y / 2) * frame.linesize[2] + x / 2] - 128) / 224.0;
      const double r = luma + 1.5748 * cr;
      const double b = luma + 1.8556 * cb;
      // Green has no difference signal of its own, so it is solved from luma = 0.2126 r + 0.7152 g
      // + 0.0722 b. Red and blue must therefore be computed first.
      const double g = (luma - 0.2126 * r - 0.0722 * b) / 0.7152;
      std::uint8_t* out = &rgb[static_cast<std::size_t>((y * frame.width + x) * 3)];
      out[0] = Clamp(r * 255);
      out[1] = Clamp(g * 255);
      out[2] = Clamp(b * 255);
    }
  }
  return rgb;
}

std::vector<std::uint8_t> FromPlanarRgb(const AVFrame& frame) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame.width * frame.height * 3));
  constexpr int kPlaneOfChannel[3] = {2, 0, 1};  // GBRP: red in plane 2
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int plane = kPlaneOfChannel[c];
        rgb[static_cast<std::size_t>((y * frame.width + x) * 3 + c)] =
            frame.data[plane][y * frame.linesize[plane] + x];
      }
    }
  }
  return rgb;
}

// Only these two layouts are converted; any other format throws, so a change of encoder output
// shows up as an error instead of wrong colours.
std::vector<std::uint8_t> ToRgb(const AVFrame& frame) {
  switch (frame.format) {
    case AV_PIX_FMT_YUV420P:
      return FromYuv420(frame);
    case AV_PIX_FMT_GBRP:
      return FromPlanarRgb(frame);
    default:
      throw std::runtime_error(std::string("unexpected pixel format ") +
                               av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame.format)));
  }
}

}  // namespace

DecodedVideo DecodeVideo(const std::filesystem::path& file) {
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0) {
    throw std::runtime_error("cannot open " + file.string());
  }
  // Takes ownership straight after opening, so every later throw closes the input.
  std::unique_ptr<AVFormatContext, Closer> format(raw);
  if (avformat_find_stream_info(format.get(), nullptr) < 0) {
    throw std::runtime_error("cannot read the streams of " + file.string());
  }
  DecodedVideo video;
  // Slot 0 holds the video decoder and slot 1 the one for a non-video stream; drain uses the same
  // numbers.
  std::unique_ptr<AVCodecContext, Closer> decoders[2];
  int video_index = -1;
  int audio_index = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) throw std::runtime_error("no decoder for a stream");
    const bool is_video = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    auto& decoder = decoders[is_video ? 0 : 1];
    decoder.reset(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    decoder->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
      throw std::runtime_error("cannot open a decoder");
    }
    if (is_video) {
      video_index = static_cast<int>(i);
      video.rate_num = stream->avg_frame_rate.num;
      video.rate_den = stream->avg_frame_rate.den;
    } else {
      audio_index = static_cast<int>(i);
      video.audio_rate = stream->codecpar->sample_rate;
    }
  }
  // Both indexes must be valid from here on: the next line indexes the streams with one, and the
  // read loop relies on both decoders.
  if (video_index < 0 || audio_index < 0) throw std::runtime_error("a stream is missing");
  const AVRational video_base = format->streams[video_index]->time_base;

  std::unique_ptr<AVFrame, Closer> frame(av_frame_alloc());
  std::unique_ptr<AVPacket, Closer> packet(av_packet_alloc());
  // Takes every frame the decoder has ready and stops at the first nonzero result, which includes
  // the ordinary case of needing more input. One packet can yield no frame or several.
  const auto drain = [&](int which) {
    AVCodecContext* decoder = decoders[which].get();
    while (avcodec_receive_frame(decoder, frame.get()) == 0) {
      if (which == 0) {
        video.width = frame->width;
        video.height = frame->height;
        video.pixel_format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame->format));
        // Ticks times the stream's time base gives seconds.
        video.times.push_back(static_cast<double>(frame->best_effort_timestamp) *
                              av_q2d(video_base));
        const std::vector<std::uint8_t> rgb = ToRgb(*frame);
        std::vector<std::uint8_t> screen(320 * 200 * 3);
        // Stays true only if the frame is 1600x1200 and every pixel equals the centre of its 5x6
        // block, so one blended pixel clears it.
        bool uniform = frame->width == 1600 && frame->height == 1200;
        for (int y = 0; uniform && y < frame->height; ++y) {
          for (int x = 0; x < frame->width; ++x) {
            const std::size_t at = static_cast<std::size_t>((y * frame->width + x) * 3);
            // Integer division finds the block, then 3 down and 2 across reach its centre: pixel x
            // 7, y 13 is compared with x 7, y 15.
            const std::size_t centre =
                static_cast<std::size_t>(((y / 6 * 6 + 3) * frame->width + x / 5 * 5 + 2) * 3);
            for (std::size_t c = 0; c < 3; ++c) uniform = uniform && rgb[at + c] == rgb[centre + c];
          }
        }
        // Samples each block's centre. A frame of another size skips this and leaves the screen
        // black, but is still pushed, so frames, times and blocks_uniform keep equal lengths.
        for (int y = 0; y < 200 && frame->width == 1600 && frame->height == 1200; ++y) {
          for (int x = 0; x < 320; ++x) {
            const std::size_t centre =
                static_cast<std::size_t>(((y * 6 + 3) * frame->width + x * 5 + 2) * 3);
            for (std::size_t c = 0; c < 3; ++c) {
              screen[static_cast<std::size_t>((y * 320 + x) * 3) + c] = rgb[centre + c];
            }
          }
        }
        video.frames.push_back(std::move(screen));
        video.blocks_uniform.push_back(uniform);
      } else {
        video.audio_samples += static_cast<std::uint64_t>(frame->nb_samples);
        for (int i = 0; i < frame->nb_samples; ++i) {
          // 16-bit samples are scaled to the float range from -1 up to just below 1: 16384 becomes
          // 0.5.
          const float value =
              frame->format == AV_SAMPLE_FMT_S16 || frame->format == AV_SAMPLE_FMT_S16P
                  ? reinterpret_cast<const std::int16_t*>(frame->data[0])[i] / 32768.0f
                  : reinterpret_cast<const float*>(frame->data[0])[i];
          video.audio.push_back(value);
        }
      }
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    const int which = packet->stream_index == video_index ? 0 : 1;
    avcodec_send_packet(decoders[which].get(), packet.get());
    av_packet_unref(packet.get());
    drain(which);
  }
  for (int which = 0; which < 2; ++which) {
    // A null packet tells the decoder that input has ended, so it hands over frames it was still
    // holding back. Without this the last ones could be lost.
    avcodec_send_packet(decoders[which].get(), nullptr);
    drain(which);
  }
  return video;
}

}  // namespace sktest
