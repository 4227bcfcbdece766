// SPDX-License-Identifier: MIT
// A recorded video decoded again: one frame for every retrace (none dropped,
// none doubled) at exactly the screen's rate, each the snapshot of its
// retrace in 5x6 blocks; the nearest retrace at another rate; the speaker as
// sound, lasting as long as the picture; a disk that fills meanwhile; and
// the recordings it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/recording/video_decode.h"
#include "tests/support/bad_files.h"
#include "tests/support/run.h"
#include "tests/support/snapshot_picture.h"
#include "vpc/base/exit_status.h"
#include "vpc/capture/video_recorder.h"
#include "vpc/core/clock.h"

namespace sktest {
namespace {

struct VideoCase {
  const char* name;
  const char* file;
  bool lossless;
  unsigned fps;  // 0: the screen's rate
};

// The mean difference of two 320x200 RGB pictures, per channel value.
double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int{a[i]} - int{b[i]});
  return sum / static_cast<double>(a.size());
}

// One audio frame of the encoders (AAC 1024, Opus 960 samples) at most.
constexpr double kSoundSlack = 1024.0 / vpc::kAudioRate;

class VideoRecording : public testing::TestWithParam<VideoCase> {};

TEST_P(VideoRecording, ShowsEveryRetraceOnceAtItsTime) {
  const VideoCase& c = GetParam();
  constexpr int kRetraces = 90;
  const TempDir dir;
  const fs::path video_file = dir / c.file;
  std::vector<std::string> args{"run",      "--headless",
                                "--frames", std::to_string(kRetraces),
                                "--dump",   (dir / "dump").string(),
                                "--video",  video_file.string()};
  if (c.lossless) args.push_back("--lossless");
  if (c.fps != 0) {
    args.push_back("--video-fps");
    args.push_back(std::to_string(c.fps));
  }
  args.push_back("flybar");  // palette animation and movement in every frame
  const RunResult run = RunScrollkit(args, BuildDir());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;

  const DecodedVideo video = DecodeVideo(video_file);
  EXPECT_EQ(video.width, vpc::kVideoWidth);
  EXPECT_EQ(video.height, vpc::kVideoHeight);
  EXPECT_EQ(video.pixel_format, c.lossless ? "gbrp" : "yuv420p");
  std::uint64_t expected_frames = 0;
  while (vpc::RetraceOfVideoFrame(expected_frames, c.fps) <= kRetraces) ++expected_frames;
  ASSERT_EQ(video.frames.size(), expected_frames);

  // The screen's rate is the exact fraction of the dot clock.
  const double period =
      c.fps == 0 ? static_cast<double>(vpc::kDotsPerFrame) / vpc::kDotsPerSecond : 1.0 / c.fps;
  if (std::string(c.file).ends_with(".mp4")) {
    const std::uint64_t num = c.fps == 0 ? vpc::kDotsPerSecond : c.fps;
    const std::uint64_t den = c.fps == 0 ? vpc::kDotsPerFrame : 1;
    EXPECT_EQ(static_cast<std::uint64_t>(video.rate_num) * den,
              static_cast<std::uint64_t>(video.rate_den) * num);
  }
  // WebM counts time in milliseconds: each frame within half of one.
  const double time_slack = std::string(c.file).ends_with(".webm") ? 0.0005 : 1e-9;
  for (std::size_t j = 0; j < video.times.size(); ++j) {
    EXPECT_NEAR(video.times[j] - video.times[0], static_cast<double>(j) * period, time_slack)
        << "frame " << j;
  }

  for (std::size_t j = 0; j < video.frames.size(); ++j) {
    // Lossless: every frame, exactly; otherwise a few, closely.
    if (!c.lossless && j % 29 != 0) continue;
    const int retrace = static_cast<int>(vpc::RetraceOfVideoFrame(j, c.fps));
    const vpc::Picture expected = PictureOf(ReadSnapshot(FrameFile(dir / "dump", retrace)));
    SCOPED_TRACE("frame " + std::to_string(j) + " shows retrace " + std::to_string(retrace));
    if (c.lossless) {
      EXPECT_TRUE(video.blocks_uniform[j]) << "a screen pixel is not one 5x6 block";
      EXPECT_TRUE(video.frames[j] == expected.rgb);
    } else {
      EXPECT_LT(MeanDifference(video.frames[j], expected.rgb), 3.0);
    }
  }

  const double picture_seconds = static_cast<double>(video.frames.size()) * period;
  const double sound_seconds =
      static_cast<double>(video.audio_samples) / static_cast<double>(video.audio_rate);
  EXPECT_NEAR(sound_seconds, picture_seconds, kSoundSlack);
}

