// SPDX-License-Identifier: MIT
#include "vpc/capture/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "vpc/base/atomic_file.h"
#include "vpc/base/screen_geometry.h"
#include "vpc/capture/picture.h"
#include "vpc/core/default_palette.h"
#include "vpc/core/machine.h"

namespace vpc {

namespace {

// Turns the machine states handed to the recorder into an animated GIF. Each state becomes a frame
// of palette indices and is compared with the pending picture; if nothing differs, only the
// pending delay can grow, otherwise the pending picture is written and the new one takes its
// place. A picture is therefore written one step late, once its duration is known, and Finish must
// flush the last one. GifWriter fits the changed box to the canvas, chooses a colour table and
// encodes through giflib into an atomic file, which is committed only if no error was recorded.
constexpr int kMaxDelay = 65535;  // the GIF delay field is 16 bits

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool Empty() const { return right <= left || bottom <= top; }
};

// The layout is 0x00RRGGBB: 255, 128, 0 gives 0xFF8000. MakeMap takes the bytes apart in the same
// order.
std::uint32_t Pack(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

// The text colours as the pictures show them.
std::array<std::uint32_t, 16> TextColourTable() {
  const auto& source = TextColours();
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = Pack(ExpandComponent(source[3 * i]), ExpandComponent(source[3 * i + 1]),
                      ExpandComponent(source[3 * i + 2]));
  }
  return colours;
}

// The pixels whose colour differs between two pictures of the same size.
Box ChangedBox(const GifRecorder::Frame& a, const GifRecorder::Frame& b) {
  // Rows of different sizes cannot be compared, and a mode change redraws everything, so the whole
  // new picture counts as changed.
  if (a.mode != b.mode || a.width != b.width || a.height != b.height) {
    return Box{0, 0, b.width, b.height};
  }
  const bool same_colours = a.colours == b.colours;
  // Starts inside out (left at the width, right at 0), so the min and max below work from the
  // first differing row, and a box that no row touched reports Empty.
  Box box{b.width, b.height, 0, 0};
  const auto width = static_cast<std::size_t>(b.width);
  for (int y = 0; y < b.height; ++y) {
    const std::uint8_t* row_a = a.pixels.data() + static_cast<std::size_t>(y) * width;
    const std::uint8_t* row_b = b.pixels.data() + static_cast<std::size_t>(y) * width;
    // Equal indices mean equal pixels only while both colour tables agree; after a palette change
    // each pixel has to be looked up.
    if (same_colours && std::memcmp(row_a, row_b, width) == 0) continue;
    int first = -1;
    int last = -1;
    for (int x = 0; x < b.width; ++x) {
      const auto i = static_cast<std::size_t>(x);
      // With different tables the colours are compared, not the indices, so changing a palette
      // entry that no pixel uses does not count as a change.
      const bool differs =
          same_colours ? row_a[i] != row_b[i] : a.colours[row_a[i]] != b.colours[row_b[i]];
      if (differs) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) continue;
    box.left = std::min(box.left, first);
    box.right = std::max(box.right, last + 1);
    box.top = std::min(box.top, y);
    // Rows are visited from top to bottom, so the latest differing row is also the lowest and
    // needs no max.
    box.bottom = y + 1;
  }
  return box;
}

// GIF colour tables hold a power of two entries, at least 2: a count of 1 gives 2, 5 gives 8 and
// 256 stays 256.
int TableSize(int count) {
  int size = 2;
  while (size < count) size *= 2;
  return size;
}

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapDeleter>;

ColourMap MakeMap(const std::uint32_t* colours, int count) {
  const int size = TableSize(count);
  // Entries past count stay black; they only pad the table to its power of two, and no pixel
  // refers to them.
  std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
  for (int i = 0; i < count; ++i) {
    const std::uint32_t c = colours[i];
    entries[static_cast<std::size_t>(i)] =
        GifColorType{static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                     static_cast<GifByteType>(c)};
  }
  return ColourMap(GifMakeMapObject(size, entries.data()));
}

}  // namespace

