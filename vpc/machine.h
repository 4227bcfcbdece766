// The inside of the virtual PC, shared by the machine core, its hosts and its
// recorders. Programs never include this file: they see only pc.h.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vpc {

// ---- State that snapshots and pictures show ---------------------------------
inline constexpr std::size_t kWindowBytes = 65536;
inline constexpr std::size_t kDacBytes = 768;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr std::size_t kTextBytes = kTextColumns * kTextRows * 2;
inline constexpr std::size_t kSnapshotBytes = 1 + kWindowBytes + kDacBytes + kTextBytes;  // 70305

struct MachineState {
  std::uint8_t mode = 0x03;
  std::array<std::uint8_t, kWindowBytes> video{};
  std::array<std::uint8_t, kDacBytes> dac{};
  std::array<std::uint8_t, kTextBytes> text{};
  int cursor_row = 0;
  int cursor_column = 0;
};

// The snapshot file image: mode, window, DAC, text screen.
std::array<std::uint8_t, kSnapshotBytes> EncodeSnapshot(const MachineState& state);

// ---- Keyboard ---------------------------------------------------------------
// One BIOS keystroke: the word's low byte (character) and high byte (scan).
struct Keystroke {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  bool is_break = false;  // Ctrl+Break: empties the buffer, sets the break flag
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// ---- The clock, counted in dots of the 25.175 MHz dot clock -------------------
using Dots = std::uint64_t;
inline constexpr Dots kDotsPerLine = 800;
inline constexpr Dots kLinesPerFrame = 449;
inline constexpr Dots kDotsPerFrame = kDotsPerLine * kLinesPerFrame;
inline constexpr Dots kRetraceFirstLine = 412;
inline constexpr Dots kRetraceLines = 2;
inline constexpr Dots kDotsPerMillisecond = 25175;
inline constexpr Dots kDotsPerSecond = 25175000;
inline constexpr Dots kForever = std::numeric_limits<Dots>::max();

// Start of vertical retrace n (n >= 1).
constexpr Dots RetraceStart(std::uint64_t n) {
  return ((n - 1) * kLinesPerFrame + kRetraceFirstLine) * kDotsPerLine;
}
constexpr bool InRetrace(Dots t) {
  const Dots line = (t / kDotsPerLine) % kLinesPerFrame;
  return line >= kRetraceFirstLine && line < kRetraceFirstLine + kRetraceLines;
}
// The first moment after t at which the retrace bit changes.
Dots NextRetraceEdge(Dots t);

// ---- Hosts --------------------------------------------------------------------
// A host gives the machine its clock, its picture, its input and its sound.
// The machine calls it; the host feeds input back through PressKey and
// RequestClose below.
class Host {
 public:
  virtual ~Host() = default;
  virtual bool IsHeadless() const = 0;
  // Time since the program started.
  virtual Dots Now() = 0;
  // Returns once Now() >= t (a headless host simply moves its clock to t).
  // A window host keeps its window alive and takes input while it waits.
  virtual void SleepUntil(Dots t) = 0;
  // Takes pending input events (keys, window close) without waiting.
  virtual void PumpEvents() = 0;
  // Waits until an input event arrives or Now() >= until (kForever: no limit).
  virtual void WaitForInput(Dots until) = 0;
  // The screen at a retrace or at a keyboard read. `version` grows whenever
  // video memory, the DAC, the text screen or the mode changed.
  virtual void Present(const MachineState& state, std::uint64_t version) = 0;
  virtual void StartTone(unsigned hertz) = 0;
  virtual void StopTone() = 0;
  virtual void SetCaption(std::string_view) {}
  // Called once when the program ends, before the process exits.
  virtual void Shutdown() {}
};

// ---- Observers: the recorders of the runner ---------------------------------
class Observer {
 public:
  virtual ~Observer() = default;
  // One line of events.log ("retrace 1", "read 3", "exit 0", ...).
  virtual void OnEvent(std::string_view) {}
  virtual void OnRetrace(std::uint64_t, const MachineState&) {}
  virtual void OnRead(std::uint64_t, const MachineState&) {}
  virtual void OnFinal(const MachineState&) {}
};

// ---- What hosts and the boot code call on the machine ------------------------
void InstallHost(Host* host);
void AddObserver(Observer* observer);
void SetCommandLine(int argc, char** argv);
// Keys typed by the runner's --keys, taken by blocking reads on an empty buffer.
void SetKeyScript(std::span<const Keystroke> keys);
// A Space is put into the keyboard buffer at the start of retrace `frame`.
void SetSpaceAtRetrace(std::uint64_t frame);
// Keys still waiting in the buffer when the program ended are written here.
void SetKeyReportFile(std::string path);

// A key from the host's keyboard, with the BIOS buffer rules (15 at most).
void PressKey(const Keystroke& key);
// The window was closed: every later key test is true and every read
// returns Escape, so each program ends the way it does on that key.
void RequestClose();

const MachineState& State();

// Ends the process: logs "exit CODE", lets observers write their files,
// shuts the host down and exits. Used by Halt, RunError and the runner's stop.
[[noreturn]] void Terminate(int exit_code);
// The headless runner's stop when a read finds no key: "stop 124", exit 124.
[[noreturn]] void StopForLackOfKeys();

// Files left open for writing are abandoned (their new content discarded)
// when the program stops; the file layer registers how.
void AbandonOpenFiles();

}  // namespace vpc