INSTANTIATE_TEST_SUITE_P(Files, VideoRecording,
                         testing::Values(VideoCase{"Mp4", "run.mp4", false, 0},
                                         VideoCase{"WebM", "run.webm", false, 0},
                                         VideoCase{"Mp4Lossless", "run.mp4", true, 0},
                                         VideoCase{"WebMLossless", "run.webm", true, 0},
                                         VideoCase{"Mp4At60", "run.mp4", true, 60}),
                         [](const testing::TestParamInfo<VideoCase>& param) {
                           return std::string(param.param.name);
                         });

// The editor's beep after a save (10 kHz for 100 ms) is on the sound track,
// and only there; a text-mode screen (its help) is halved into the frame.
TEST(VideoRecordingSound, TheSpeakersToneIsTheSoundTrack) {
  const TempDir dir;
  for (const char* data : {"FONT000.GLY", "FONT000.PAL"}) CopyDataFile(data, dir.path());
  const fs::path video_file = dir / "editor.mp4";
  const RunResult run = RunScrollkit({"run", "--headless", "--keys", "Space Alt+S Esc", "--video",
                                      video_file.string(), "glyedit", "FONT000"},
                                     dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const DecodedVideo video = DecodeVideo(video_file);
  ASSERT_GT(video.frames.size(), 3u);
  double loud = 0;
  for (const float sample : video.audio) loud += std::abs(sample) > 0.1f ? 1 : 0;
  const double loud_seconds = loud / video.audio_rate;
  EXPECT_NEAR(loud_seconds, 0.100, 0.030);
  const double picture_seconds = static_cast<double>(video.frames.size()) *
                                 static_cast<double>(vpc::kDotsPerFrame) / vpc::kDotsPerSecond;
  EXPECT_NEAR(static_cast<double>(video.audio_samples) / video.audio_rate, picture_seconds,
              kSoundSlack);
}

// A disk that fills while the encoder thread writes: the run stops with the
// system's reason, the old file stays as it was and no temporary is left.
class VideoOnAFullDisk : public testing::TestWithParam<const char*> {};

TEST_P(VideoOnAFullDisk, FailsWithTheReasonAndKeepsTheOldFile) {
  const TempDir dir;
  FullDisk disk(dir / "disk");
  if (!disk.error().empty()) GTEST_SKIP() << disk.error();
  const fs::path target = dir / "disk" / (std::string("run.") + GetParam());
  WriteBytes(target, {'O', 'L', 'D'});
  // 96 KiB left once the disk is full: the header fits, the frames do not.
  WriteBytes(dir / "disk" / "room", std::vector<std::uint8_t>(96 * 1024));
  disk.Fill();
  fs::remove(dir / "disk" / "room");
  const TreeRecord before = RecordTree(dir.path());
  const RunResult run = RunScrollkit(
      {"run", "--headless", "--frames", "200", "--video", target.string(), "flybar"}, dir.path());
  EXPECT_EQ(run.exit_code, vpc::exit_status::kSoftware) << run.err;
  EXPECT_NE(run.err.find("cannot write " + target.string() + ": No space left on device"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(TreeDifference(before, RecordTree(dir.path())), "");
}

INSTANTIATE_TEST_SUITE_P(Files, VideoOnAFullDisk, testing::Values("mp4", "webm"),
                         [](const testing::TestParamInfo<const char*>& row) {
                           return std::string(row.param) == "mp4" ? "Mp4" : "WebM";
                         });

struct Refusal {
  const char* name;
  std::vector<std::string> options;
  int status;
  std::string said;
};

class VideoRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(VideoRefusal, SaysWhyAndLeavesNothing) {
  const TempDir dir;
  fs::create_directory(dir / "taken.mp4");
  std::vector<std::string> args{"run", "--headless", "--frames", "5"};
  for (const std::string& option : GetParam().options) {
    args.push_back(option.starts_with("@") ? (dir / option.substr(1)).string() : option);
  }
  args.push_back("simple");
  const RunResult run = RunScrollkit(args, BuildDir());
  EXPECT_EQ(run.exit_code, GetParam().status) << run.err;
  EXPECT_NE(run.err.find(GetParam().said), std::string::npos) << run.err;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"taken.mp4"});
  EXPECT_TRUE(fs::is_directory(dir / "taken.mp4"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoRefusal,
    testing::Values(
        Refusal{"OtherKind", {"--video", "@run.avi"}, vpc::exit_status::kUsage, ".mp4 or .webm"},
        Refusal{"FpsZero",
                {"--video", "@run.mp4", "--video-fps", "0"},
                vpc::exit_status::kUsage,
                "--video-fps"},
        Refusal{"FpsTooHigh",
                {"--video", "@run.mp4", "--video-fps", "71"},
                vpc::exit_status::kUsage,
                "--video-fps"},
        Refusal{"LosslessAlone", {"--lossless"}, vpc::exit_status::kUsage, "--video FILE"},
        Refusal{"NoSuchFolder",
                {"--video", "@none/run.mp4"},
                vpc::exit_status::kSoftware,
                "cannot write"},
        Refusal{
            "TargetIsAFolder", {"--video", "@taken.mp4"}, vpc::exit_status::kSoftware, "a folder"}),
    [](const testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

// The recorder is a module beside the executables, loaded only for --video:
// a pack whose module is missing or broken still runs without a video, and
// a run that asks for one ends with exit 70 naming the module and why.
struct BrokenModule {
  const char* name;
  const char* contents;  // of scrollkit-video.so; null: there is none
  std::string reason;    // the loader's, part of the message
};

class VideoModule : public testing::TestWithParam<BrokenModule> {};

TEST_P(VideoModule, ThatCannotLoadIsNamedWithTheReason) {
  const TempDir dir;
  const fs::path pack = dir / "pack";
  fs::create_directory(pack);
  for (const char* file : {"scrollkit", "simple", "FONT000.GLY", "FONT000.PAL"}) {
    fs::copy_file(BuildDir() / file, pack / file);
  }
  const fs::path module = pack / vpc::kVideoModule;
  if (GetParam().contents != nullptr) {
    const std::string text = GetParam().contents;
    WriteBytes(module, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  const RunResult plain = RunProgram((pack / "scrollkit").string(),
                                     {"run", "--headless", "--frames", "3", "simple"}, pack);
  EXPECT_EQ(plain.exit_code, 0) << plain.err;
  const fs::path video_file = dir / "run.mp4";
  const RunResult run = RunProgram(
      (pack / "scrollkit").string(),
      {"run", "--headless", "--frames", "3", "--video", video_file.string(), "simple"}, pack);
  EXPECT_EQ(run.exit_code, vpc::exit_status::kSoftware) << run.err;
  EXPECT_NE(run.err.find("cannot load the video recorder " + module.string() + ": "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(GetParam().reason), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(video_file));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoModule,
    testing::Values(BrokenModule{"Missing", nullptr, "No such file or directory"},
                    BrokenModule{"NotALibrary",
                                 "This text stands where the video recorder's module should be; "
                                 "the loader finds no ELF header in it.\n",
                                 "invalid ELF header"}),
    [](const testing::TestParamInfo<BrokenModule>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace sktest
