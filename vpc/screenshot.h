// What the window host's capture keys make, without any SDL: Ctrl+F5 writes
// the screen as PNGs, Ctrl+Alt+F5 starts and stops a GIF recording. Files go
// into the capture folder (normally the current one), named after the program and a counter that
// skips names already taken (NAME-001.png, NAME-001-4x3.png, NAME-002.gif, ...).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vpc {

// The first NAME-NNN (NNN from 001) for which no file with one of the
// endings exists in `folder`, e.g. endings {".png", "-4x3.png"}.
std::filesystem::path FreeCaptureName(const std::filesystem::path& folder, std::string_view program,
                                      std::span<const std::string_view> endings);

// The folder that captures go to (default: the current folder).
void SetCaptureFolder(std::filesystem::path folder);

// Writes the shown picture (width x height pixels 0x00RRGGBB) as NAME-NNN.png
// at 1x and as NAME-NNN-4x3.png at the window's 4:3 size (width43 x height43,
// scaled with crisp pixels), and names both on standard error.
bool WriteScreenshot(std::string_view program, std::span<const std::uint32_t> pixels, int width,
                     int height, int width43, int height43);

// Starts a GIF recording of the run into NAME-NNN.gif, or ends the one that
// is going on; says which on standard error.
void ToggleRecording(std::string_view program);

}  // namespace vpc
