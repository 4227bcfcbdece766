// SPDX-License-Identifier: MIT
#include "vpc/runner/runner_config.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace vpc {

namespace {

// Lower case digits only, indexed by one half of a byte at a time. The decoder parses with
// from_chars in base 16, which takes either case.
constexpr char kHex[] = "0123456789abcdef";

// Two digits for each byte, high half first, so '/' (0x2F) becomes "2f". The result holds no ';',
// which lets a file name with any bytes in it sit inside a request.
std::string Hex(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    // Where char is signed, a byte from 0x80 up would be negative and the shift would give an
    // index before the table.
    const auto byte = static_cast<unsigned char>(ch);
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 15]);
  }
  return out;
}

// Reverses Hex. Empty text gives an empty string, not nullopt, so an unset file name survives the
// round trip.
std::optional<std::string> Unhex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    // Both tests are needed: "g4" sets an error code, but "4g" parses as 4 without one and shows
    // only in where the parse stopped.
    if (result.ec != std::errc{} || result.ptr != text.data() + i + 2) return std::nullopt;
    out.push_back(static_cast<char>(value));
  }
  return out;
}

// Texts go in base 64: a show's text of 64 KiB must fit the 128 KiB that
// Linux allows one environment string.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Takes three bytes at a time as one 24-bit group and writes it as four 6-bit digits. "Hi" is 48
// 69 plus a zero byte, group 0x486900, digits 18, 6, 36 and one pad: "SGk=". Empty text gives
// empty output.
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
      // n input bytes fill n + 1 digits, and the remaining places become '='. With n = 1 two
      // digits are written, with n = 3 all four.
      out.push_back(k <= n ? kBase64[(group >> (18 - 6 * k)) & 63] : '=');
    }
  }
  return out;
}

// Reverses Base64 and refuses anything out of shape: a length that is no multiple of 4, a
// character outside the alphabet, or padding in the wrong place.
std::optional<std::string> Unbase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t group = 0;
    std::size_t pad = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char ch = text[i + k];
      std::uint32_t value = 0;
      // Padding counts only in the last two places of the last group. An '=' anywhere else falls
      // to the branch below, where the alphabet does not contain it and the text is refused.
      if (ch == '=' && k >= 2 && i + 4 == text.size()) {
        ++pad;
      } else {
        const char* at = std::strchr(kBase64, ch);
        // strchr also finds the terminating zero of the table, so a zero byte needs its own test.
        // The pad test refuses a digit after padding, as in "SG=k".
        if (ch == '\0' || at == nullptr || pad != 0) return std::nullopt;
        value = static_cast<std::uint32_t>(at - kBase64);
      }
      group = (group << 6) | value;
    }
    // Each pad stands for one byte less: "SGk=" has pad 1 and gives the two bytes 0x48 and 0x69,
    // dropping the zero that filled the group.
    for (std::size_t k = 0; k < 3 - pad; ++k) {
      out.push_back(static_cast<char>((group >> (16 - 8 * k)) & 255));
    }
  }
  return out;
}

// The whole text must be the number: "", "12x", " 5" and "+5" fail. The range is that of Number,
// so "256" fails for a std::uint8_t; on such an overflow the value keeps what it held.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

// The request's fields. Each row says how its value is written and read
// back; the encoder writes the rows in order, the decoder finds a row by its
// name. A field whose encode gives nullopt is left out of the request.
struct RequestField {
  std::string_view name;
  // The value must not contain ';', since the decoder ends a field at the first one. An '=' is
  // allowed, because the name ends at the first '=' and base 64 padding comes later.
  std::optional<std::string> (*encode)(const RunnerConfig&);
  // May leave the config partly written when it returns false; DecodeRunnerConfig then discards
  // the whole config.
  bool (*decode)(std::string_view value, RunnerConfig&);  // false: malformed
};

// The member a row reads and writes, reached from the request through a
// path of members (&RunnerConfig::recording, &RecordingRequest::scale).
template <auto... Path>
constexpr auto& MemberOf(auto& config) {
  // A left fold over .*, so two members give (config.*recording).*scale. A const config gives a
  // const reference, so Encode and Decode share this one function.
  return (config.*....*Path);
}

