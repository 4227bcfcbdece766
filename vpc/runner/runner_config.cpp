// SPDX-License-Identifier: MIT
#include "vpc/runner/runner_config.h"

#include <unistd.h>
#include <algorithm>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace vpc {

namespace {

// Packs a RunnerConfig into one string of `name=value;` fields, unpacks it again, and fetches that
// string from the environment when a program starts. Free text is written in hex or base 64, so a
// path or show line that holds ';', ',' or '.' cannot break a field apart. The decoder cuts at the
// next ';' and then at the first '=', which leaves the '=' padding of base 64 inside the value.
// Encoder and decoder share no table of names, so a new setting needs a line in both.
constexpr char kHex[] = "0123456789abcdef";

// The cast to unsigned char keeps bytes above 127 from becoming negative indexes into kHex; the
// byte 0x2F gives "2f".
std::string Hex(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 15]);
  }
  return out;
}

std::optional<std::string> Unhex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    // from_chars stops without an error at the first character that is no digit, so "4g" would
    // pass as 4; the check that both characters were used refuses it.
    const auto result = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    if (result.ec != std::errc{} || result.ptr != text.data() + i + 2) return std::nullopt;
    out.push_back(static_cast<char>(value));
  }
  return out;
}

// Texts go in base 64: a show's text of 64 KiB must fit the 128 KiB that
// Linux allows one environment string.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Takes three bytes at a time as a 24-bit group and cuts it into four 6-bit indexes, filling a
// short last group with zero bits. "Hi" has n = 2: the group is 0x486900, the indexes 18, 6 and 36
// give "SGk", and the fourth place becomes '='.
std::string Base64(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, text.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const auto byte = k < n ? static_cast<unsigned char>(text[i + k]) : 0u;
      group = (group << 8) | byte;
    }
    for (std::size_t k = 0; k < 4; ++k) {
      out.push_back(k <= n ? kBase64[(group >> (18 - 6 * k)) & 63] : '=');
    }
  }
  return out;
}

std::optional<std::string> Unbase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t group = 0;
    std::size_t pad = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char ch = text[i + k];
      std::uint32_t value = 0;
      if (ch == '=' && k >= 2 && i + 4 == text.size()) {
        ++pad;
      } else {
        // strchr also finds the string's closing zero, so without its own test a zero byte in the
        // input would pass as value 64. A nonzero pad here means a letter after '=', as in "SG=k".
        const char* at = std::strchr(kBase64, ch);
        if (ch == '\0' || at == nullptr || pad != 0) return std::nullopt;
        value = static_cast<std::uint32_t>(at - kBase64);
      }
      group = (group << 6) | value;
    }
    for (std::size_t k = 0; k < 3 - pad; ++k) {
      out.push_back(static_cast<char>((group >> (16 - 8 * k)) & 255));
    }
  }
  return out;
}

// Succeeds just when the whole text is one number in range: empty text, an overflow or trailing
// characters as in "12x" fail. A minus sign passes for signed types, so callers test the lower
// bound themselves.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

}  // namespace

std::string EncodeRunnerConfig(const RunnerConfig& config) {
  std::ostringstream out;
  out << "headless=" << (config.headless ? 1 : 0) << ';';
  out << "frames=" << config.frames << ';';
  out << "scale=" << config.recording.scale << ';';
  out << "keys=";
  for (const Keystroke& key : config.keys) {
    // A uint8_t would print as a character, hence the casts. A key with character 97 and scan code
    // 30 that is no break becomes "97.30.0,".
    out << static_cast<int>(key.character) << '.' << static_cast<int>(key.scan) << '.'
        << (key.is_break ? 1 : 0) << ',';
  }
  out << ';';
  out << "dump=" << Hex(config.recording.dump_dir) << ';';
  out << "png=" << Hex(config.recording.png_file) << ';';
  out << "gif=" << Hex(config.recording.gif_file) << ';';
  out << "video=" << Hex(config.recording.video_file) << ';';
  out << "vfps=" << config.recording.video_fps << ';';
  out << "lossless=" << (config.recording.video_lossless ? 1 : 0) << ';';
  out << "report=" << Hex(config.key_report) << ';';
  out << "fault=" << Hex(config.file_fault) << ';';
  out << "capture=" << Hex(config.capture_dir) << ';';
  out << "hint=" << Hex(config.missing_file_hint) << ';';
  // The field's presence is itself the flag: the decoder sets has_text when it meets `lines`, so a
  // text without any lines travels as "lines=;". An empty line becomes a lone comma.
  if (config.show.has_text) {
    out << "lines=";
    for (const std::string& line : config.show.text_lines) out << Base64(line) << ',';
    out << ';';
  }
  out << "font=" << Hex(config.show.font_file) << ';';
  out << "palette=" << Hex(config.show.palette_file) << ';';
  out << "stats=" << Hex(config.stats_file) << ';';
  out << "integer=" << (config.integer_scale ? 1 : 0) << ';';
  out << "verbose=" << (config.verbose ? 1 : 0) << ';';
  // Left out without a tour, because the decoder refuses negative descriptors; the members then
  // keep their -1.
  if (config.tour_socket >= 0) {
    out << "tour=" << config.tour_socket << '.' << config.tour_screen << '.' << config.tour_bell
        << ';';
  }
  return out.str();
}

