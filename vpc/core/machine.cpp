// SPDX-License-Identifier: MIT
// The machine core: video memory, the DAC, the retrace clock, the BIOS
// keyboard, the speaker and the console, and the end of a program.
#include "vpc/core/machine.h"
#include "vpc/base/exit_status.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "vpc/core/character_font.h"
#include "vpc/core/console.h"
#include "vpc/core/default_palette.h"
#include "vpc/core/terminate_hook.h"
#include "vpc/pc.h"

namespace vpc {

namespace {

constexpr std::uint8_t kBlankAttribute = 0x07;
constexpr int kKeyRing = 16;  // one word always free: 15 keystrokes
// A window host may wake a little after the retrace edge it slept for; a
// read that late still sees the edge (a retrace lasts only 64 us).
constexpr Dots kLateWake = 2 * kDotsPerMillisecond;

// The machine's key buffer and what surrounds it. Keys wait in `ring` from `head` up to `tail`.
// `script` holds keys that enter the ring one at a time as reads need them. `pending_scan` is the
// second half of a key whose first half was already returned, and `closed` stays set once the host
// asks to close.
struct KeyboardState {
  std::array<Keystroke, kKeyRing> ring{};
  int head = 0;
  int tail = 0;
  bool break_flag = false;
  std::optional<std::uint8_t> pending_scan;
  bool closed = false;
  std::vector<Keystroke> script;
  std::size_t script_next = 0;
  std::uint64_t reads = 0;
  std::string report_file;