// giflib's encoder behind the recorder: the screen descriptor from the first
// frame, then one image per frame.
class GifWriter {
 public:
  // The GIF goes through the atomic writer: the target appears only when
  // the recording is complete, and a failure leaves the old file.
  explicit GifWriter(const std::string& path) {
    path_ = path;
    if (!file_.Open(path, error_)) return;
    int error = 0;
    // giflib keeps the address of file_ and hands it back to Output as UserData, so this object
    // must not move while the GIF is open; copying is deleted.
    gif_ = EGifOpen(&file_, &GifWriter::Output, &error);
    if (gif_ == nullptr) {
      file_.Discard();
      error_ = "cannot write " + path + ": " + GifErrorString(error);
    }
  }
  ~GifWriter() { Close(); }
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  const std::string& error() const { return error_; }

  void Write(const GifRecorder::Frame& frame, Box box, int delay, unsigned scale) {
    // After the first failure every later frame is dropped, so error_ keeps the original cause.
    if (gif_ == nullptr || !error_.empty()) return;
    if (!started_ && !Start(frame, scale)) return;
    // Canvas pixel c shows frame pixel c * frame_size / canvas_size.
    const auto to_canvas = [](int n, int frame_size, int canvas_size) {
      // Rounds up, to find the first canvas pixel that shows frame pixel n or a later one. With
      // 640 columns halved to 320, n = 3 gives (960 + 639) / 640 = 2, and canvas pixel 2 shows
      // frame pixel 4.
      return (n * canvas_size + frame_size - 1) / frame_size;
    };
    int left = to_canvas(box.left, frame.width, width_);
    int right = to_canvas(box.right, frame.width, width_);
    int top = to_canvas(box.top, frame.height, height_);
    int bottom = to_canvas(box.bottom, frame.height, height_);
    // A change that a halved picture cannot show still makes a frame.
    left = std::min(left, width_ - 1);
    // Rounding up can land just outside the canvas: row 399 of 400 on a 200-row canvas gives 200,
    // which is pulled back to 199. The max below then keeps the box at least one pixel high.
    top = std::min(top, height_ - 1);
    right = std::max(right, left + 1);
    bottom = std::max(bottom, top + 1);
    const int w = right - left;
    const int h = bottom - top;

    // The frame's pixels in this box, as indices of the frame's colours.
    // One buffer for the whole recording, grown to the largest box.
    std::vector<GifPixelType>& indices = indices_;
    indices.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::array<bool, 256> used{};
    for (int y = 0; y < h; ++y) {
      // The inverse of to_canvas, rounding down: it repeats source rows when the canvas is larger
      // and skips some when it is smaller.
      const int source_y = (top + y) * frame.height / height_;
      const std::uint8_t* row = frame.pixels.data() + static_cast<std::size_t>(source_y) *
                                                          static_cast<std::size_t>(frame.width);
      GifPixelType* out =
          indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
      for (int x = 0; x < w; ++x) {
        const std::uint8_t index = row[(left + x) * frame.width / width_];
        out[x] = index;
        used[index] = true;
      }
    }

    // The global table serves when every colour used is the global one.
    bool global = true;
    for (int i = 0; i < 256 && global; ++i) {
      // An index at or past global_count_ has no entry in the file's global table, even though
      // global_ remembers all 256 colours of the first picture.
      if (used[static_cast<std::size_t>(i)] &&
          (i >= global_count_ ||
           frame.colours[static_cast<std::size_t>(i)] != global_[static_cast<std::size_t>(i)])) {
        global = false;
      }
    }
    ColourMap local;
    if (!global) {
      // A table of just the colours this box uses keeps the frame small.
      std::array<std::uint8_t, 256> remap{};
      std::array<std::uint32_t, 256> colours{};
      int count = 0;
      for (std::size_t i = 0; i < 256; ++i) {
        if (!used[i]) continue;
        const std::uint32_t colour = frame.colours[i];
        int found = 0;
        while (found < count && colours[static_cast<std::size_t>(found)] != colour) ++found;
        // Indices that share a colour share one entry. At most 256 distinct colours can occur, so
        // found always fits the 8-bit remap.
        if (found == count) colours[static_cast<std::size_t>(count++)] = colour;
        remap[i] = static_cast<std::uint8_t>(found);
      }
      for (GifPixelType& index : indices) index = remap[index];
      local = MakeMap(colours.data(), count);
    }

    GraphicsControlBlock control{};
    // The previous picture stays on the canvas, which is what allows a frame to hold only the
    // changed box.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const auto length = EGifGCBToExtension(&control, extension);
    // The control extension applies to the image that follows it, so it has to be written first. A
    // null local table makes that image use the global one.
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
            GIF_OK ||
        EGifPutImageDesc(gif_, left, top, w, h, false, local.get()) != GIF_OK) {
      return Failed();
    }
    for (int y = 0; y < h; ++y) {
      if (EGifPutLine(gif_,
                      indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                      w) != GIF_OK) {
        return Failed();
      }
    }
  }

  // Ends a recording that was never finished: nothing is written.
  void Abandon() {
    // Setting an error before Close is what makes Close discard the file instead of committing it.
    if (error_.empty()) error_ = "cannot write " + path_ + ": the recording was abandoned";
    Close();
  }

  void Close() {
    if (gif_ == nullptr) return;
    int error = 0;
    // Closing still sends the last bytes through Output, so the file can be committed or discarded
    // only afterwards, and an error found here counts too.
    if (EGifCloseFile(gif_, &error) != GIF_OK && error_.empty()) {
      error_ = Reason(error);
    }
    // Makes a second Close do nothing; the destructor calls it again after Finish or Abandon.
    gif_ = nullptr;
    if (!error_.empty()) {
      file_.Discard();
    } else {
      file_.Commit(error_);
    }
  }

 private:
  bool Start(const GifRecorder::Frame& first, unsigned scale) {
    started_ = true;
    width_ = first.width * static_cast<int>(scale);
    height_ = first.height * static_cast<int>(scale);
    // The global table is cut to the highest index the first picture uses: highest index 9 needs
    // 10 entries and gets 16. Colours beyond that are left to local tables.
    int highest = 0;
    for (const std::uint8_t index : first.pixels) highest = std::max(highest, int{index});
    global_count_ = TableSize(highest + 1);
    global_ = first.colours;
    const ColourMap map = MakeMap(global_.data(), global_count_);
    // The version is part of the header written with the screen descriptor, so it must be set
    // before it; the extensions used here belong to GIF89a.
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, width_, height_, 8, 0, map.get()) != GIF_OK) return Failed(), false;
    // Loop for ever.
    static const GifByteType kNetscape[] = "NETSCAPE2.0";
    // Sub-block number 1, then a 16-bit repeat count with the low byte first; 0 means without end.
    const GifByteType loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 11, kNetscape) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 3, loop) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK) {
      return Failed(), false;
    }
    return true;
  }

  void Failed() {
    if (error_.empty()) error_ = Reason(gif_->Error);
  }

  // A failed write names the system's reason (a full disk), not giflib's.
  std::string Reason(int gif_error) const {
    const int write_error = file_.write_error();
    return "cannot write " + path_ + ": " +
           (write_error != 0 ? std::strerror(write_error) : GifErrorString(gif_error));
  }

  static int Output(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* file = static_cast<AtomicFile*>(gif->UserData);
    if (count <= 0) return 0;
    // giflib takes a count other than the one it asked for as a failed write, so 0 reports the
    // failure to it.
    return file->Write({bytes, static_cast<std::size_t>(count)}) ? count : 0;
  }

  std::string path_;
  AtomicFile file_;
  GifFileType* gif_ = nullptr;
  std::string error_;
  std::vector<GifPixelType> indices_;
  bool started_ = false;
  int width_ = 0;
  int height_ = 0;
  std::array<std::uint32_t, 256> global_{};
  int global_count_ = 0;
};

