// SPDX-License-Identifier: MIT
#include "tools/interchange/colour_match.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>

#include "vpc/base/colour.h"

namespace interchange {

namespace {

// Turns decoded pictures into indices of one shared palette. Palette pictures whose tables agree
// pass through with their indices untouched; otherwise the pictures are widened to RGBA, given a
// background colour where no pixel is transparent, and looked up pixel by pixel in a Matcher.
// Colours are compared as keys of six bits a component, so shades that reduce to the same key
// count as equal. The palette has to be settled before the Matcher is built, because the Matcher
// indexes it once and keeps a reference to it.
constexpr std::uint8_t kOpaqueAlpha = 128;

// A colour in 6-bit components, packed into 18 bits.
using Key = std::uint32_t;

Key KeyOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return Key{vpc::ReduceComponent(r)} << 12 | Key{vpc::ReduceComponent(g)} << 6 |
         vpc::ReduceComponent(b);
}

// Palette bytes may be above 63, so each is cut to its low six bits before packing; without the
// mask a high byte would spill into its neighbour's bits. Components 1, 2, 3 give 1 * 4096 + 2 *
// 64 + 3 = 4227.
Key EntryKey(const fontlib::Palette& palette, std::size_t i) {
  return Key{palette[3 * i] & 63u} << 12 | Key{palette[3 * i + 1] & 63u} << 6 |
         (palette[3 * i + 2] & 63u);
}

// Colours past kMaxColours are dropped before the conversion; a shorter table goes in at its own
// length.
fontlib::Palette Reduced(const std::vector<Rgb>& colours) {
  ColourTable table;
  table.colours.assign(colours.begin(),
                       colours.begin() + static_cast<std::ptrdiff_t>(
                                             std::min<std::size_t>(colours.size(), kMaxColours)));
  return ToPackPalette(table);
}

// A palette picture keeps its indices when index 0 is its only transparent entry.
bool KeepsIndices(const PngImage& image) {
  if (!image.indexed) return false;
  // Index 0 is not tested, as it may be transparent or not. Entries past the end of palette_alpha
  // count as opaque, so an empty alpha table keeps the indices.
  for (std::size_t i = 1; i < image.palette_alpha.size(); ++i) {
    if (image.palette_alpha[i] < kOpaqueAlpha) return false;
  }
  return true;
}

// The picture as RGBA, whatever it was.
std::vector<std::uint8_t> RgbaOf(const PngImage& image) {
  if (!image.indexed) return image.pixels;
  std::vector<std::uint8_t> rgba;
  rgba.reserve(image.pixels.size() * 4);
  for (const std::uint8_t index : image.pixels) {
    // An index past the palette takes a default Rgb instead of reading out of range, and one past
    // the alpha table is opaque.
    const Rgb colour = index < image.palette.size() ? image.palette[index] : Rgb{};
    const std::uint8_t alpha =
        index < image.palette_alpha.size() ? image.palette_alpha[index] : 255;
    rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, alpha});
  }
  return rgba;
}

struct Colours {
  std::vector<std::uint8_t> rgba;
  bool has_alpha = false;
  // Has a meaning only while has_alpha is false; Drawn ignores it otherwise.
  Key background = 0;
};

// Whether pixel i of a picture is drawn (neither transparent nor background).
bool Drawn(const Colours& picture, std::size_t i) {
  const std::uint8_t* p = &picture.rgba[4 * i];
  if (picture.has_alpha) return p[3] >= kOpaqueAlpha;
  // The keys are compared, not the bytes, so a pixel that differs from the background only in bits
  // the reduction drops also counts as background.
  return KeyOf(p[0], p[1], p[2]) != picture.background;
}

// A palette of the pictures' own colours: entry 0 the background, then the
// colours in order of first appearance, or the 255 most used when there are more.
fontlib::Palette PaletteOfColours(const std::vector<Colours>& pictures) {
  struct Use {
    std::size_t first = 0;
    std::size_t count = 0;
  };
  std::map<Key, Use> uses;
  // Runs on over all pictures and counts undrawn pixels too, so Use::first is a different position
  // for each colour and puts colours of later pictures after those of earlier ones.
  std::size_t seen = 0;
  for (const Colours& picture : pictures) {
    for (std::size_t i = 0; i < picture.rgba.size() / 4; ++i, ++seen) {
      if (!Drawn(picture, i)) continue;
      const std::uint8_t* p = &picture.rgba[4 * i];
      // try_emplace leaves an existing entry alone, so first keeps the position of the colour's
      // first pixel while count grows.
      auto [at, fresh] = uses.try_emplace(KeyOf(p[0], p[1], p[2]), Use{seen, 0});
      ++at->second.count;
    }
  }
  std::vector<std::pair<Key, Use>> order(uses.begin(), uses.end());
  // One entry is held back for the background. Sorting by use, with ties going to the earlier
  // colour, decides which colours stay; the second sort below then restores the order of
  // appearance.
  if (order.size() > kMaxColours - 1) {
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
      return a.second.count != b.second.count ? a.second.count > b.second.count
                                              : a.second.first < b.second.first;
    });
    order.resize(kMaxColours - 1);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
  fontlib::Palette palette{};
  // There is one entry 0 for all pictures, so the first picture's background fills it, or black if
  // that picture has transparency. Background pixels of the others become index 0 as well and then
  // show this colour.
  const Key background = pictures.empty() || pictures[0].has_alpha ? 0 : pictures[0].background;
  palette[0] = static_cast<std::uint8_t>(background >> 12);
  palette[1] = static_cast<std::uint8_t>((background >> 6) & 63);
  palette[2] = static_cast<std::uint8_t>(background & 63);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Key key = order[i].first;
    palette[3 * (i + 1)] = static_cast<std::uint8_t>(key >> 12);
    palette[3 * (i + 1) + 1] = static_cast<std::uint8_t>((key >> 6) & 63);
    palette[3 * (i + 1) + 2] = static_cast<std::uint8_t>(key & 63);
  }
  return palette;
}