  bool Empty() const { return head == tail; }
  // Equal indexes mean empty, so the buffer counts as full one slot early: with head 0 and tail
  // 15, (15 + 1) % 16 is 0.
  bool Full() const { return (tail + 1) % kKeyRing == head; }
  void Clear() { head = tail = 0; }
  // Neither Push nor Pop checks its limits. Pushing into a full ring would make it look empty, so
  // callers test Full() or Empty() first.
  void Push(const Keystroke& key) {
    ring[static_cast<std::size_t>(tail)] = key;
    tail = (tail + 1) % kKeyRing;
  }
  Keystroke Pop() {
    const Keystroke key = ring[static_cast<std::size_t>(head)];
    head = (head + 1) % kKeyRing;
    return key;
  }
};

// Everything one run changes, kept in one object so that ResetMachine can restore it with a single
// assignment. `now` moves only when the host's clock is consulted, and `retraces` counts the
// retraces already processed up to it.
struct Machine {
  MachineState state;
  std::uint64_t version = 1;
  Host* host = nullptr;
  std::vector<Observer*> observers;
  Dots now = 0;
  std::uint64_t retraces = 0;
  // Retraces are counted from 1, so 0 means that no Space is due.
  std::uint64_t space_at_retrace = 0;
  bool have_status = false;
  std::uint8_t last_status = 0;
  KeyboardState keyboard;
  int argc = 0;
  char** argv = nullptr;
  bool ending = false;
  bool recorder_failed = false;
};

// One machine per process, a plain global: every call reaches it directly.
Machine ProcessMachine;

Machine& TheMachine() {
  return ProcessMachine;
}

// A text cell is two bytes, the character and then its attribute, hence the step of 2.
void ClearTextScreen(MachineState& state) {
  for (std::size_t i = 0; i < kTextBytes; i += 2) {
    state.text[i] = ' ';
    state.text[i + 1] = kBlankAttribute;
  }
  state.cursor_row = 0;
  state.cursor_column = 0;
}

MachineState InitialState() {
  MachineState state;
  state.mode = pc::kTextMode;
  ClearTextScreen(state);
  state.dac = DefaultPalette();
  return state;
}

// The line is made only when a recorder is there to take it.
template <typename MakeLine>
void Log(MakeLine make_line) {
  if (TheMachine().observers.empty()) return;
  const std::string line = make_line();
  for (Observer* observer : TheMachine().observers) observer->OnEvent(line);
}

void Log(const char* line) {
  Log([line] { return std::string(line); });
}

// Marks the screen as written without touching the version; Version() turns the mark into one
// step, however many writes came before.
void Changed() {
  pc::fast_path::registers.screen_written = true;
}

// The version grows once for all the writes since it was last asked.
std::uint64_t Version() {
  pc::fast_path::Registers& registers = pc::fast_path::registers;
  if (registers.screen_written) {
    registers.screen_written = false;
    ++TheMachine().version;
  }
  return TheMachine().version;
}

Host& TheHost() {
  if (TheMachine().host == nullptr) {
    std::fputs("virtual PC: no host installed\n", stderr);
    std::abort();
  }
  return *TheMachine().host;
}

// Counts every retrace that has begun up to the machine's time: logs it,
// types the runner's Space at its retrace, lets the recorders take their
// snapshot, and presents the screen once (no burst after a stall).
void ProcessRetraces() {
  Machine& m = TheMachine();
  bool any = false;
  // Retrace numbers start at 1, so the next one to handle is `retraces` + 1. If three began during
  // a stall, all three are logged and shown to the observers in order, but the host gets one
  // Present after the loop.
  while (RetraceStart(m.retraces + 1) <= m.now) {
    ++m.retraces;
    any = true;
    Log([&m] { return "retrace " + std::to_string(m.retraces); });
    // The key goes in before the observers run and before ReadKey looks at the ring again, which
    // is how a wait for this Space ends.
    if (m.retraces == m.space_at_retrace) PressKey(Keystroke{32, 57, false});
    for (Observer* observer : m.observers) observer->OnRetrace(m.retraces, m.state);
  }
  if (any) TheHost().Present(m.state, Version());
}

void AdvanceClock() {
  Machine& m = TheMachine();
  // The maximum keeps machine time from running backwards: SleepTo may have set it, and retraces
  // already counted must stay in the past.
  m.now = std::max(m.now, TheHost().Now());
  ProcessRetraces();
}

void SleepTo(Dots target) {
  Machine& m = TheMachine();
  TheHost().SleepUntil(target);
  const Dots woke = TheHost().Now();
  // A wake less than 2 ms late is taken as exactly on time: 1 ms late gives `target`, 3 ms late
  // gives the real time. Without this, a program polling for a retrace would miss the short
  // interval it slept for.
  m.now = std::max(m.now, woke < target + kLateWake ? target : woke);
  ProcessRetraces();
}

std::uint8_t InputStatus() {
  Machine& m = TheMachine();
  AdvanceClock();
  // Example of a polling loop: the first read outside a retrace returns 0 at once. The second
  // finds 0 again, sleeps to the start of the retrace, and returns the bit set if the wake was on
  // time.
  std::uint8_t status = InRetrace(m.now) ? pc::kRetraceBit : 0;
  // Reading the value that the last read gave means the program is polling
  // for a change: sleep until the bit changes instead of spinning.
  if (m.have_status && status == m.last_status) {
    SleepTo(NextRetraceEdge(m.now));
    status = InRetrace(m.now) ? pc::kRetraceBit : 0;
  }
  m.have_status = true;
  m.last_status = status;
  return status;
}

// Lists the keys still unread at the end, one "character scan" pair per line, oldest first. The
// ring is walked without popping, so it is left unchanged.
void WriteKeyReport() {
  KeyboardState& keyboard = TheMachine().keyboard;
  if (keyboard.report_file.empty()) return;
  std::ofstream out(keyboard.report_file, std::ios::trunc);
  for (int i = keyboard.head; i != keyboard.tail; i = (i + 1) % kKeyRing) {
    const Keystroke& key = keyboard.ring[static_cast<std::size_t>(i)];
    out << static_cast<int>(key.character) << ' ' << static_cast<int>(key.scan) << '\n';
  }
}

TerminateHandler TheTerminateHandler = nullptr;

[[noreturn]] void EndProcess(int exit_code, const std::string& last_event) {
  // The handler runs before any of the clean-up; if it returns, the normal end goes on.
  if (TheTerminateHandler != nullptr) TheTerminateHandler(exit_code);
  Machine& m = TheMachine();
  // An end requested while one is already running leaves at once, so observers and host are not
  // taken through their final calls again.
  if (m.ending) std::_Exit(exit_code);
  m.ending = true;
  AbandonOpenFiles();
  Log([&last_event] { return last_event; });
  for (Observer* observer : m.observers) observer->OnFinal(m.state);
  // Tested after OnFinal, so a recorder that fails on its last snapshot still changes the exit
  // code, and before Ended, so the host is told the final code.
  if (m.recorder_failed) exit_code = exit_status::kSoftware;
  WriteKeyReport();
  std::fflush(stdout);
  if (m.host != nullptr) {
    m.host->Ended(exit_code, LastConsoleLine());
    m.host->Shutdown();
  }
  std::exit(exit_code);
}

}  // namespace

// The layout is the mode byte, the video window, the DAC and then the text cells, without gaps.
// The cursor is not included.
std::array<std::uint8_t, kSnapshotBytes> EncodeSnapshot(const MachineState& state) {
  std::array<std::uint8_t, kSnapshotBytes> bytes{};
  bytes[0] = state.mode;
  std::copy(state.video.begin(), state.video.end(), bytes.begin() + 1);
  std::copy(state.dac.begin(), state.dac.end(), bytes.begin() + 1 + kWindowBytes);
  std::copy(state.text.begin(), state.text.end(), bytes.begin() + 1 + kWindowBytes + kDacBytes);
  return bytes;
}

// The result is strictly later than `t`, so sleeping to it always makes progress. Exactly on the
// start edge gives the end edge of the same frame; exactly on the end edge gives the start edge of
// the next frame.
Dots NextRetraceEdge(Dots t) {
  const Dots frame = t / kDotsPerFrame;
  const Dots within = t % kDotsPerFrame;
  const Dots start = kRetraceFirstLine * kDotsPerLine;
  const Dots end = (kRetraceFirstLine + kRetraceLines) * kDotsPerLine;
  if (within < start) return frame * kDotsPerFrame + start;
  if (within < end) return frame * kDotsPerFrame + end;
  return (frame + 1) * kDotsPerFrame + start;
}

// Also puts the screen back to its initial text mode, so anything drawn earlier is lost. The
// clock, keys and observers are kept.
void InstallHost(Host* host) {
  TheMachine().state = InitialState();
  TheMachine().host = host;
}

// Drops the host, observers, command line and key settings too, so they must be set again
// afterwards. The terminate handler lives outside Machine and survives. Assigning in place keeps
// the fast_path pointers valid.
void ResetMachine() {
  ProcessMachine = Machine{};
  pc::fast_path::registers = {};
}

void AddObserver(Observer* observer) {
  TheMachine().observers.push_back(observer);
}

void SetCommandLine(int argc, char** argv) {
  TheMachine().argc = argc;
  TheMachine().argv = argv;
}

void SetKeyScript(std::span<const Keystroke> keys) {
  TheMachine().keyboard.script.assign(keys.begin(), keys.end());
  TheMachine().keyboard.script_next = 0;
}

void SetSpaceAtRetrace(std::uint64_t frame) {
  TheMachine().space_at_retrace = frame;
}

void SetKeyReportFile(std::string path) {
  TheMachine().keyboard.report_file = std::move(path);
}

void PressKey(const Keystroke& key) {
  KeyboardState& keyboard = TheMachine().keyboard;
  if (key.is_break) {
    // Break throws away the waiting keys and leaves a 0/0 placeholder, so KeyPressed reports a key
    // and the program calls ReadKey, where the flag is acted on.
    keyboard.Clear();
    keyboard.Push(Keystroke{0, 0, false});
    keyboard.break_flag = true;
    return;
  }
  // A key that arrives when 15 are waiting is dropped.
  if (!keyboard.Full()) keyboard.Push(key);
}

void RequestClose() {
  TheMachine().keyboard.closed = true;
}

const MachineState& State() {
  return TheMachine().state;
}

Dots MachineTime() {
  return TheMachine().now;
}

void SetTerminateHandler(TerminateHandler handler) {
  TheTerminateHandler = handler;
}

void Terminate(int exit_code) {
  EndProcess(exit_code, "exit " + std::to_string(exit_code));
}

void RecorderFailed(const std::string& message) {
  std::fprintf(stderr, "scrollkit: %s\n", message.c_str());
  Machine& m = TheMachine();
  m.recorder_failed = true;
  // During the end, setting the flag is enough: EndProcess reads it once the observers are done.
  // Otherwise the run stops here.
  if (!m.ending)
    EndProcess(exit_status::kSoftware, "stop " + std::to_string(exit_status::kSoftware));
}

// ReadKey has already counted the read that found no key, so with two scripted keys, each taken by
// one read, the message names read 3.
void StopForLackOfKeys() {
  const KeyboardState& keyboard = TheMachine().keyboard;
  const std::size_t given = keyboard.script.size();
  const std::string why = given == 0
                              ? "no keys were given (--keys)"
                              : "all " + std::to_string(given) + (given == 1 ? " key" : " keys") +
                                    " of the list were taken before it";
  std::fprintf(stderr, "scrollkit: the key list ran out at keyboard read %llu: %s\n",
               static_cast<unsigned long long>(keyboard.reads), why.c_str());
  EndProcess(exit_status::kKeysRanOut, "stop " + std::to_string(exit_status::kKeysRanOut));
}

}  // namespace vpc