void MakeFrame(const MachineState& state, GifRecorder::Frame& frame) {
  frame.mode = state.mode;
  // Text mode fills only the first 16 entries, and the frame may be a reused one from mode 13h.
  // Leftover colours would make ChangedBox see different tables.
  frame.colours.fill(0);
  if (state.mode == 0x13) {
    frame.width = kGraphicsWidth;
    frame.height = kGraphicsHeight;
    frame.pixels.assign(state.video.begin(), state.video.begin() + kGraphicsPixels);
    for (std::size_t i = 0; i < 256; ++i) {
      frame.colours[i] =
          Pack(ExpandComponent(state.dac[3 * i]), ExpandComponent(state.dac[3 * i + 1]),
               ExpandComponent(state.dac[3 * i + 2]));
    }
    return;
  }
  static const std::array<std::uint32_t, 16> text_colours = TextColourTable();
  // Rendered at scale 1 whatever the recorder's scale is; GifWriter does the enlarging.
  const Picture picture = RenderPicture(state, 1);
  frame.width = picture.width;
  frame.height = picture.height;
  std::copy(text_colours.begin(), text_colours.end(), frame.colours.begin());
  frame.pixels.resize(static_cast<std::size_t>(picture.width) *
                      static_cast<std::size_t>(picture.height));
  // Neighbouring pixels mostly share a colour, so the last index found is tried before the table
  // is searched. This needs the rendered colours to equal text_colours exactly; one that matched
  // none would become 15.
  std::uint8_t last = 0;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const std::uint8_t* rgb = picture.rgb.data() + 3 * i;
    const std::uint32_t colour = Pack(rgb[0], rgb[1], rgb[2]);
    if (text_colours[last] != colour) {
      last = 0;
      while (last < 15 && text_colours[last] != colour) ++last;
    }
    frame.pixels[i] = last;
  }
}