// Finds entries for colours: exact ones first (the lowest entry from 1 up,
// entry 0 last), otherwise the nearest of entries 1..255.
class Matcher {
 public:
  explicit Matcher(const fontlib::Palette& palette) : palette_(palette) {
    exact_[EntryKey(palette, 0)] = 0;
    // Running downwards lets a lower entry overwrite a higher one, and entry 0, put in first,
    // gives way to any equal entry. If entries 0, 5 and 9 share a colour, its key ends at 5, so a
    // drawn pixel of that colour stays drawn.
    for (std::size_t i = kMaxColours - 1; i >= 1; --i)
      exact_[EntryKey(palette, i)] = static_cast<std::uint8_t>(i);
  }

  // The entry and whether it is exact.
  std::pair<std::uint8_t, bool> Find(Key key) const {
    const auto exact = exact_.find(key);
    if (exact != exact_.end()) return {exact->second, true};
    const auto cached = nearest_.find(key);
    if (cached != nearest_.end()) return {cached->second, false};
    // The search starts at entry 1, so an inexact colour never becomes the transparent entry 0.
    // The strict comparison below keeps the lowest entry on a tie.
    std::uint8_t best = 1;
    long best_distance = std::numeric_limits<long>::max();
    const auto component = [](Key k, int shift) {
      return static_cast<long>(vpc::ExpandComponent(static_cast<std::uint8_t>((k >> shift) & 63)));
    };
    for (std::size_t i = 1; i < kMaxColours; ++i) {
      const Key entry = EntryKey(palette_, i);
      long distance = 0;
      for (const int shift : {12, 6, 0}) {
        const long d = component(key, shift) - component(entry, shift);
        distance += d * d;
      }
      if (distance < best_distance) {
        best_distance = distance;
        best = static_cast<std::uint8_t>(i);
      }
    }
    nearest_[key] = best;
    return {best, false};
  }

 private:
  // A reference, so the palette must outlive the matcher and stay unchanged: exact_ is built once
  // and nearest_ is never cleared.
  const fontlib::Palette& palette_;
  std::map<Key, std::uint8_t> exact_;
  // Remembers full searches, which is why the const Find may write to it; threads sharing one
  // matcher would need a lock.
  mutable std::map<Key, std::uint8_t> nearest_;
};

}  // namespace

MatchedPictures MatchPictures(std::span<const PngImage> images, const MatchOptions& options) {
  MatchedPictures result;
  // Palette pictures with one shared table (or the given palette's) keep their indices.
  const bool all_keep = !images.empty() && std::all_of(images.begin(), images.end(), KeepsIndices);
  if (all_keep) {
    const fontlib::Palette first = Reduced(images[0].palette);
    bool same = true;
    for (const PngImage& image : images) same = same && Reduced(image.palette) == first;
    // A given palette that differs sends even agreeing tables through the colour search, because
    // their indices would point at other colours. On the path taken here colour_pixels and moved
    // stay 0.
    if (same && (!options.palette || *options.palette == first)) {
      result.palette = first;
      result.origin = options.palette ? PaletteOrigin::kGiven : PaletteOrigin::kPictureTable;
      for (const PngImage& image : images)
        result.pictures.push_back({image.width, image.height, image.pixels});
      return result;
    }
  }

  std::vector<Colours> pictures;
  for (const PngImage& image : images) {
    Colours colours{RgbaOf(image), false, 0};
    // Transparency counts where a pixel uses it: a wholly opaque RGBA
    // picture has a background colour like a picture without alpha.
    for (std::size_t i = 3; i < colours.rgba.size() && !colours.has_alpha; i += 4)
      colours.has_alpha = colours.rgba[i] < kOpaqueAlpha;
    // The emptiness test is needed even when options.background is set, since value_or evaluates
    // its argument, the top-left pixel, either way.
    if (!colours.has_alpha && !colours.rgba.empty()) {
      const Rgb background =
          options.background.value_or(Rgb{colours.rgba[0], colours.rgba[1], colours.rgba[2]});
      colours.background = KeyOf(background.r, background.g, background.b);
    }
    pictures.push_back(std::move(colours));
  }
  if (options.palette) {
    result.palette = *options.palette;
    result.origin = PaletteOrigin::kGiven;
  } else if (!images.empty() && !images[0].suggested.empty()) {
    result.palette = Reduced(images[0].suggested);
    result.origin = PaletteOrigin::kPictureTable;
  } else {
    result.palette = PaletteOfColours(pictures);
    result.origin = PaletteOrigin::kPictureColours;
  }
  const Matcher matcher(result.palette);
  for (std::size_t p = 0; p < pictures.size(); ++p) {
    IndexedPicture picture{images[p].width, images[p].height, {}};
    const std::size_t count = pictures[p].rgba.size() / 4;
    picture.indices.resize(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
      // Undrawn pixels keep the 0 that resize put there and are left out of colour_pixels.
      if (!Drawn(pictures[p], i)) continue;
      const std::uint8_t* px = &pictures[p].rgba[4 * i];
      const auto [entry, exact] = matcher.Find(KeyOf(px[0], px[1], px[2]));
      picture.indices[i] = entry;
      ++result.colour_pixels;
      if (!exact) ++result.moved;
    }
    result.pictures.push_back(std::move(picture));
  }
  return result;
}

}  // namespace interchange
