// Opening an existing track with --open, as a user does it with the scripted
// editor: every default kept (empty answers, no new point, the old markers
// kept with a middle click) writes the very file opened, for the golden
// tracks and for random ones; a new size keeps the old area's top-left part;
// new markers replace the old segment 4's grass line; and a file that is no
// sound track is refused before the first question.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "machine/Display.h"
#include "machine/LineWalk.h"
#include "machine/Overlay.h"
#include "machine/Palette.h"
#include "tests/Dialogue.h"
#include "tests/PngRead.h"
#include "tests/RunProgram.h"
#include "trackfile/Decode.h"

namespace {

// Drives the editor through RunScripted and judges it by its exit status, its output and the bytes
// it leaves in a fresh folder. OpenAndRun puts a track's bytes into such a folder and opens them,
// while Decode turns a file into an Area whose pixels can be compared by position. RandomTrack
// gets its inputs from the editor itself, in a run without --open, so a track made by one run
// becomes the file opened by the next. The tests share only the constants below, so their order
// does not matter.
const std::string GoldenDir = std::string(VELMORA_SOURCE_DIR) + "/tests/golden";
const std::string KeepAll = "key Enter\ndown middle\nup middle\n";
// Six line ends answer the six prompts in order: name, width, height, laps, angle, comment.
const std::string EmptyAnswers = "\n\n\n\n\n\n";

// Must return void, as ASSERT_NE leaves by a plain return. That ends only this helper: the calling
// test goes on with the failure recorded.
void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Opens `old` (copied into a fresh folder as OLD.92s) and runs `events`
// with `answers`; the folder is `dir`.
RunResult OpenAndRun(const std::string& old, const std::string& events, const std::string& answers, std::string& dir) {
  dir = FreshDir();
  WriteFile(dir + "/OLD.92s", old);
  // The opened copy lies in the run's own folder, so the new file lands beside it and both can be
  // found through `dir`.
  return RunScripted(dir, events, answers, {"--open", dir + "/OLD.92s"});
}

// Colours are stored row after row with Width as the stride. At checks no bounds: in an area 480
// wide, x = 480 in row 0 would read the first pixel of row 1.
struct Area {
  TrackFileFields Fields;
  std::vector<uint8_t> Colours;
  int Width = 0, Height = 0;
  int At(int x, int y) const { return Colours[static_cast<size_t>(y * Width + x)]; }
};

// Uses EXPECT because a function with a result cannot use ASSERT; after a parse error it still
// returns whatever was filled in.
Area Decode(const std::string& file) {
  Area area;
  // Room for a whole display, whatever size the track has; the fill makes a pixel the parser
  // leaves alone read as 255, not 0.
  area.Colours.assign(DisplayWidth * DisplayHeight, 0xFF);
  DecodeError error;
  EXPECT_TRUE(ParseTrackFile(reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint32_t>(file.size()),
                             area.Fields, area.Colours.data(), error))
      << (error.Message ? error.Message : "");
  // Eight pixels to a byte: a width answer of 30 words is 60 bytes, or 480 pixels.
  area.Width = 8 * area.Fields.Info.WidthBytes;
  area.Height = area.Fields.Info.HeightPixels;
  return area;
}

// A random run of the editor: its events, its answers and the file it made.
struct Made {
  std::string Events, Answers, File, Name;
};

// The generator comes by reference, so successive calls continue one sequence; adding or removing
// a draw here changes the tracks that follow. The bounds of `pick` are both included, so a click
// may fall on x = width, one past the last column.
Made RandomTrack(std::mt19937& random) {
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  static const char* const Names[] = {"OVAL", "Ovål", "a b", "ABCDEFGH", "9lives", "ÉTÉ"};
  static const char* const Comments[] = {"", "hi", "Größe 3 €", "a comment with blanks  ", "~{}|"};
  static const int Laps[] = {3, 0, -1, 70000, 12};
  Made made;
  const int words = pick(15, 40), height = pick(118, 480);
  const int width = 16 * words;
  for (int i = 0, n = pick(0, 12); i < n; ++i)
    made.Events += "click " + std::to_string(pick(0, width)) + " " + std::to_string(pick(0, height)) + "\n";
  made.Events += "key Enter\n";
  // Nine clicks complete the marker step: two for each of the four segments, then one for the
  // start.
  for (int i = 0; i < 9; ++i)
    made.Events += "click " + std::to_string(pick(0, width)) + " " + std::to_string(pick(0, height)) + "\n";
  made.Name = Names[pick(0, 5)];
  made.Answers = made.Name + "\n" + std::to_string(words) + "\n" + std::to_string(height) + "\n" +
                 std::to_string(Laps[pick(0, 4)]) + "\n" + std::to_string(pick(-720, 720)) + "\n" + Comments[pick(0, 4)] + "\n";
  const std::string dir = FreshDir();
  const RunResult run = RunScripted(dir, made.Events, made.Answers);
  EXPECT_EQ(run.Status, 0) << run.Err;
  made.File = ReadFileBytes(dir + "/" + made.Name + ".92s");
  EXPECT_FALSE(made.File.empty()) << made.Name;
  return made;
}

TEST(OpenTrack, KeepingEveryDefaultWritesTheFileOpenedByteForByte) {
  std::vector<std::pair<std::string, std::string>> tracks = {
      {"oval", ReadFileBytes(GoldenDir + "/oval.92s")}, {"scribble", ReadFileBytes(GoldenDir + "/scribble.92s")}};
  std::mt19937 random(15);
  for (int i = 0; i < 8; ++i) {
    const Made made = RandomTrack(random);
    tracks.push_back({"random " + std::to_string(i) + " " + made.Name, made.File});
  }
  for (const auto& [label, old] : tracks) {
    SCOPED_TRACE(label);
    // An editor run that made no file in RandomTrack stops the test here, before empty bytes are
    // opened.
    ASSERT_FALSE(old.empty());
    std::string dir;
    const RunResult run = OpenAndRun(old, KeepAll, EmptyAnswers, dir);
    ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
    const Area area = Decode(old);
    int nameLength = 0;
    while (nameLength < 8 && area.Fields.Name[nameLength]) ++nameLength;
    // The file takes the old variable's name; find it as the one new file.
    std::string written;
    for (const std::string& name : ListDir(dir))
      if (name != "OLD.92s" && name != "events.txt") written = name;
    // Compared inside EXPECT_TRUE so that a mismatch prints the file's name, not two binary files.
    EXPECT_TRUE(ReadFileBytes(dir + "/" + written) == old) << written;
    EXPECT_NE(run.Err.find(", opened " + dir + "/OLD.92s"), std::string::npos) << run.Err;
  }
}

TEST(OpenTrack, TheOldValuesAreShownAfterThePromptsAndTheSameNameKeepsABackup) {
  const std::string old = ReadFileBytes(GoldenDir + "/oval.92s");
  const std::string dir = FreshDir();
  WriteFile(dir + "/OVAL.92s", old);
  // A new laps answer, every other default kept: the old file becomes the backup.
  const RunResult run = RunScripted(dir, KeepAll, "\n\n\n7\n\n\n", {"--open", "OVAL.92s"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The prompts follow one another without line ends, since the answers are piped in and not
  // echoed.
  EXPECT_EQ(run.Out,
            NamePrompt + "[OVAL] " + WidthPrompt + "[30] " + HeightPrompt + "[240] " + LapsPrompt + "[3] " +
                AnglePrompt + "[90] " + CommentPrompt + "[A test oval] ");
  EXPECT_TRUE(ReadFileBytes(dir + "/OVAL.92s~") == old);
  const Area area = Decode(ReadFileBytes(dir + "/OVAL.92s"));
  EXPECT_EQ(area.Fields.Info.Laps, 7);
  EXPECT_NE(run.Err.find("opened OVAL.92s, replaced the earlier file (kept as OVAL.92s~)"), std::string::npos) << run.Err;
}

TEST(OpenTrack, ANewSizeKeepsTheOldAreasTopLeftPartAndWhatIsNewIsGrass) {
  const std::string old = ReadFileBytes(GoldenDir + "/oval.92s");
  const Area before = Decode(old);
  // The golden oval is 30 words by 240 pixels, so the first size shrinks it both ways and the
  // second enlarges it both ways.
  for (const auto& [words, height] : std::vector<std::pair<int, int>>{{20, 150}, {40, 480}}) {
    SCOPED_TRACE(std::to_string(words) + " words, " + std::to_string(height) + " pixels");
    std::string dir;
    const RunResult run = OpenAndRun(old, KeepAll, "\n" + std::to_string(words) + "\n" + std::to_string(height) + "\n\n\n\n", dir);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const Area after = Decode(ReadFileBytes(dir + "/OVAL.92s"));
    // The size must be right before the loops below index by it.
    ASSERT_EQ(after.Width, 16 * words);
    ASSERT_EQ(after.Height, height);
    int differ = 0;
    for (int y = 0; y < after.Height; ++y)
      for (int x = 0; x < after.Width; ++x) {
        // The bounds test has to come before At, which would otherwise read from another row or
        // past the buffer.
        const int want = x < before.Width && y < before.Height ? before.At(x, y) : ColourGrass;
        differ += after.At(x, y) != want;
      }
    EXPECT_EQ(differ, 0);
  }
}

TEST(OpenTrack, NewMarkersTakeTheOldGrassLineOutOfTheRoadAndNewPointsAddRoad) {
  const std::string old = ReadFileBytes(GoldenDir + "/oval.92s");
  const Area before = Decode(old);
  // A segment takes four values, x and y of both points, so segment 4 begins at index 12.
  const uint16_t* m4 = before.Fields.Info.Markers + 12;
  // A pixel of the old grass line that crosses the road: grass with road beside it.
  int lineX = -1, lineY = -1;
  for (int t = 0; t <= 8 && lineX < 0; ++t) {
    // Samples nine points, an eighth of the segment apart, shifted by the 4 pixels at which the
    // grass line lies right of and below the marker. For (20,110) to (70,110), t = 4 gives
    // (49,114).
    const int x = m4[0] + 4 + (m4[2] - m4[0]) * t / 8, y = m4[1] + 4 + (m4[3] - m4[1]) * t / 8;
    // Road next to the pixel tells the line crossing the road from ordinary grass outside it.
    if (before.At(x, y) == ColourGrass && (before.At(x + 1, y) == ColourRoad || before.At(x, y + 1) == ColourRoad))
      lineX = x, lineY = y;
  }
  ASSERT_GE(lineX, 0) << "the golden oval's segment 4 crosses its road";
  std::string dir;
  const RunResult run = OpenAndRun(old,
                                   "click 300 100\nclick 330 100\nkey Enter\n"
                                   "click 10 10\nclick 20 20\nclick 30 30\nclick 40 40\nclick 50 50\nclick 60 60\n"
                                   "click 70 70\nclick 80 80\nclick 200 40\n",
                                   EmptyAnswers, dir);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const Area after = Decode(ReadFileBytes(dir + "/OVAL.92s"));
  EXPECT_EQ(after.At(lineX, lineY), ColourRoad);
  // Halfway along the new stroke from (300,100) to (330,100); the next check looks 21 pixels below
  // it, outside the road.
  EXPECT_EQ(after.At(315, 100), ColourRoad);
  EXPECT_EQ(after.At(315, 121), ColourGrass);
  EXPECT_EQ(after.Fields.Info.Markers[0], 10);
  // The start is stored in 64ths of a pixel: 200 becomes 12800.
  EXPECT_EQ(after.Fields.Info.StartX64, 200 * 64);
}

TEST(OpenTrack, TheOldMarkersShowAsDottedGuidesInTheMarkerStep) {
  const std::string old = ReadFileBytes(GoldenDir + "/oval.92s");
  const Area before = Decode(old);
  const std::string shot = FreshDir() + "/shot.png";
  const std::string dir = FreshDir();
  WriteFile(dir + "/OLD.92s", old);
  const RunResult run =
      RunScripted(dir, "key Enter\nclose\n", EmptyAnswers, {"--open", dir + "/OLD.92s", "--screenshot", shot, "--overlay"});
  ASSERT_EQ(run.Status, 255) << run.Err;
  Picture picture;
  ASSERT_TRUE(ReadPng(shot, picture));
  for (int m = 0; m < 4; ++m) {
    SCOPED_TRACE("marker " + std::to_string(m + 1));
    const uint16_t* p = before.Fields.Info.Markers + 4 * m;
    int n = 0, shown = 0;
    // Counts the coloured pixels at even steps, beginning with step 0. A line of 7 pixels must
    // show 4 and one of 6 must show 3, which is (n + 1) / 2.
    WalkLine(p[0], p[1], p[2], p[3], [&](int x, int y) {
      shown += picture.At(x, y) == Palette16[MarkerColours[m]] && (n % 2 == 0);
      ++n;
    });
    EXPECT_EQ(shown, (n + 1) / 2);
  }
}

TEST(OpenTrack, AFileThatIsNoSoundTrackIsRefusedBeforeTheFirstQuestion) {
  const std::string dir = FreshDir();
  std::string faulty = ReadFileBytes(GoldenDir + "/oval.92s");
  faulty[faulty.size() - 1] ^= 1;  // the checksum
  WriteFile(dir + "/faulty.92s", faulty);
  WriteFile(dir + "/huge.92s", std::string(70000, 'x'));
  WriteFile(dir + "/short.92s", "**TI92**");
  ASSERT_EQ(mkdir((dir + "/folder.92s").c_str(), 0755), 0);
  // A blocking open of a FIFO without a writer would wait for ever, so the kind has to be found
  // out first.
  ASSERT_EQ(mkfifo((dir + "/fifo.92s").c_str(), 0644), 0);
  // Messages are beginnings only. Faults in the content start with the path, failures to read with
  // the program's name.
  const struct {
    std::string Path, Message;
  } cases[] = {
      {dir + "/faulty.92s", dir + "/faulty.92s: faulty at offset 1173 (0x495): "},
      {dir + "/huge.92s", dir + "/huge.92s: faulty at offset 65625 (0x10059): the file is 70000 bytes, larger than any track file"},
      {dir + "/short.92s", dir + "/short.92s: faulty at offset "},
      {dir + "/folder.92s", "velmora-trackedit: " + dir + "/folder.92s: cannot read: is a folder, not a track file"},
      {dir + "/fifo.92s", "velmora-trackedit: " + dir + "/fifo.92s: cannot read: is not a regular file"},
      {"/dev/null", "velmora-trackedit: /dev/null: cannot read: is not a regular file"},
      {dir + "/missing.92s", "velmora-trackedit: " + dir + "/missing.92s: cannot read: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    // A folder apart from the faulty files, so that events.txt alone in it proves no track was
    // written.
    const std::string work = FreshDir();
    const RunResult run = RunScripted(work, KeepAll, EmptyAnswers, {"--open", c.Path});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    // Searching backwards from position 0 can match only there, which makes this a test of how the
    // text begins.
    EXPECT_EQ(run.Err.rfind(c.Message, 0), 0u) << run.Err;
    EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << "one line: " << run.Err;
    EXPECT_EQ(ListDir(work), std::vector<std::string>{"events.txt"});
  }
  const RunResult bare = RunScripted(FreshDir(), KeepAll, EmptyAnswers, {"--open"});
  EXPECT_EQ(bare.Status, 2);
  EXPECT_EQ(bare.Out, "");
}

}  // namespace