// ---- The programs' side --------------------------------------------------------
namespace pc {

namespace fast_path {
Registers registers;
// Fixed addresses inside the one global machine, set at compile time, so they are usable even
// during static initialisation. Writes through them bypass Changed().
constinit std::uint8_t* const video = vpc::ProcessMachine.state.video.data();
constinit std::uint8_t* const dac = vpc::ProcessMachine.state.dac.data();
}  // namespace fast_path

using vpc::TheMachine;

void SetVideoMode(std::uint8_t mode) {
  vpc::MachineState& state = TheMachine().state;
  // Only the memory of the chosen mode is cleared. Any value other than kGraphicsMode selects text
  // mode.
  if (mode == kGraphicsMode) {
    state.video.fill(0);
  } else {
    vpc::ClearTextScreen(state);
  }
  // A mode set also reloads the DAC with the default colours.
  state.mode = mode == kGraphicsMode ? kGraphicsMode : kTextMode;
  state.dac = vpc::DefaultPalette();
  // The DAC port position restarts as well, so a half-written colour does not shift the components
  // that follow.
  pc::fast_path::registers.dac_index = 0;
  pc::fast_path::registers.dac_component = 0;
  vpc::Changed();
  if (TheMachine().host != nullptr) TheMachine().host->ScreenWanted();
}

std::span<const std::uint8_t, 4096> CharacterFont8x16() {
  return vpc::kCharacterFont8x16;
}

void CopyToVideo(std::uint16_t offset, std::span<const std::uint8_t> bytes) {
  auto& video = TheMachine().state.video;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Offsets wrap at the end of the window. Five bytes at kWindowBytes - 2 are copied as a run of
    // 2 at the end and a run of 3 from offset 0.
    const std::size_t at = (offset + done) % vpc::kWindowBytes;
    const std::size_t run = std::min(bytes.size() - done, vpc::kWindowBytes - at);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(done), run,
                video.begin() + static_cast<std::ptrdiff_t>(at));
    done += run;
  }
  vpc::Changed();
}