// Takes the fields in whatever order they come; one that is left out keeps its default from
// RunnerConfig. The first bad field ends the work, and the half-filled config is dropped.
std::optional<RunnerConfig> DecodeRunnerConfig(std::string_view text, std::string& error) {
  RunnerConfig config;
  while (!text.empty()) {
    const auto end = text.find(';');
    if (end == std::string_view::npos) {
      error = "unterminated field";
      return std::nullopt;
    }
    const std::string_view field = text.substr(0, end);
    text.remove_prefix(end + 1);
    const auto equals = field.find('=');
    if (equals == std::string_view::npos) {
      error = "field without a value";
      return std::nullopt;
    }
    const std::string_view name = field.substr(0, equals);
    const std::string_view value = field.substr(equals + 1);
    bool ok = true;
    if (name == "headless") {
      config.headless = value == "1";
    } else if (name == "integer") {
      config.integer_scale = value == "1";
    } else if (name == "verbose") {
      config.verbose = value == "1";
    } else if (name == "frames") {
      ok = ParseNumber(value, config.frames);
    } else if (name == "vfps") {
      ok = ParseNumber(value, config.recording.video_fps);
    } else if (name == "lossless") {
      config.recording.video_lossless = value == "1";
    } else if (name == "scale") {
      ok = ParseNumber(value, config.recording.scale) && config.recording.scale >= 1;
    } else if (name == "keys") {
      std::string_view rest = value;
      while (ok && !rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
        const auto dot1 = item.find('.');
        // Without a first dot the search starts at npos and finds nothing; npos + 1 would wrap to
        // 0 and search from the start.
        const auto dot2 = item.find('.', dot1 == std::string_view::npos ? dot1 : dot1 + 1);
        unsigned character = 0;
        unsigned scan = 0;
        // The dots are tested before the cuts that depend on them, and the range before the casts
        // below, which would turn 256 into 0. In "97.30.0" the dots are at 2 and 5, so the scan
        // code is "30".
        ok = dot1 != std::string_view::npos && dot2 != std::string_view::npos &&
             ParseNumber(item.substr(0, dot1), character) &&
             ParseNumber(item.substr(dot1 + 1, dot2 - dot1 - 1), scan) && character < 256 &&
             scan < 256;
        if (ok) {
          config.keys.push_back(Keystroke{static_cast<std::uint8_t>(character),
                                          static_cast<std::uint8_t>(scan),
                                          item.substr(dot2 + 1) == "1"});
        }
      }
    } else if (name == "lines") {
      config.show.has_text = true;
      std::string_view rest = value;
      while (ok && !rest.empty()) {
        const auto comma = rest.find(',');
        // Each line must end in a comma, whereas the key list also takes a last item without one.
        ok = comma != std::string_view::npos;
        if (!ok) break;
        const std::optional<std::string> line = Unbase64(rest.substr(0, comma));
        rest.remove_prefix(comma + 1);
        ok = line.has_value();
        if (ok) config.show.text_lines.push_back(*line);
      }
    } else if (name == "tour") {
      const auto dot = value.find('.');
      const auto second = dot == std::string_view::npos ? dot : value.find('.', dot + 1);
      ok = second != std::string_view::npos &&
           ParseNumber(value.substr(0, dot), config.tour_socket) &&
           ParseNumber(value.substr(dot + 1, second - dot - 1), config.tour_screen) &&
           ParseNumber(value.substr(second + 1), config.tour_bell) && config.tour_socket >= 0 &&
           config.tour_screen >= 0 && config.tour_bell >= 0;
    } else {
      const std::optional<std::string> decoded = Unhex(value);
      ok = decoded.has_value();
      if (ok && name == "dump") config.recording.dump_dir = *decoded;
      if (ok && name == "png") config.recording.png_file = *decoded;
      if (ok && name == "gif") config.recording.gif_file = *decoded;
      if (ok && name == "video") config.recording.video_file = *decoded;
      if (ok && name == "report") config.key_report = *decoded;
      if (ok && name == "fault") config.file_fault = *decoded;
      if (ok && name == "capture") config.capture_dir = *decoded;
      if (ok && name == "hint") config.missing_file_hint = *decoded;
      if (ok && name == "font") config.show.font_file = *decoded;
      if (ok && name == "palette") config.show.palette_file = *decoded;
      if (ok && name == "stats") config.stats_file = *decoded;
    }
    if (!ok) {
      error = "bad value for " + std::string(name);
      return std::nullopt;
    }
  }
  return config;
}

// A null result has two meanings, told apart by `error`: untouched when the variable is not set,
// filled when the descriptor is bad or cannot be read. The text itself is not checked here.
std::optional<std::string> TakeRunnerRequest(std::string& error) {
  const char* variable = std::getenv(kRunnerVariable);
  if (variable == nullptr) return std::nullopt;
  // Copied first, since unsetenv may make the pointer from getenv invalid.
  std::string request = variable;
  unsetenv(kRunnerVariable);
  if (!request.starts_with(kRequestFilePrefix)) return request;
  int fd = -1;
  const std::string_view number = std::string_view(request).substr(kRequestFilePrefix.size());
  if (!ParseNumber(number, fd) || fd < 0) {
    error = "bad request file " + request;
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    // Reads from the descriptor's current offset to its end, in as many pieces as it takes; a read
    // broken off by a signal is tried again.
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is made before close, which may change errno.
      error = "cannot read the request file: " + std::string(std::strerror(errno));
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

}  // namespace vpc
