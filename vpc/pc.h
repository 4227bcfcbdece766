// SPDX-License-Identifier: MIT
// The virtual PC as the programs see it: the video BIOS, the 64 KiB graphics
// window at A000h, the VGA ports, the BIOS keyboard, the speaker, the console,
// the command line, the heap, DOS files and the run-time error stop.
//
// Every program of the pack reaches the platform through these calls only.
// Which host stands behind them (a window, or the headless runner) is chosen
// at start-up by pc::Boot and is invisible here.
#pragma once

#include <cstdint>
#if __has_include(<source_location>)
#include <source_location>
#endif
#include <span>
#include <string>
#include <string_view>

namespace pc {

#if defined(__cpp_lib_source_location)
using Where = std::source_location;
#else
// clang 14 on libstdc++ (the fuzzing build) and Emscripten's older libc++
// (the browser build) have no std::source_location:
// the same two facts from the compiler's builtins, taken at the call site.
struct Where {
  static constexpr Where current(const char* file = __builtin_FILE(),
                                 std::uint_least32_t line = __builtin_LINE()) noexcept {
    return {file, line};
  }
  constexpr const char* file_name() const noexcept { return file; }
  constexpr std::uint_least32_t line() const noexcept { return line_number; }
  const char* file;
  std::uint_least32_t line_number;
};
#endif

// ---- Video BIOS (interrupt 10h) -------------------------------------------
inline constexpr std::uint8_t kGraphicsMode = 0x13;
inline constexpr std::uint8_t kTextMode = 0x03;

// AH = 00h: mode 13h clears the whole window to 0 and loads the default
// colours; mode 03h clears the text screen to spaces on attribute 07h.
void SetVideoMode(std::uint8_t mode);
// AX = 1130h, BH = 06h: the 8x16 character patterns, 16 bytes per code.
std::span<const std::uint8_t, 4096> CharacterFont8x16();

// ---- What the inline calls below reach ------------------------------------
// A poke into video memory and a write to a DAC port are a store or two into
// the machine's own state, made inline: demos make thousands of them a
// frame. The machine defines these; programs use only the calls.
namespace fast_path {
struct Registers {
  std::uint8_t dac_index = 0;      // the DAC entry the next data write goes to
  std::uint8_t dac_component = 0;  // 0 red, 1 green, 2 blue
  bool screen_written = false;     // set by every write; the machine clears it
};
extern Registers registers;
extern std::uint8_t* const video;  // the 64 KiB graphics window
extern std::uint8_t* const dac;    // 256 entries of red, green, blue (0..63)
}  // namespace fast_path

// ---- Video memory: every offset is taken modulo 65536 ---------------------
inline void PokeVideo(std::uint16_t offset, std::uint8_t value) {
  // Two plain stores: comparing first would cost a mispredicted branch on
  // most pokes of a moving picture.
  fast_path::video[offset] = value;
  fast_path::registers.screen_written = true;
}
// Copies bytes starting at offset; the destination wraps at 65536.
void CopyToVideo(std::uint16_t offset, std::span<const std::uint8_t> bytes);

// ---- VGA ports --------------------------------------------------------------
inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kDacData = 0x3C9;
inline constexpr std::uint16_t kInputStatus = 0x3DA;
inline constexpr std::uint8_t kRetraceBit = 0x08;

// The DAC's write index (3C8h) and data (3C9h, red, green, blue in turn,
// 6 bits each) are the ports written; a write to any other is ignored.
inline void OutPort(std::uint16_t port, std::uint8_t value) {
  fast_path::Registers& registers = fast_path::registers;
  if (port == kDacWriteIndex) {
    registers.dac_index = value;
    registers.dac_component = 0;
  } else if (port == kDacData) {
    fast_path::dac[registers.dac_index * 3u + registers.dac_component] =
        static_cast<std::uint8_t>(value & 63);
    if (++registers.dac_component == 3) {
      registers.dac_component = 0;
      ++registers.dac_index;
    }
    registers.screen_written = true;
  }
}
std::uint8_t InPort(std::uint16_t port);

// ---- BIOS keyboard (interrupt 16h) ------------------------------------------
// True when a keystroke waits, or the scan code of an extended key is pending.
bool KeyPressed();
// Blocking read: the character code; 0 for an extended key, whose scan code
// the next call returns at once. After Ctrl+Break it writes "^C" and a line
// break and ends the program with exit code 255.
std::uint8_t ReadKey();

// ---- Speaker ------------------------------------------------------------------
void Sound(std::uint16_t hertz);
void Delay(std::uint16_t milliseconds);
void NoSound();

// ---- Console: code page 437 bytes, '\n' ends a line -----------------------
void Write(std::string_view text);
void WriteLine(std::string_view text = {});
// Clears the text screen and homes the cursor (the console's own clear).
void ClearScreen();

// ---- Command line ------------------------------------------------------------
int ParamCount();
std::string_view ParamStr(int index);  // 1-based; "" past the last

// ---- Heap: blocks of 0..65535 bytes; a 0-byte request yields no block ------
std::uint8_t* GetMem(std::uint16_t size, Where where = Where::current());
void FreeMem(std::uint8_t* block, std::uint16_t size, Where where = Where::current());

// ---- DOS files: every failure ends the program through RunError -----------
struct File {
  int handle = -1;
};

void OpenFile(File& file, std::string_view name, Where where = Where::current());
// Creates the file or replaces it. The new content is written beside the old
// file and takes its place only when CloseFile succeeds, so a failed write
// leaves the old file as it was.
void CreateFile(File& file, std::string_view name, Where where = Where::current());
void SeekFile(File& file, std::uint32_t position, Where where = Where::current());
// Reads exactly bytes.size() bytes, or stops with error 100.
void ReadFile(File& file, std::span<std::uint8_t> bytes, Where where = Where::current());
// Writes exactly bytes.size() bytes, or stops with error 101.
void WriteFile(File& file, std::span<const std::uint8_t> bytes, Where where = Where::current());
bool AtEndOfFile(File& file, Where where = Where::current());
void CloseFile(File& file, Where where = Where::current());

// ---- Ending the program ------------------------------------------------------
[[noreturn]] void Halt(int exit_code);
// Writes "Runtime error NNN at SSSS:OOOO." and ends with exit code `code`.
[[noreturn]] void RunError(int code, Where where = Where::current());

// ---- Host services outside the emulated PC ---------------------------------
// The window's caption (the editor shows its state there); ignored headless.
void SetCaption(std::string_view caption);

// A show (`scrollkit run NAME.show`) runs a program with another text and
// other font and palette files. The kit asks here for what it is about to
// use; outside a show, and for what a show does not replace, the answer is
// the program's own.
// Text line `line` of the program (0: a scroller's text; 0..4: showtext's
// five lines). A show that gives fewer lines leaves the others empty.
std::string_view ShownText(int line, std::string_view own);
// The file to open in place of the program's font file (NAME.GLY) or its
// palette file (NAME.PAL).
std::string_view ShownFontFile(std::string_view own);
std::string_view ShownPaletteFile(std::string_view own);

}  // namespace pc