// 0 or 1.
template <auto... Path>
struct Flag {
  static std::optional<std::string> Encode(const RunnerConfig& config) {
    return MemberOf<Path...>(config) ? "1" : "0";
  }
  static bool Decode(std::string_view value, RunnerConfig& config) {
    if (value != "0" && value != "1") return false;
    MemberOf<Path...>(config) = value == "1";
    return true;
  }
};

// A number in decimal, at least Minimum.
template <auto Minimum, auto... Path>
struct Number {
  static std::optional<std::string> Encode(const RunnerConfig& config) {
    return std::to_string(MemberOf<Path...>(config));
  }
  static bool Decode(std::string_view value, RunnerConfig& config) {
    auto& number = MemberOf<Path...>(config);
    if (!ParseNumber(value, number)) return false;
    // A Minimum of 0 compiles no comparison, and the member's own type sets the range. "scale=0;"
    // is refused, "frames=0;" is accepted.
    if constexpr (Minimum > 0) return number >= Minimum;
    return true;
  }
};

// A file or folder name, any bytes, in hex.
template <auto... Path>
struct Text {
  static std::optional<std::string> Encode(const RunnerConfig& config) {
    return Hex(MemberOf<Path...>(config));
  }
  static bool Decode(std::string_view value, RunnerConfig& config) {
    std::optional<std::string> text = Unhex(value);
    if (text) MemberOf<Path...>(config) = std::move(*text);
    return text.has_value();
  }
};

// The items of a list, each followed by a comma.
template <typename Item>
bool DecodeList(std::string_view value, std::vector<Item>& items,
                std::optional<Item> (*decode_item)(std::string_view)) {
  // The comma ends an item instead of separating two, so an empty list ("") differs from a list
  // with one empty item (","). For show lines that is no line against one blank line. A last item
  // without its comma is refused.
  while (!value.empty()) {
    const auto comma = value.find(',');
    if (comma == std::string_view::npos) return false;
    std::optional<Item> item = decode_item(value.substr(0, comma));
    if (!item) return false;
    items.push_back(std::move(*item));
    value.remove_prefix(comma + 1);
  }
  return true;
}

// Splits "A.B.C" into its three parts.
std::optional<std::array<std::string_view, 3>> ThreeParts(std::string_view text) {
  const auto first = text.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = text.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  return std::array{text.substr(0, first), text.substr(first + 1, second - first - 1),
                    text.substr(second + 1)};
}

// The scripted keys: "CHARACTER.SCAN.BREAK," for each.
struct Keys {
  static std::optional<std::string> Encode(const RunnerConfig& config) {
    std::string out;
    for (const Keystroke& key : config.keys) {
      out += std::to_string(key.character) + '.' + std::to_string(key.scan) + '.' +
             (key.is_break ? '1' : '0') + ',';
    }
    return out;
  }
  // "27.1.0" becomes character 27, scan 1, no break. Both numbers must fit a byte.
  static std::optional<Keystroke> DecodeKey(std::string_view item) {
    const auto parts = ThreeParts(item);
    std::uint8_t character = 0;
    std::uint8_t scan = 0;
    if (!parts || !ParseNumber((*parts)[0], character) || !ParseNumber((*parts)[1], scan) ||
        ((*parts)[2] != "0" && (*parts)[2] != "1")) {
      return std::nullopt;
    }
    return Keystroke{character, scan, (*parts)[2] == "1"};
  }
  static bool Decode(std::string_view value, RunnerConfig& config) {
    return DecodeList(value, config.keys, &DecodeKey);
  }
};

// A show's text, each line in base 64 followed by a comma; left out when
// the program keeps its own text.
struct Lines {
  static std::optional<std::string> Encode(const RunnerConfig& config) {
    if (!config.show.has_text) return std::nullopt;
    std::string out;
    for (const std::string& line : config.show.text_lines) out += Base64(line) + ',';
    return out;
  }
  static bool Decode(std::string_view value, RunnerConfig& config) {
    // Set even for an empty value: "lines=;" is a show whose text has no lines, while a missing
    // field leaves the program its own text.
    config.show.has_text = true;
    return DecodeList(value, config.show.text_lines, &Unbase64);
  }
};