GifRecorder::GifRecorder(std::string path, unsigned scale)
    : path_(std::move(path)),
      scale_(std::max(scale, 1u)),
      writer_(std::make_unique<GifWriter>(path_)) {
  // An open failure shows in ok() straight after construction, and Offer then ignores every
  // picture.
  error_ = writer_->error();
}

// A recording that was not finished (the process stops for another
// recorder's failure) leaves no file.
GifRecorder::~GifRecorder() {
  if (!finished_) writer_->Abandon();
}

void GifRecorder::OnRetrace(std::uint64_t, const MachineState& state) {
  // Every second retrace is kept; the one between is part of its time.
  if (retraces_seen_++ % 2 != 0) return;
  // kept_ advances even when the picture turns out unchanged, so the 3, 3, 3, 3, 3, 3, 2 pattern
  // stays in step with time.
  Offer(state, RetraceDelay(kept_++));
}

void GifRecorder::OnRead(std::uint64_t, const MachineState& state) {
  // RetraceDelay gives only 2 or 3, so 0 is free to mark a read.
  Offer(state, 0);
}

void GifRecorder::OnFinal(const MachineState& state) {
  if (!Finish(&state)) RecorderFailed(error_);
}

// delay 0: a keyboard read, shown kKeyPause when it changed the screen.
void GifRecorder::Offer(const MachineState& state, int delay) {
  if (finished_ || !ok()) return;
  MakeFrame(state, scratch_);
  if (!have_pending_) {
    // Swapping passes the pixel buffers back and forth instead of copying them; the old contents
    // of scratch_ are overwritten by the next MakeFrame.
    std::swap(pending_, scratch_);
    have_pending_ = true;
    pending_left_ = pending_top_ = 0;
    pending_right_ = pending_.width;
    pending_bottom_ = pending_.height;
    pending_delay_ = delay == 0 ? kKeyPause : delay;
    return;
  }
  const Box box = ChangedBox(pending_, scratch_);
  if (box.Empty()) {
    // A read that changed nothing adds neither a frame nor time.
    if (delay == 0) return;
    // At 65534 a further 3 would not fit the field: the picture is written with 65534, and the
    // one-pixel repeat starts at 3.
    if (pending_delay_ + delay > kMaxDelay) {
      // The picture stays on: one pixel again, so the delay can go on.
      WritePending();
      pending_left_ = pending_top_ = 0;
      pending_right_ = pending_bottom_ = 1;
      pending_delay_ = 0;
    }
    pending_delay_ += delay;
    return;
  }
  // Must come before the swap and the new box, because it writes pending_ with the box and delay
  // that belong to it.
  WritePending();
  std::swap(pending_, scratch_);
  pending_left_ = box.left;
  pending_top_ = box.top;
  pending_right_ = box.right;
  pending_bottom_ = box.bottom;
  pending_delay_ = delay == 0 ? kKeyPause : delay;
}

void GifRecorder::WritePending() {
  writer_->Write(pending_, Box{pending_left_, pending_top_, pending_right_, pending_bottom_},
                 pending_delay_, scale_);
}

bool GifRecorder::Finish(const MachineState* final_state) {
  // Calling it again changes nothing and reports the same result.
  if (finished_) return ok();
  // A run with no retrace and no read shows its final screen.
  if (!have_pending_ && final_state != nullptr) Offer(*final_state, 0);
  // Set only after the Offer above, which would otherwise refuse the final screen.
  finished_ = true;
  if (have_pending_ && ok()) WritePending();
  writer_->Close();
  // Errors met while writing frames stay in the writer until they are copied here, after Close has
  // settled the file.
  if (ok()) error_ = writer_->error();
  return ok();
}

}  // namespace vpc