std::uint8_t InPort(std::uint16_t port) {
  if (port == kInputStatus) return vpc::InputStatus();
  return 0xFF;
}

bool KeyPressed() {
  vpc::TheHost().PumpEvents();
  const vpc::KeyboardState& keyboard = TheMachine().keyboard;
  // Keys still in the script are not counted here; they enter the ring only when ReadKey finds it
  // empty.
  return keyboard.closed || keyboard.pending_scan.has_value() || !keyboard.Empty();
}

// Returns one byte per call. A key with character 0 takes two calls: {0, 72} gives 0 first and 72
// on the next, and both count as reads in the log and for the observers.
std::uint8_t ReadKey() {
  vpc::Machine& m = TheMachine();
  vpc::KeyboardState& keyboard = m.keyboard;
  ++keyboard.reads;
  vpc::Log([&keyboard] { return "read " + std::to_string(keyboard.reads); });
  for (vpc::Observer* observer : m.observers) observer->OnRead(keyboard.reads, m.state);
  vpc::TheHost().Present(m.state, vpc::Version());
  if (keyboard.pending_scan) {
    const std::uint8_t scan = *keyboard.pending_scan;
    keyboard.pending_scan.reset();
    return scan;
  }
  for (;;) {
    vpc::TheHost().PumpEvents();
    // `closed` is not reset, so every later read that reaches this point also gives Escape, and a
    // program that leaves on Escape can unwind through its menus.
    if (keyboard.closed) return 27;  // Escape
    // Tested before the ring, so the placeholder pushed by PressKey is not handed out as a key.
    if (keyboard.break_flag) {
      keyboard.Clear();
      keyboard.break_flag = false;
      Write("^C\n");
      vpc::Terminate(vpc::exit_status::kBreak);
    }
    if (!keyboard.Empty()) {
      const vpc::Keystroke key = keyboard.Pop();
      if (key.character != 0) return key.character;
      keyboard.pending_scan = key.scan;
      return 0;
    }
    if (keyboard.script_next < keyboard.script.size()) {
      // Goes through PressKey so that a break in the script acts like a typed one; the loop then
      // picks up the result.
      vpc::PressKey(keyboard.script[keyboard.script_next++]);
      continue;
    }
    if (vpc::TheHost().IsHeadless()) vpc::StopForLackOfKeys();
    // With a Space still to come, the wait is limited to its retrace; AdvanceClock then processes
    // that retrace and puts the key in the ring. A wake for any other reason just goes round
    // again.
    const bool space_due = m.space_at_retrace > m.retraces;
    vpc::TheHost().WaitForInput(space_due ? vpc::RetraceStart(m.space_at_retrace) : vpc::kForever);
    vpc::AdvanceClock();
  }
}