// The tour's three descriptors, "SOCKET.SCREEN.BELL"; left out without a tour.
struct Tour {
  static std::optional<std::string> Encode(const RunnerConfig& config) {
    if (config.tour_socket < 0) return std::nullopt;
    return std::to_string(config.tour_socket) + '.' + std::to_string(config.tour_screen) + '.' +
           std::to_string(config.tour_bell);
  }
  static bool Decode(std::string_view value, RunnerConfig& config) {
    const auto parts = ThreeParts(value);
    // The numbers are signed, so "-1" parses and must be refused by the range tests after it. No
    // tour is told by leaving the field out, which keeps the defaults of -1.
    return parts && ParseNumber((*parts)[0], config.tour_socket) &&
           ParseNumber((*parts)[1], config.tour_screen) &&
           ParseNumber((*parts)[2], config.tour_bell) && config.tour_socket >= 0 &&
           config.tour_screen >= 0 && config.tour_bell >= 0;
  }
};

// A flag that is left out of the request when it is off.
template <auto... Path>
struct OptionalFlag {
  static std::optional<std::string> Encode(const RunnerConfig& config) {
    if (!MemberOf<Path...>(config)) return std::nullopt;
    return "1";
  }
  static bool Decode(std::string_view value, RunnerConfig& config) {
    return Flag<Path...>::Decode(value, config);
  }
};

// The window's size, "WIDTHxHEIGHT", each at least 1; left out when none
// was asked for.
struct WindowSize {
  static std::optional<std::string> Encode(const RunnerConfig& config) {
    if (config.window_width <= 0 || config.window_height <= 0) return std::nullopt;
    return std::to_string(config.window_width) + 'x' + std::to_string(config.window_height);
  }
  static bool Decode(std::string_view value, RunnerConfig& config) {
    const auto x = value.find('x');
    // "960x720" splits at the first 'x'. A second one, as in "960x720x2", stays in the height and
    // makes its parse fail.
    return x != std::string_view::npos && ParseNumber(value.substr(0, x), config.window_width) &&
           ParseNumber(value.substr(x + 1), config.window_height) && config.window_width > 0 &&
           config.window_height > 0;
  }
};

// A name for a message: a malformed request may hold no '=' or ';' at all.
std::string Shortened(std::string_view name) {
  constexpr std::size_t kLongest = 40;
  if (name.size() <= kLongest) return std::string(name);
  return std::string(name.substr(0, kLongest)) + "...";
}

// Turns a codec type into a table row by taking the addresses of its two static functions. A codec
// needs just Encode and Decode with the signatures of RequestField.
template <typename Codec>
constexpr RequestField Row(std::string_view name) {
  return {name, &Codec::Encode, &Codec::Decode};
}

using Config = RunnerConfig;
using Recording = RecordingRequest;
using Show = ShowSubstitution;

// The one list both directions use, so a new field needs only a row here. Names must be unique,
// because the lookup takes the first match, and free of '=' and ';'. They must also be at most 40
// characters, since the decoder looks up the shortened name.
constexpr std::array kFields{
    Row<Flag<&Config::headless>>("headless"),
    Row<Number<0u, &Config::frames>>("frames"),
    Row<Number<1u, &Config::recording, &Recording::scale>>("scale"),
    Row<Keys>("keys"),
    Row<Text<&Config::recording, &Recording::dump_dir>>("dump"),
    Row<Text<&Config::recording, &Recording::png_file>>("png"),
    Row<Text<&Config::recording, &Recording::gif_file>>("gif"),
    Row<Text<&Config::recording, &Recording::video_file>>("video"),
    Row<Number<0u, &Config::recording, &Recording::video_fps>>("vfps"),
    Row<Flag<&Config::recording, &Recording::video_lossless>>("lossless"),
    Row<Text<&Config::key_report>>("report"),
    Row<Text<&Config::file_fault>>("fault"),
    Row<Text<&Config::capture_dir>>("capture"),
    Row<Text<&Config::missing_file_hint>>("hint"),
    Row<Lines>("lines"),
    Row<Text<&Config::show, &Show::font_file>>("font"),
    Row<Text<&Config::show, &Show::palette_file>>("palette"),
    Row<Text<&Config::stats_file>>("stats"),
    Row<Flag<&Config::integer_scale>>("integer"),
    Row<Flag<&Config::verbose>>("verbose"),
    Row<Tour>("tour"),
    Row<WindowSize>("window"),
    Row<OptionalFlag<&Config::fullscreen>>("fullscreen"),
};

}  // namespace

