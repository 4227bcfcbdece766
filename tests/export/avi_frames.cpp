// SPDX-License-Identifier: MIT
#include "tests/export/avi_frames.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixfmt.h>
}

namespace sktest {

namespace {

// Turns a recorded video into palette indices and 6-bit colours. DecodeIndexedVideo opens the
// container, picks one video stream and sends its packets to a decoder; after each packet it
// drains the finished frames, and Keep copies each one into the result. The small functors let
// unique_ptr release the library's objects on every way out, the throws included.
struct FormatCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// DOSBox widens a 6-bit DAC component v to v << 2 | v >> 4.
std::uint8_t SixBits(std::uint32_t component) {
  // Dropping the two low bits undoes the widening, since they only repeat the top of v: 32 becomes
  // 128 | 2 = 130, and 130 >> 2 is 32 again.
  return static_cast<std::uint8_t>(component >> 2);
}

void Keep(const AVFrame& frame, IndexedVideo& video) {
  // The copies below rely on this layout: one index byte per pixel in data[0] and 256 palette
  // words in data[1].
  if (frame.format != AV_PIX_FMT_PAL8) throw std::runtime_error("the video is not 8-bit indexed");
  IndexedFrame kept;
  kept.pixels.resize(static_cast<std::size_t>(frame.width) *
                     static_cast<std::size_t>(frame.height));
  // Rows go one at a time because the decoder's rows lie linesize bytes apart, which may be more
  // than the width; the kept pixels have no gaps.
  for (int y = 0; y < frame.height; ++y) {
    std::memcpy(
        kept.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width),
        frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0],
        static_cast<std::size_t>(frame.width));
  }
  std::uint32_t palette[256];
  std::memcpy(palette, frame.data[1], sizeof palette);
  // A palette word is 0xAARRGGBB in the machine's byte order, so red is at bit 16; alpha is
  // dropped.
  for (std::size_t i = 0; i < 256; ++i) {
    kept.dac[3 * i] = SixBits(palette[i] >> 16 & 0xFF);
    kept.dac[3 * i + 1] = SixBits(palette[i] >> 8 & 0xFF);
    kept.dac[3 * i + 2] = SixBits(palette[i] & 0xFF);
  }
  // The size is that of the frame kept last; a video without frames stays 0 x 0.
  video.width = frame.width;
  video.height = frame.height;
  video.frames.push_back(std::move(kept));
}

}  // namespace

IndexedVideo DecodeIndexedVideo(const std::filesystem::path& file) {
  const std::string name = file.string();
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, name.c_str(), nullptr, nullptr) < 0) {
    throw std::runtime_error("cannot open " + name);
  }
  // Ownership starts only here, as a failed open leaves no context to close.
  std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
  if (avformat_find_stream_info(format.get(), nullptr) < 0) {
    throw std::runtime_error("no streams in " + name);
  }
  const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) throw std::runtime_error("no video in " + name);
  const AVCodecParameters* parameters = format->streams[stream]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr) throw std::runtime_error("no decoder for the video of " + name);
  std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
  if (avcodec_parameters_to_context(decoder.get(), parameters) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0) {
    throw std::runtime_error("cannot decode the video of " + name);
  }
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  IndexedVideo video;
  // One packet can yield no frame or several, so this receives until the decoder wants more input
  // or has ended.
  const auto drain = [&] {
    while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
      Keep(*frame, video);
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    if (packet->stream_index == stream) {
      if (avcodec_send_packet(decoder.get(), packet.get()) < 0) {
        av_packet_unref(packet.get());
        throw std::runtime_error("a damaged frame in " + name);
      }
      drain();
    }
    av_packet_unref(packet.get());
  }
  // A null packet marks the end of the input; the last drain then collects frames the decoder
  // still held back.
  avcodec_send_packet(decoder.get(), nullptr);
  drain();
  return video;
}

}  // namespace sktest
