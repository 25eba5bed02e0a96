// The track inspector, run as a user runs it: damaged copies of a sound track
// and files that are no track at all, the summary of the all-grass example,
// the picture of a track with a road, and the command line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "machine/Display.h"
#include "tests/RoadReference.h"
#include "machine/Palette.h"
#include "tests/PngRead.h"
#include "tests/RunProgram.h"
#include "tests/TrackFileTestSupport.h"
#include "trackfile/Decode.h"
#include "trackfile/Encode.h"
#include "trackfile/Layout.h"

namespace {

// An empty `bytes` still creates the file, with length 0; the "empty" damage case relies on that
// to give the inspector a file that exists but holds nothing.
void WriteBytes(const std::string& path, const Bytes& bytes) {
  // Binary mode keeps a 0x0A in the image from being translated on systems that treat text files
  // differently.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Sets the BE16 at `at` (the checksum is left alone: the fault before it must
// be named first).
void SetBE16(Bytes& image, size_t at, uint16_t value) {
  // The high byte goes first: 481 is 0x01E1, so 0x01 lands at `at` and 0xE1 at `at` + 1. Both
  // positions must already lie inside the image, since indexing does not grow it.
  image[at] = static_cast<uint8_t>(value >> 8);
  image[at + 1] = static_cast<uint8_t>(value);
}

// The all-grass example's fields over an area of three runs: 100 grass,
// 50 road, and the other 28,170 grass as a three-byte code at offset 148.
Bytes ThreeRunFile() {
  // A run below 0xFF is one byte; 0xFF introduces a count in the next two bytes, high byte first.
  // So 0x64 is 100, 0x32 is 50 and FF 6E 0A is 28,170, together 28,320 = 240 x 118. The codes
  // start at offset 146, which puts the third at 148.
  const uint8_t runs[] = {0x64, 0x32, 0xFF, 0x6E, 0x0A};
  uint8_t name[NameFieldBytes];
  NameField("OVAL", 4, name);
  // Only the two characters are passed; the zeros around the comment come from the writer, at
  // offsets 149 and 152 in the plain example.
  const uint8_t comment[] = {'h', 'i'};
  MemorySink file;
  WriteTrackFileImage(file.Sink, name, AllGrassExampleInfo(), runs, sizeof runs, comment, sizeof comment);
  return file.Written;
}

// The all-grass example with a comment one character longer than any.
Bytes TooLongCommentFile() {
  const Bytes example = AllGrassExampleFile();
  // The size of the same file with no area bytes is subtracted, which leaves the bytes of the run
  // codes alone. For the 156-byte example that is 3, the code FF 6E A0.
  const uint32_t n = static_cast<uint32_t>(example.size()) - FileSizeFor(0, 2);
  uint8_t name[NameFieldBytes];
  NameField("OVAL", 4, name);
  // The length is derived from the limit, so this stays exactly one over it: 127 where the limit
  // is 126.
  const std::string comment(CommentMaxChars + 1, 'x');
  MemorySink file;
  WriteTrackFileImage(file.Sink, name, AllGrassExampleInfo(), example.data() + OffsetArea, n,
                      reinterpret_cast<const uint8_t*>(comment.data()), static_cast<int>(comment.size()));
  return file.Written;
}

struct DamageCase {
  const char* Rule;
  // Receives a fresh copy of the all-grass example and may change bytes, resize it or replace it
  // altogether.
  std::function<void(Bytes&)> Damage;
  // Holds the offset in decimal and hex, and the field's name only where one is expected. A bare
  // offset also asserts that no name is printed, because the test puts a colon directly after this
  // text.
  std::string Where;     // what the report says before the message
  const char* Message;   // a part of the message
};

TEST(TrackInfo, NamesTheFirstFaultOfADamagedTrackWithItsOffsetAndExitsWithOne) {
  // The offset named is where the faulty item begins, not always the byte that was changed.
  // Setting byte 147 to 0x6F turns the run FF 6E A0 (28,320) into FF 6F A0 (28,576), and the fault
  // is named at 146, where the code starts. Likewise the data length is changed at 87 and named at
  // 86. The size field is stored low byte first, so 0x40 in byte 79 alone means 1 GB. In the
  // three-run case the last count becomes 28,171, one pixel too many.
  const DamageCase cases[] = {
      {"signature", [](Bytes& b) { b[0] = 'X'; }, "offset 0 (0x0), signature", "container header"},
      {"header template", [](Bytes& b) { b[20] = 'x'; }, "offset 20 (0x14), header comment", "container header"},
      {"folder name", [](Bytes& b) { b[13] = 'N'; }, "offset 13 (0xD), folder name", "container header"},
      {"variable type", [](Bytes& b) { b[72] = 0x0D; }, "offset 72 (0x48), variable type", "container header"},
      {"name field after its zero", [](Bytes& b) { b[69] = 'X'; }, "offset 69 (0x45), variable name", "00"},
      {"size field", [](Bytes& b) { b[76] = 0x9D; }, "offset 76 (0x4C), size field", "size field"},
      {"data length", [](Bytes& b) { b[87] = 0x43; }, "offset 86 (0x56), data length", "data length"},
      {"track signature", [](Bytes& b) { b[88] = 'T'; }, "offset 88 (0x58), track signature SC", "signature"},
      {"preset value", [](Bytes& b) { b[95] = 0x31; }, "offset 95 (0x5F), first preset value", "preset"},
      {"preset name", [](Bytes& b) { b[103] = 'Y'; }, "offset 103 (0x67), second preset name", "preset"},
      {"width", [](Bytes& b) { SetBE16(b, 90, 16); }, "offset 90 (0x5A), width",
       "the width is outside 30 to 80 bytes"},
      {"height", [](Bytes& b) { SetBE16(b, 92, 481); }, "offset 92 (0x5C), height",
       "the height is outside 118 to 480 pixels"},
      {"run overruns the area", [](Bytes& b) { b[147] = 0x6F; }, "offset 146 (0x92)", "overruns"},
      {"opening zero", [](Bytes& b) { b[149] = 0x01; }, "offset 149 (0x95)", "opening zero"},
      {"zero in the comment", [](Bytes& b) { b[150] = 0x00; }, "offset 150 (0x96)", "zero byte"},
      {"line break in the comment", [](Bytes& b) { b[150] = 0x0A; }, "offset 150 (0x96)", "control byte"},
      {"control byte in the name", [](Bytes& b) { b[65] = 0x0D; }, "offset 65 (0x41), variable name", "control byte"},
      {"odd width", [](Bytes& b) { SetBE16(b, 90, 31); }, "offset 90 (0x5A), width", "odd"},
      {"closing zero", [](Bytes& b) { b[152] = 0x01; }, "offset 152 (0x98)", "2D"},
      {"type tag", [](Bytes& b) { b[153] = 0x2E; }, "offset 153 (0x99)", "type tag"},
      {"checksum", [](Bytes& b) { b[154] ^= 0x01; }, "offset 154 (0x9A)", "checksum"},
      {"comment of 127 characters", [](Bytes& b) { b = TooLongCommentFile(); }, "offset 150 (0x96)",
       "the comment is longer than 126 characters"},
      {"truncated", [](Bytes& b) { b.resize(100); }, "offset 100 (0x64)", "shorter"},
      {"empty", [](Bytes& b) { b.clear(); }, "offset 0 (0x0)", "shorter"},
      {"one byte missing", [](Bytes& b) { b.pop_back(); }, "offset 76 (0x4C), size field", "length"},
      {"one byte too many", [](Bytes& b) { b.push_back(0); }, "offset 76 (0x4C), size field", "length"},
      {"size field of 1 GB", [](Bytes& b) { b[76] = b[77] = b[78] = 0; b[79] = 0x40; },
       "offset 76 (0x4C), size field", "length"},
      {"data length of 65535", [](Bytes& b) { SetBE16(b, 86, 0xFFFF); }, "offset 86 (0x56), data length",
       "length"},
      {"attribute", [](Bytes& b) { b[73] = 0x01; }, "offset 73 (0x49), attribute", "container header"},
      // A fault further into the area is named at its own offset, as part of
      // the area, not of a field of the fixed part.
      {"the third run overruns the area", [](Bytes& b) { b = ThreeRunFile(); b[150] = 0x0B; },
       "offset 148 (0x94)", "overruns"},
  };
  for (const DamageCase& c : cases) {
    const std::string dir = FreshDir();
    // Built anew for each case, so no damage carries over into the next one.
    Bytes image = AllGrassExampleFile();
    c.Damage(image);
    WriteBytes(dir + "/damaged.92s", image);
    const RunResult run = Inspect(dir, {"damaged.92s"});
    // `Status` 1 means the file was read and found faulty; a file that cannot be read gives 2.
    EXPECT_EQ(run.Status, 1) << c.Rule << "\n" << run.Out << run.Err;
    const std::string prefix = "damaged.92s: faulty at " + c.Where + ": ";
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test.
    EXPECT_EQ(run.Out.rfind(prefix, 0), 0u) << c.Rule << ": " << run.Out;
    // The search begins after the prefix, because words such as "signature" or "length" also occur
    // in the field names there and would otherwise match without the message saying them.
    EXPECT_NE(run.Out.find(c.Message, prefix.size()), std::string::npos) << c.Rule << ": " << run.Out;
    // The first line break must be the last character, so the report is a single finished line
    // with no second fault after it.
    EXPECT_EQ(run.Out.find('\n'), run.Out.size() - 1) << c.Rule << ": one line, got " << run.Out;
  }
}

TEST(TrackInfo, RefusesAFileLargerThanAnyTrackByItsSizeWithoutReadingIt) {
  const std::string dir = FreshDir();
  // The descriptor is used only to set the length; no data is written.
  const int fd = open((dir + "/huge.92s").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // Extending the file this way leaves a hole instead of stored data, so the test needs hardly any
  // disk space on file systems with sparse files.
  ASSERT_EQ(ftruncate(fd, 1L << 30), 0);  // 1 GB, sparse
  close(fd);
  const RunResult run = Inspect(dir, {"huge.92s"});
  EXPECT_EQ(run.Status, 1) << run.Err;
  // The offset named is the largest size a track file can have, 65625, which is also the position
  // of the first byte beyond it.
  EXPECT_EQ(run.Out, "huge.92s: faulty at offset 65625 (0x10059): the file is 1073741824 bytes, "
                     "larger than any track file (at most 65625)\n");
  // Removed at once so that a file with an apparent size of 1 GB does not stay behind in the test
  // folder.
  unlink((dir + "/huge.92s").c_str());
}

struct UnreadableCase {
  const char* Rule;
  // Puts the object in place in `dir` where the case needs one. A relative result is taken from
  // `dir`, where the inspector is run.
  std::function<std::string(const std::string& dir)> Make;  // returns the path to give
  const char* Reason;
};

TEST(TrackInfo, ReportsWhatCannotBeReadOnStandardErrorAndExitsWithTwo) {
  // The last two cases would never finish if they were simply opened and read: a plain open of a
  // FIFO for reading waits for a writer, and /dev/zero never reaches an end. They have to be
  // turned away by their file type.
  const UnreadableCase cases[] = {
      {"missing", [](const std::string&) { return std::string("absent.92s"); }, "No such file"},
      {"folder", [](const std::string& dir) {
         mkdir((dir + "/folder.92s").c_str(), 0755);
         return std::string("folder.92s");
       },
       "is a folder"},
      {"FIFO without a writer", [](const std::string& dir) {
         mkfifo((dir + "/pipe.92s").c_str(), 0644);
         return std::string("pipe.92s");
       },
       "not a regular file"},
      {"endless device", [](const std::string&) { return std::string("/dev/zero"); }, "not a regular file"},
  };
  for (const UnreadableCase& c : cases) {
    const std::string dir = FreshDir();
    const std::string path = c.Make(dir);
    const RunResult run = Inspect(dir, {path});
    EXPECT_EQ(run.Status, 2) << c.Rule;
    // Standard output stays empty, so a script that collects reports from it does not mistake an
    // error for one.
    EXPECT_EQ(run.Out, "") << c.Rule;
    // The path is repeated as it was given, behind the program's name, so the message can be
    // matched to its argument.
    EXPECT_EQ(run.Err.rfind("velmora-trackinfo: " + path + ": cannot read: ", 0), 0u) << c.Rule << ": " << run.Err;
    EXPECT_NE(run.Err.find(c.Reason), std::string::npos) << c.Rule << ": " << run.Err;
  }
}

TEST(TrackInfo, SummarisesTheAllGrassExample) {
  const std::string dir = FreshDir();
  WriteBytes(dir + "/OVAL.92s", AllGrassExampleFile());
  const RunResult run = Inspect(dir, {"OVAL.92s"});
  // Warnings do not change the status: the file is sound as a file even though the track cannot be
  // raced.
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The text is compared whole, so wording, column alignment and the order of the warnings are all
  // fixed here. The numbers follow from the example: 15 words are 240 pixels, 240 x 118 is 28320
  // pixels, and one run of that length takes 3 bytes.
  EXPECT_EQ(run.Out,
            "OVAL.92s: sound track, 156 bytes\n"
            "  name:     OVAL\n"
            "  width:    15 words, 240 pixels\n"
            "  height:   118 pixels\n"
            "  laps:     3\n"
            "  start:    (100, 50), angle 90 degrees\n"
            "  marker 1: (10, 10) to (20, 20)\n"
            "  marker 2: (30, 30) to (40, 40)\n"
            "  marker 3: (50, 50) to (60, 60)\n"
            "  marker 4: (70, 70) to (80, 80)\n"
            "  comment:  hi\n"
            "  runs:     1 in 3 bytes, road 0.0 % of 28320 pixels\n"
            // All grass: nothing of it can be raced.
            "  warning: the road is not a closed circuit: no grass is enclosed by road\n"
            "  warning: the start (100, 50) is on grass, not on the road\n"
            "  warning: marker 1 does not cross the road\n"
            "  warning: marker 2 does not cross the road\n"
            "  warning: marker 3 does not cross the road\n"
            "  warning: marker 4 does not cross the road\n");
  // The warnings belong to the report on standard output; nothing of them goes to standard error.
  EXPECT_EQ(run.Err, "");

  const RunResult json = Inspect(dir, {"--json", "OVAL.92s"});
  EXPECT_EQ(json.Status, 0);
  // The JSON form is one line ending in a line break and carries the same warnings in the same
  // order, without the "warning: " prefix. The key order is fixed by this comparison too.
  EXPECT_EQ(json.Out,
            "{\"file\":\"OVAL.92s\",\"status\":\"sound\",\"bytes\":156,\"name\":\"OVAL\",\"width_words\":15,"
            "\"width_bytes\":30,\"width_pixels\":240,\"height_pixels\":118,\"laps\":3,"
            "\"start\":{\"x\":100,\"y\":50,\"angle\":90},\"markers\":[{\"x1\":10,\"y1\":10,\"x2\":20,\"y2\":20},"
            "{\"x1\":30,\"y1\":30,\"x2\":40,\"y2\":40},{\"x1\":50,\"y1\":50,\"x2\":60,\"y2\":60},"
            "{\"x1\":70,\"y1\":70,\"x2\":80,\"y2\":80}],\"comment\":\"hi\",\"runs\":1,\"area_bytes\":3,"
            "\"pixels\":28320,\"road_pixels\":0,\"road_percent\":0.0,\"warnings\":["
            "\"the road is not a closed circuit: no grass is enclosed by road\","
            "\"the start (100, 50) is on grass, not on the road\",\"marker 1 does not cross the road\","
            "\"marker 2 does not cross the road\",\"marker 3 does not cross the road\","
            "\"marker 4 does not cross the road\"]}\n");
}

TEST(TrackInfo, ExitStatusIsTheWorstOverAllFilesEachReportedInTurn) {
  const std::string dir = FreshDir();
  WriteBytes(dir + "/good.92s", AllGrassExampleFile());
  Bytes bad = AllGrassExampleFile();
  // Flipping one bit of the stored checksum leaves the data untouched, so the checksum is the only
  // fault.
  bad[154] ^= 1;
  WriteBytes(dir + "/bad.92s", bad);

  // The faulty file comes first: the sound one after it must still be reported and must not reset
  // the status to 0.
  const RunResult faulty = Inspect(dir, {"bad.92s", "good.92s"});
  EXPECT_EQ(faulty.Status, 1);
  EXPECT_EQ(faulty.Out.rfind("bad.92s: faulty at offset 154", 0), 0u) << faulty.Out;
  EXPECT_NE(faulty.Out.find("good.92s: sound track"), std::string::npos) << faulty.Out;

  // The unreadable file stands between a sound and a faulty one, so neither the first nor the last
  // result (0 and 1) gives the expected 2.
  const RunResult json = Inspect(dir, {"--json", "good.92s", "missing.92s", "bad.92s"});
  EXPECT_EQ(json.Status, 2);
  std::vector<std::string> lines;
  // Splits the output into its lines. `end` is set by the condition before it is read, and text
  // after the last line break would not be counted.
  for (size_t at = 0, end; (end = json.Out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(json.Out.substr(at, end - at));
  // This has to stop the test on failure, since the checks below index three lines.
  ASSERT_EQ(lines.size(), 3u) << json.Out;
  EXPECT_EQ(lines[0].rfind("{\"file\":\"good.92s\",\"status\":\"sound\"", 0), 0u);
  EXPECT_EQ(lines[1].rfind("{\"file\":\"missing.92s\",\"status\":\"unreadable\",\"message\":\"cannot read: ", 0), 0u);
  // `field` is null where the fault lies outside the named fields, the same case in which the text
  // report gives an offset with no name.
  EXPECT_EQ(lines[2], "{\"file\":\"bad.92s\",\"status\":\"faulty\",\"offset\":154,\"field\":null,"
                      "\"message\":\"the checksum differs from the sum of the data bytes\"}");
}

TEST(TrackInfo, CommandLineHasHelpVersionAndRefusesWhatItCannotDo) {
  const std::string dir = FreshDir();
  // The file named in the refused command lines is present and sound, so a refusal can come only
  // from the arguments.
  WriteBytes(dir + "/a.92s", AllGrassExampleFile());
  const RunResult help = Inspect(dir, {"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out.rfind("Usage: velmora-trackinfo ", 0), 0u) << help.Out;
  const RunResult version = Inspect(dir, {"--version"});
  EXPECT_EQ(version.Status, 0);
  // Only the start is checked, so a new version number does not break the test.
  EXPECT_EQ(version.Out.rfind("velmora-trackinfo ", 0), 0u) << version.Out;

  // Each command line must fail as a whole: status 2, nothing on standard output, a pointer to
  // --help, and no picture left behind.
  const std::vector<std::vector<std::string>> refused = {
      {},                                          // no file
      {"--png", "p.png", "a.92s", "a.92s"},        // one picture, two files
      {"--png"},                                   // no value
      {"--scale", "2", "a.92s"},                   // scale without a picture
      {"--png", "p.png", "--scale", "0", "a.92s"}, // scale out of range
      {"--png", "p.png", "--scale", "x", "a.92s"},
      {"--frobnicate", "a.92s"},
  };
  for (const auto& args : refused) {
    const RunResult run = Inspect(dir, args);
    // Collects the arguments for the failure messages only; with no arguments it stays empty.
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    EXPECT_EQ(run.Status, 2) << shown;
    EXPECT_EQ(run.Out, "") << shown;
    EXPECT_NE(run.Err.find("--help"), std::string::npos) << shown << run.Err;
    EXPECT_FALSE(FileExists(dir + "/p.png")) << shown;
  }
  // A file whose name starts with a dash, behind "--".
  WriteBytes(dir + "/-dash.92s", AllGrassExampleFile());
  // Without the "--" the leading dash would make the name look like an option.
  EXPECT_EQ(Inspect(dir, {"--", "-dash.92s"}).Status, 0);
}

// A track with a road, drawn as the editor draws it: green area, discs of
// the road's radius along a loop, encoded from the display.
struct RoadTrack {
  Bytes Image;
  // The fields that were written into `Image`.
  TrackInfoFields Info;
};

// Draws the road on the display, encodes the display's pixels into runs, and wraps the runs with
// name, fields and comment into a file image. The result does not depend on the scripted editor,
// which the test with clicks uses instead.
RoadTrack MakeRoadTrack(const std::string& comment) {
  RoadTrack track;
  TrackInfoFields& info = track.Info;
  info.WidthBytes = 40;  // 320 pixels
  info.HeightPixels = 200;
  info.Laps = 5;
  // Positions of the start are kept in 64ths of a pixel: 150 is stored as 9600.
  info.StartX64 = 150 * 64;
  info.StartY64 = 40 * 64;
  // The field is unsigned, so -45 is stored as 65491; the inspector has to read it as signed to
  // show -45 again.
  info.Angle = static_cast<uint16_t>(-45);
  // Four values per segment: x1, y1, x2, y2. Each segment is vertical and spans 20 pixels either
  // side of a road centre line, for example (60, 20) to (60, 60) across the one at y = 40.
  const uint16_t markers[16] = {60, 20, 60, 60, 250, 20, 250, 60, 250, 140, 250, 180, 60, 140, 60, 180};
  for (int i = 0; i < 16; ++i) info.Markers[i] = markers[i];
  const int width = 8 * info.WidthBytes, height = info.HeightPixels;
  OpenDisplay("");
  SetFill(FillSolid, ColourGrass);
  // The corners are inclusive, hence the - 1.
  FillRectangle(0, 0, static_cast<int16_t>(width - 1), static_cast<int16_t>(height - 1));
  SetDrawColour(ColourRoad);
  SetFill(FillSolid, ColourRoad);
  // Steps of 2 with a radius of 20 make the discs overlap into an unbroken band. The two
  // horizontal bands and the two vertical ones below share their corner points, so they enclose
  // the grass in the middle.
  for (int x = 60; x <= 250; x += 2) {
    FillDisc(static_cast<int16_t>(x), 40, 20, ColourRoad, ColourRoad);
    FillDisc(static_cast<int16_t>(x), 160, 20, ColourRoad, ColourRoad);
  }
  for (int y = 40; y <= 160; y += 2) {
    FillDisc(60, static_cast<int16_t>(y), 20, ColourRoad, ColourRoad);
    FillDisc(250, static_cast<int16_t>(y), 20, ColourRoad, ColourRoad);
  }
  MemorySink area;
  // The display must still be open here, because the encoder reads the pixels from it; it is
  // closed only afterwards.
  const uint32_t n = EncodeArea(DisplayTrackArea(), width, height, area.Sink);
  CloseDisplay();
  uint8_t name[NameFieldBytes];
  NameField("LOOP", 4, name);
  uint8_t text[CommentMaxChars];
  // `c` is the number of bytes after conversion, which can be smaller than the UTF-8 length: an é
  // takes two bytes in `comment` and one in `text`.
  const int c = CommentBytes(comment.data(), static_cast<int>(comment.size()), text);
  MemorySink file;
  WriteTrackFileImage(file.Sink, name, info, area.Written.data(), n, text, c);
  track.Image = file.Written;
  return track;
}

// Where the window writes segment m's number beside its first point: the
// digit's box with its one-pixel outline (drawn in the road's colour).
bool InNumberBox(const TrackInfoFields& info, int m, int x, int y) {
  // Read as signed, so that a point left of or above the area stays negative and is not taken for
  // a large coordinate.
  const int x1 = static_cast<int16_t>(info.Markers[4 * m]), y1 = static_cast<int16_t>(info.Markers[4 * m + 1]);
  // The number sits above the point, or below it when there is no room above. With y1 = 20 the top
  // is 12; with y1 = 5 it is 9.
  const int left = x1 + 3, top = y1 >= 8 ? y1 - 8 : y1 + 4;
  // With its outline the box is 5 x 7 pixels: for the point (60, 20) it covers x 62 to 66 and y 11
  // to 17.
  return x >= left - 1 && x <= left + 3 && y >= top - 1 && y <= top + 5;
}

// Checks the inspector's picture of `file` in `dir` at scale 2: every pixel
// not in an overlay colour is the decoded area's (or the outline of a
// segment's number), the road is there, markers and start each have a
// colour of their own, and each segment shows its number as the window does.
void ExpectPictureOfDecodedArea(const std::string& dir, const std::string& file) {
  const RunResult run = Inspect(dir, {"--png", "picture.png", "--scale", "2", file});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  const Bytes image = AsBytes(ReadFileBytes(dir + "/" + file));
  TrackFileFields fields;
  DecodeError error;
  // Sized for the whole display, but the decoded rows lie packed at the track's own width, so
  // pixel (x, y) is at y * width + x.
  std::vector<uint8_t> decoded(DisplayWidth * DisplayHeight);
  ASSERT_TRUE(ParseTrackFile(image.data(), static_cast<uint32_t>(image.size()), fields, decoded.data(), error))
      << error.Message;
  const int width = 8 * fields.Info.WidthBytes, height = fields.Info.HeightPixels;
  Picture picture;
  ASSERT_TRUE(ReadPng(dir + "/picture.png", picture));
  ASSERT_EQ(picture.Width, 2 * width);
  ASSERT_EQ(picture.Height, 2 * height);
  const uint32_t grass = Palette16[ColourGrass], road = Palette16[ColourRoad];
  int roadShown = 0, roadDecoded = 0, overlay = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t shown = picture.At(2 * x, 2 * y);
      // Comparing the opposite corner of each 2 x 2 block shows that both directions are scaled;
      // the loops then sample one corner per track pixel.
      ASSERT_EQ(picture.At(2 * x + 1, 2 * y + 1), shown) << "each track pixel is 2 x 2";
      roadDecoded += decoded[y * width + x] == ColourRoad;
      bool inNumber = false;
      for (int m = 0; m < 4; ++m) inNumber = inNumber || InNumberBox(fields.Info, m, x, y);
      // The outline of a number has the road's colour and may lie over grass, so road-coloured
      // pixels inside a number box are not compared with the area. They count as overlay instead.
      if (shown == grass || (shown == road && !inNumber)) {
        ASSERT_EQ(shown, decoded[y * width + x] == ColourRoad ? road : grass) << x << ", " << y;
        roadShown += shown == road;
      } else {
        ++overlay;
      }
    }
  }
  EXPECT_GT(roadShown, width * height / 5) << "the road is there";
  // Any decoded road pixel not shown as road must be hidden by the overlay, as one shown as grass
  // has already failed above.
  EXPECT_GE(roadShown + overlay, roadDecoded);
  // The 4 * 5 * 7 = 140 allows for the four number boxes, and 300 is left for the segments and the
  // start.
  EXPECT_LT(overlay, 300 + 4 * 5 * 7) << "only the markers with their numbers and the start are drawn over the area";
  // Begins with the two area colours; four segment colours and the start's make 7. A colour used
  // twice would leave the set smaller.
  std::set<uint32_t> colours = {grass, road};
  for (int m = 0; m < 4; ++m) {
    const uint16_t* p = fields.Info.Markers + 4 * m;
    const uint32_t a = picture.At(2 * p[0], 2 * p[1]), b = picture.At(2 * p[2], 2 * p[3]);
    EXPECT_EQ(a, b) << "marker " << m + 1;
    colours.insert(a);
    int digit = 0;  // pixels of the number in the segment's colour
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) digit += InNumberBox(fields.Info, m, x, y) && picture.At(2 * x, 2 * y) == a;
    // Requires several pixels in the segment's own colour inside its box, so a box holding only
    // outline or area does not pass.
    EXPECT_GE(digit, 5) << "marker " << m + 1 << " shows its number";
  }
  colours.insert(picture.At(2 * (fields.Info.StartX64 / 64), 2 * (fields.Info.StartY64 / 64)));
  EXPECT_EQ(colours.size(), 7u);

  const RunResult json = Inspect(dir, {"--json", file});
  // The comma after the number keeps a longer number with the same first digits from matching.
  EXPECT_NE(json.Out.find("\"road_pixels\":" + std::to_string(roadDecoded) + ","), std::string::npos) << json.Out;
}

TEST(TrackInfo, PictureShowsTheDecodedRoadWithMarkersAndStartInColoursOfTheirOwn) {
  const std::string dir = FreshDir();
  WriteBytes(dir + "/LOOP.92s", MakeRoadTrack("loop").Image);
  ExpectPictureOfDecodedArea(dir, "LOOP.92s");
  const RunResult json = Inspect(dir, {"--json", "LOOP.92s"});
  EXPECT_NE(json.Out.find("\"start\":{\"x\":150,\"y\":40,\"angle\":-45}"), std::string::npos) << json.Out;
}

TEST(TrackInfo, PictureOfAScriptedTrackShowsTheRoadOfItsDecodedArea) {
  const std::string dir = FreshDir();
  // The first five clicks are the road's centre points, the fifth closing the loop on the first;
  // Enter ends that step. Eight clicks then give the two ends of each marker segment, and the last
  // one sets the start.
  const std::string events =
      "click 60 40\nclick 250 40\nclick 250 160\nclick 60 160\nclick 60 40\nkey Enter\n"
      "click 60 20\nclick 60 60\nclick 250 20\nclick 250 60\n"
      "click 250 140\nclick 250 180\nclick 60 140\nclick 60 180\n"
      "click 150 40\n";
  // The answers are name, width in words, height, laps, angle and comment. 20 words are 320
  // pixels, so the area has the size of the one in `MakeRoadTrack`, and the name decides the file
  // name read below.
  const RunResult edit = RunScripted(dir, events, "LOOP\n20\n200\n5\n-45\nscripted loop\n");
  ASSERT_EQ(edit.Status, 0) << edit.Out << edit.Err;
  ExpectPictureOfDecodedArea(dir, "LOOP.92s");
}

TEST(TrackInfo, CommentIsConvertedBackFromTheCalculatorsCharacterSet) {
  // Characters the TI-92 has, beyond ASCII: each stored as one byte and
  // shown again as typed.
  const std::string comment = "Fast \xc3\xa9t\xc3\xa9 \xc3\x9f \xc3\xb1";  // Fast été ß ñ
  const RoadTrack track = MakeRoadTrack(comment);
  const std::string dir = FreshDir();
  WriteBytes(dir + "/LOOP.92s", track.Image);
  const RunResult run = Inspect(dir, {"--json", "LOOP.92s"});
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("\"comment\":\"" + comment + "\""), std::string::npos) << run.Out;
}

// The calculator's x-bar and y-bar (9A, 9B), which no one character
// stands for, read as libticonv reads them: the letter and a combining
// overline, in the text and in JSON alike.
TEST(TrackInfo, NameIsShownAsTheCalculatorShowsItEvenWhereNoOneCharacterIsIt) {
  Bytes image = AllGrassExampleFile();
  // The zero replaces the L of "OVAL" and ends the name after three characters. What follows in
  // the field is zero already, as it must be for the file to count as sound.
  const uint8_t name[] = {0x9A, 0x9B, 'A', 0x00};  // the name field is outside the checksum
  std::copy(std::begin(name), std::end(name), image.begin() + OffsetVariableName);
  const std::string dir = FreshDir();
  WriteBytes(dir + "/bars.92s", image);
  // The literal is split before the A because A is a hex digit and would otherwise be read as part
  // of the \x85 escape.
  const std::string shown = "x\xcc\x85" "y\xcc\x85" "A";  // x̅y̅A
  const RunResult text = Inspect(dir, {"bars.92s"});
  ASSERT_EQ(text.Status, 0) << text.Out << text.Err;
  EXPECT_NE(text.Out.find("\n  name:     " + shown + "\n"), std::string::npos) << text.Out;
  const RunResult json = Inspect(dir, {"--json", "bars.92s"});
  EXPECT_NE(json.Out.find("\"name\":\"" + shown + "\""), std::string::npos) << json.Out;
}

// A start that is no place in the area (a file made by hand: the editor's
// pointer never leaves it) is warned about as outside it, with its text;
// the area runs from 0 to width - 1 and height - 1.
TEST(TrackInfo, StartOutsideTheAreaIsWarnedAboutAsOutsideIt) {
  struct StartCase {
    uint16_t X, Y;
    const char* Warning;
  };
  // The area is 240 x 118, so 240 and 118 are the first coordinates outside and (239, 117) is the
  // last pixel inside, which gets the grass warning instead. For x = 1000 the stored value is
  // 64000; it fits in 16 bits only as unsigned, and read as signed it would come out as -24.
  const StartCase cases[] = {
      {240, 50, "  warning: the start (240, 50) is outside the area\n"},
      {1000, 50, "  warning: the start (1000, 50) is outside the area\n"},
      {100, 118, "  warning: the start (100, 118) is outside the area\n"},
      {239, 117, "  warning: the start (239, 117) is on grass, not on the road\n"},
  };
  for (const StartCase& c : cases) {
    TrackInfoFields info = AllGrassExampleInfo();
    info.StartX64 = static_cast<uint16_t>(c.X * 64);
    info.StartY64 = static_cast<uint16_t>(c.Y * 64);
    uint8_t name[NameFieldBytes];
    NameField("OVAL", 4, name);
    const uint8_t runs[] = {0xFF, 0x6E, 0xA0};
    MemorySink file;
    // Here the comment is empty: no data and a length of 0.
    WriteTrackFileImage(file.Sink, name, info, runs, sizeof runs, nullptr, 0);
    const std::string dir = FreshDir();
    WriteBytes(dir + "/OVAL.92s", file.Written);
    const RunResult run = Inspect(dir, {"OVAL.92s"});
    EXPECT_EQ(run.Status, 0) << c.Warning << run.Out;
    const size_t warned = run.Out.find(c.Warning);
    ASSERT_NE(warned, std::string::npos) << run.Out;
    // Looks for a second mention after the expected warning; the check below rules out one before
    // it, since the first mention must be the warning's own, right after its prefix.
    EXPECT_EQ(run.Out.find("the start (", warned + std::strlen(c.Warning)), std::string::npos)
        << "one warning for the start: " << run.Out;
    EXPECT_EQ(run.Out.find("the start ("), warned + std::strlen("  warning: ")) << "one warning for the start";
  }
}

}  // namespace