std::vector<std::string_view> RunnerRequestFieldNames() {
  std::vector<std::string_view> names;
  for (const RequestField& field : kFields) names.push_back(field.name);
  return names;
}

// A default config starts "headless=0;frames=0;". Only a nullopt drops a field; an empty value is
// still written, as in "keys=;".
std::string EncodeRunnerConfig(const RunnerConfig& config) {
  std::string out;
  for (const RequestField& field : kFields) {
    if (const std::optional<std::string> value = field.encode(config)) {
      out.append(field.name).append("=").append(*value).append(";");
    }
  }
  return out;
}

// Takes one field off the front of the text per round and stops at the first bad one. Fields may
// come in any order, and those not given keep the defaults of RunnerConfig, so empty text gives a
// default config.
std::optional<RunnerConfig> DecodeRunnerConfig(std::string_view text, std::string& error) {
  RunnerConfig config;
  std::array<bool, kFields.size()> seen{};
  while (!text.empty()) {
    const auto end = text.find(';');
    const std::string_view field = text.substr(0, end);
    const auto equals = field.find('=');
    const std::string name = Shortened(field.substr(0, equals));
    // Tested before the prefix is removed, because npos + 1 wraps to 0 and would remove nothing.
    // The field is a view of the caller's text and stays valid after the removal.
    if (end == std::string_view::npos) {
      error = "unterminated field " + name;
      return std::nullopt;
    }
    text.remove_prefix(end + 1);
    if (equals == std::string_view::npos) {
      error = "field without a value: " + name;
      return std::nullopt;
    }
    const auto row = std::ranges::find(kFields, name, &RequestField::name);
    if (row == kFields.end()) {
      error = "unknown field " + name;
      return std::nullopt;
    }
    // One mark per table row, found by the row's index. Without it a second "keys" field would
    // append to the first, as list decoding only adds items.
    bool& given = seen[static_cast<std::size_t>(row - kFields.begin())];
    if (given) {
      error = "field " + name + " given twice";
      return std::nullopt;
    }
    given = true;
    if (!row->decode(field.substr(equals + 1), config)) {
      error = "bad value for " + name;
      return std::nullopt;
    }
  }
  return config;
}

// The caller passes an empty error: Boot tells a start without a request from a failed read by
// whether error is set. A variable that is set but empty is a request, and decodes to the
// defaults.
std::optional<std::string> TakeRunnerRequest(std::string& error) {
  const char* variable = std::getenv(kRunnerVariable);
  if (variable == nullptr) return std::nullopt;
  // Copied before unsetenv, which may invalidate the pointer that getenv returned.
  std::string request = variable;
  unsetenv(kRunnerVariable);
  if (!request.starts_with(kRequestFilePrefix)) return request;
  int fd = -1;
  // For "fd:7" this is "7". An encoded request starts with a field name and '=', so it is not
  // mistaken for this form.
  const std::string_view number = std::string_view(request).substr(kRequestFilePrefix.size());
  if (!ParseNumber(number, fd) || fd < 0) {
    error = "bad request file " + request;
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A signal may interrupt the read before any data arrives; that is no failure, so the read is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is built before close, which may change errno. From here on the function owns
      // the descriptor and closes it on both ways out.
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