void Sound(std::uint16_t hertz) {
  vpc::Log([hertz] { return "tone " + std::to_string(hertz); });
  vpc::TheHost().StartTone(hertz);
}

void Delay(std::uint16_t milliseconds) {
  vpc::Log([milliseconds] { return "delay " + std::to_string(milliseconds); });
  // Brings machine time up to date first, so the delay counts from now and not from the last time
  // the clock was looked at.
  vpc::AdvanceClock();
  vpc::SleepTo(TheMachine().now + milliseconds * vpc::kDotsPerMillisecond);
}

void NoSound() {
  vpc::Log("nosound");
  vpc::TheHost().StopTone();
}

void Write(std::string_view text) {
  vpc::MachineState& state = TheMachine().state;
  // Console output happens in both modes; the text screen and its cursor change only in text mode.
  const bool on_screen = state.mode == kTextMode;
  for (const char ch : text) {
    const auto byte = static_cast<std::uint8_t>(ch);
    vpc::WriteConsoleByte(byte);
    if (on_screen) vpc::PutTextByte(state, byte);
  }
  if (on_screen) vpc::Changed();
}

void WriteLine(std::string_view text) {
  Write(text);
  Write("\n");
}

void ClearScreen() {
  if (TheMachine().state.mode != kTextMode) return;
  vpc::ClearTextScreen(TheMachine().state);
  vpc::Changed();
}

int ParamCount() {
  // The program's own name is not counted, and an argc of 0 gives 0 instead of -1.
  return std::max(0, TheMachine().argc - 1);
}

std::string_view ParamStr(int index) {
  // Index 0 is the program's name; an index out of range gives an empty view.
  if (index < 0 || index >= TheMachine().argc) return {};
  return TheMachine().argv[index];
}

void Halt(int exit_code) {
  vpc::Terminate(exit_code);
}

void SetCaption(std::string_view caption) {
  vpc::TheHost().SetCaption(caption);
}

}  // namespace pc
