// Full runs of the scripted editor up to the track file: the file of a
// complete run, and how the closing questions treat bad answers, the end of
// input and the interrupt key.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "tests/Conformance.h"
#include "tests/Dialogue.h"
#include "tests/RunProgram.h"
#include "tests/TrackFileTestSupport.h"
#include "trackfile/Decode.h"

namespace {

const std::string OpeningAnswers = "OVAL\n15\n118\n";
const std::string EarlierContent(3000, 'E');
const std::string OlderBackup(600, 'O');

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

// The earlier file and its backup, before a run that must leave both alone.
void WriteEarlierFiles(const std::string& dir) {
  WriteFile(dir + "/OVAL.92s", EarlierContent);
  WriteFile(dir + "/OVAL.92s~", OlderBackup);
}

void ExpectBothFilesAsTheyWere(const std::string& dir, const std::string& what) {
  EXPECT_EQ(ReadFileBytes(dir + "/OVAL.92s"), EarlierContent) << what;
  EXPECT_EQ(ReadFileBytes(dir + "/OVAL.92s~"), OlderBackup) << what;
  EXPECT_EQ(LeftBehind(dir), (std::vector<std::string>{"OVAL.92s", "OVAL.92s~"})) << what;
}

TrackFileFields ParsedFile(const std::string& path, Bytes& image) {
  image = AsBytes(ReadFileBytes(path));
  TrackFileFields fields;
  DecodeError error;
  EXPECT_TRUE(ParseTrackFile(image.data(), static_cast<uint32_t>(image.size()), fields, nullptr, error))
      << path << ": " << (error.Message ? error.Message : "") << " at " << error.Offset;
  return fields;
}

// Needs the marker and start phases: with them missing the marker and start
// fields stay zero.
TEST(TrackFileRun, AllGrassExampleIsProducedByteForByte) {
  const std::string dir = FreshDir();
  const RunResult run = RunScripted(dir, EndDrawing, OpeningAnswers + "3\n90\nhi\n");
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(ToHex(AsBytes(ReadFileBytes(dir + "/OVAL.92s"))), ToHex(AllGrassExampleFile()));
  EXPECT_EQ(LeftBehind(dir), std::vector<std::string>{"OVAL.92s"});
  ExpectConformingTrackFile(dir + "/OVAL.92s", "OVAL", 156);
}

TEST(TrackFileRun, ClosingQuestionsComeInOrderOnTheTextConsole) {
  const std::string dir = FreshDir();
  const RunResult run = RunScripted(dir, EndDrawing, OpeningAnswers + "3\n90\nhi\n");
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  const std::string closing = LapsPrompt + AnglePrompt + CommentPrompt;
  ASSERT_GE(run.Out.size(), closing.size());
  EXPECT_EQ(run.Out.substr(run.Out.size() - closing.size()), closing);
}

TEST(TrackFileRun, LapsReplyThatIsNoNumberAsksAgain) {
  const std::string dir = FreshDir();
  WriteFile(dir + "/OVAL.92s", EarlierContent);
  const RunResult run = RunScripted(dir, EndDrawing, OpeningAnswers + "x\n3\nabc\n90\nhi\n");
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_NE(run.Out.find(LapsPrompt + LapsPrompt + AnglePrompt + AnglePrompt + CommentPrompt), std::string::npos)
      << run.Out;
  EXPECT_EQ(run.Out.find("Runtime error"), std::string::npos) << run.Out;
  Bytes image;
  const TrackFileFields fields = ParsedFile(dir + "/OVAL.92s", image);
  EXPECT_EQ(fields.Info.Laps, 3);
  EXPECT_EQ(fields.Info.Angle, 90);
  EXPECT_EQ(image.size(), 156u);
  EXPECT_EQ(LeftBehind(dir), (std::vector<std::string>{"OVAL.92s", "OVAL.92s~"}));
  ExpectConformingTrackFile(dir + "/OVAL.92s", "OVAL", 156);
}

struct NumberCase {
  const char* Typed;
  const char* Stored;  // BE16 as hex
};

TEST(TrackFileRun, LapsAndAngleTakeAnyNumberAsItsLow16Bits) {
  const NumberCase cases[] = {
      {"-1", "ff ff"}, {"70000", "11 70"}, {"$FFFFFFFF", "ff ff"}, {"0", "00 00"}, {"-$10", "ff f0"},
  };
  for (const NumberCase& c : cases) {
    const std::string dir = FreshDir();
    const RunResult run =
        RunScripted(dir, EndDrawing, OpeningAnswers + c.Typed + "\n" + c.Typed + "\nhi\n");
    ASSERT_EQ(run.Status, 0) << c.Typed << ": " << run.Out << run.Err;
    Bytes image;
    ParsedFile(dir + "/OVAL.92s", image);
    ASSERT_EQ(image.size(), 156u) << c.Typed;
    EXPECT_EQ(ToHex(Bytes(image.begin() + 106, image.begin() + 108)), c.Stored) << c.Typed << ": laps";
    EXPECT_EQ(ToHex(Bytes(image.begin() + 112, image.begin() + 114)), c.Stored) << c.Typed << ": angle";
  }
}

TEST(TrackFileRun, AccentedCommentIsStoredInTheTi92CharacterSet) {
  const std::string dir = FreshDir();
  const RunResult run = RunScripted(dir, EndDrawing, OpeningAnswers + "3\n90\n\xc3\xa9t\xc3\xa9 ok\n");
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  Bytes image;
  const TrackFileFields fields = ParsedFile(dir + "/OVAL.92s", image);
  EXPECT_EQ(ToHex(Bytes(fields.Comment, fields.Comment + fields.CommentLength)), "e9 74 e9 20 6f 6b");
  ExpectConformingTrackFile(dir + "/OVAL.92s", "OVAL", static_cast<uint32_t>(image.size()));
}

TEST(TrackFileRun, EmptyCommentWritesZeroZeroTag) {
  const std::string dir = FreshDir();
  const RunResult run = RunScripted(dir, EndDrawing, OpeningAnswers + "3\n90\n\n");
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  const Bytes image = AsBytes(ReadFileBytes(dir + "/OVAL.92s"));
  ASSERT_EQ(image.size(), 154u);
  EXPECT_EQ(ToHex(Bytes(image.begin() + 146, image.end() - 2)), "ff 6e a0 00 00 2d");
  ExpectConformingTrackFile(dir + "/OVAL.92s", "OVAL", 154);
}

TEST(TrackFileRun, EndOfInputAtEachClosingQuestionKeepsTheEarlierFile) {
  // Input ends at the laps, the angle and the comment question.
  for (const char* answered : {"", "3\n", "3\n90\n"}) {
    const std::string dir = FreshDir();
    WriteEarlierFiles(dir);
    const RunResult run = RunScripted(dir, EndDrawing, OpeningAnswers + answered);
    EXPECT_EQ(run.Status, 100) << "after '" << answered << "': " << run.Out << run.Err;
    EXPECT_NE(run.Out.find("Runtime error 100 at "), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err, "") << "no report of a file that was not written";
    ExpectBothFilesAsTheyWere(dir, std::string("after '") + answered + "'");
  }
}

TEST(TrackFileRun, DiskFullKeepsTheEarlierFileAndReportsError101) {
  const std::string dir = FreshDir();
  WriteEarlierFiles(dir);
  {
    std::ofstream script(dir + "/events.txt", std::ios::binary);
    script << EndDrawing;
  }
  RunOptions options;
  options.WorkDir = dir;
  options.Stdin = OpeningAnswers + "3\n90\nhi\n";
  options.FileSizeLimit = 150;  // room for the area, not for the comment
  const RunResult run = RunProgram({ScriptedEditor(), dir + "/events.txt"}, options);
  EXPECT_EQ(run.Status, 101) << run.Out << run.Err;
  EXPECT_NE(run.Out.find("Runtime error 101 at "), std::string::npos) << run.Out;
  ExpectBothFilesAsTheyWere(dir, "disk full");
}

// An end from outside while the comment is asked: the interrupt key, the
// terminal closed, a kill.  Each keeps the earlier file and leaves nothing else.
TEST(TrackFileRun, SignalsAtTheCommentQuestionKeepTheEarlierFile) {
  struct Case { int Signal; int Status; const char* Said; };
  const Case cases[] = {{SIGINT, 255, "^C\n"}, {SIGTERM, 128 + SIGTERM, ""}, {SIGHUP, 128 + SIGHUP, ""}};
  for (const Case& c : cases) {
    const std::string dir = FreshDir();
    WriteEarlierFiles(dir);
    WriteFile(dir + "/events.txt", EndDrawing);
    RunOptions options;
    options.WorkDir = dir;
    options.Stdin = OpeningAnswers + "3\n90\n";
    options.KeepStdinOpen = true;
    options.InterruptOnText = CommentPrompt;
    options.InterruptSignal = c.Signal;
    const RunResult run = RunProgram({ScriptedEditor(), dir + "/events.txt"}, options);
    EXPECT_EQ(run.Status, c.Status) << c.Signal << run.Out;
    EXPECT_NE(run.Out.find(CommentPrompt + c.Said), std::string::npos) << run.Out;
    ExpectBothFilesAsTheyWere(dir, strsignal(c.Signal));
  }
}

// A kill at a closing question, even one that cannot be caught, leaves no
// temporary file: the next run in the same folder finds only the earlier
// track, and writes its own.
TEST(TrackFileRun, KillAtTheLapsQuestionLeavesNothingForTheNextRun) {
  for (int signal : {SIGKILL, SIGUSR1}) {
    const std::string dir = FreshDir();
    WriteFile(dir + "/OVAL.92s", EarlierContent);
    WriteFile(dir + "/events.txt", EndDrawing);
    RunOptions options;
    options.WorkDir = dir;
    options.Stdin = OpeningAnswers;
    options.KeepStdinOpen = true;
    options.InterruptOnText = LapsPrompt;
    options.InterruptSignal = signal;
    const RunResult killed = RunProgram({ScriptedEditor(), dir + "/events.txt"}, options);
    EXPECT_EQ(killed.Status, 128 + signal) << signal << killed.Out;
    EXPECT_EQ(ReadFileBytes(dir + "/OVAL.92s"), EarlierContent) << signal;
    EXPECT_EQ(LeftBehind(dir), std::vector<std::string>{"OVAL.92s"}) << signal;

    const RunResult next = RunScripted(dir, EndDrawing, OpeningAnswers + "3\n90\nhi\n");
    ASSERT_EQ(next.Status, 0) << signal << next.Out << next.Err;
    EXPECT_EQ(ToHex(AsBytes(ReadFileBytes(dir + "/OVAL.92s"))), ToHex(AllGrassExampleFile())) << signal;
    EXPECT_EQ(ReadFileBytes(dir + "/OVAL.92s~"), EarlierContent) << signal;
    EXPECT_EQ(LeftBehind(dir), (std::vector<std::string>{"OVAL.92s", "OVAL.92s~"})) << signal;
  }
}

struct ReportCase {
  const char* Rule;
  bool Earlier;      // an earlier OVAL.92s
  bool OlderBackup;  // an older OVAL.92s~
  const char* Tail;  // the report line behind the size
};

// A complete run says on standard error where the file went, how large it
// is, and whether it replaced an earlier one, which is then OVAL.92s~; the
// dialogue on standard output is untouched.
TEST(TrackFileRun, ClosingReportNamesTheFileItsSizeAndTheReplacedFile) {
  const ReportCase cases[] = {
      {"new file", false, false, ""},
      {"only an older backup", false, true, ""},
      {"earlier file", true, false, ", replaced the earlier file (kept as OVAL.92s~)"},
      {"earlier file and an older backup", true, true, ", replaced the earlier file (kept as OVAL.92s~)"},
  };
  for (const ReportCase& c : cases) {
    const std::string dir = FreshDir();
    if (c.Earlier) WriteFile(dir + "/OVAL.92s", EarlierContent);
    if (c.OlderBackup) WriteFile(dir + "/OVAL.92s~", OlderBackup);
    const RunResult run = RunScripted(dir, EndDrawing, OpeningAnswers + "3\n90\nhi\n");
    ASSERT_EQ(run.Status, 0) << c.Rule << run.Out << run.Err;
    char real[PATH_MAX];
    ASSERT_NE(realpath(dir.c_str(), real), nullptr);
    // The first line: what else a run may say (warnings about the track) comes after it.
    EXPECT_EQ(run.Err.substr(0, run.Err.find('\n') + 1),
              "wrote " + std::string(real) + "/OVAL.92s, 156 bytes" + c.Tail + "\n")
        << c.Rule;
    EXPECT_EQ(run.Out.substr(run.Out.size() - CommentPrompt.size()), CommentPrompt) << c.Rule;
    EXPECT_EQ(ToHex(AsBytes(ReadFileBytes(dir + "/OVAL.92s"))), ToHex(AllGrassExampleFile())) << c.Rule;
    if (c.Earlier || c.OlderBackup) {
      EXPECT_EQ(ReadFileBytes(dir + "/OVAL.92s~"), c.Earlier ? EarlierContent : OlderBackup) << c.Rule;
    }
  }
}

struct BackupInTheWay {
  const char* Rule;
  const char* Reason;                        // as the two lines on standard error give it
  std::function<bool(const std::string&)> Make;  // puts it at the path; false: cannot here
  mode_t Type;                               // what must still be there after the run
};

// The backup is an addition and never makes a run fail: where OVAL.92s~
// cannot take the earlier file, the earlier file is replaced without a
// backup, the thing at OVAL.92s~ stays as it was (a FIFO is not opened, so
// nothing waits for it), and standard error says so right after the name
// answer and again in the closing line.
TEST(TrackFileRun, BackupThatCannotBeMadeNeverCostsTheTrack) {
  const BackupInTheWay cases[] = {
      {"a folder", "a folder is there",
       [](const std::string& path) {
         if (mkdir(path.c_str(), 0755) != 0) return false;
         WriteFile(path + "/inside", "kept");
         return true;
       },
       S_IFDIR},
      {"a FIFO", "a FIFO is there", [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; },
       S_IFIFO},
      {"a device", "a device is there",
       [](const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, S_IFCHR},
  };
  for (const BackupInTheWay& c : cases) {
    const std::string dir = FreshDir();
    WriteFile(dir + "/OVAL.92s", EarlierContent);
    if (!c.Make(dir + "/OVAL.92s~")) {
      std::printf("skipped %s: cannot make one here (%s)\n", c.Rule, std::strerror(errno));
      continue;
    }
    const RunResult run = RunScripted(dir, EndDrawing, OpeningAnswers + "3\n90\nhi\n");
    ASSERT_EQ(run.Status, 0) << c.Rule << run.Out << run.Err;
    EXPECT_EQ(ToHex(AsBytes(ReadFileBytes(dir + "/OVAL.92s"))), ToHex(AllGrassExampleFile())) << c.Rule;
    struct stat info;
    ASSERT_EQ(lstat((dir + "/OVAL.92s~").c_str(), &info), 0) << c.Rule;
    EXPECT_EQ(info.st_mode & S_IFMT, c.Type) << c.Rule;
    if (c.Type == S_IFDIR) {
      EXPECT_EQ(ReadFileBytes(dir + "/OVAL.92s~/inside"), "kept");
    }
    char real[PATH_MAX];
    ASSERT_NE(realpath(dir.c_str(), real), nullptr);
    const std::string early =
        std::string("OVAL.92s: the earlier file will be replaced and cannot be kept as OVAL.92s~: ") + c.Reason + "\n";
    const std::string closing = "wrote " + std::string(real) +
                                "/OVAL.92s, 156 bytes, replaced the earlier file; it could not be kept as OVAL.92s~: " +
                                c.Reason + "\n";
    EXPECT_EQ(run.Err.substr(0, early.size() + closing.size()), early + closing) << c.Rule;
    EXPECT_EQ(run.Out.find("OVAL.92s"), std::string::npos) << "standard output stays the dialogue";

    // Said before the width question, while the user can still stop.
    RunOptions options;
    options.Stdin = "OVAL\n";
    options.KeepStdinOpen = true;
    options.WorkDir = dir;
    options.InterruptOnText = "Width in words";
    const RunResult stopped = RunProgram({ScriptedEditor(), dir + "/events.txt"}, options);
    EXPECT_EQ(stopped.Status, 255) << c.Rule << stopped.Err;
    EXPECT_EQ(stopped.Err, early) << c.Rule;
  }
}

// The longest name there is, 8 characters of 4 bytes each, replacing an
// earlier file: the earlier file is kept under the whole name and "~", no
// byte of it cut.
TEST(TrackFileRun, LongestNameInBytesKeepsTheEarlierFileUnderItsWholeBackupName) {
  std::string name;
  for (int i = 0; i < 8; ++i) name += "\xF0\x9F\x9A\x97";  // U+1F697, a car
  const std::string dir = FreshDir();
  const std::string opening = name + "\n15\n118\n";
  const RunResult first = RunScripted(dir, EndDrawing, opening + "3\n90\nfirst\n");
  ASSERT_EQ(first.Status, 0) << first.Out << first.Err;
  const std::string earlier = ReadFileBytes(dir + "/" + name + ".92s");
  ASSERT_FALSE(earlier.empty());
  const RunResult second = RunScripted(dir, EndDrawing, opening + "3\n90\nsecond\n");
  ASSERT_EQ(second.Status, 0) << second.Out << second.Err;
  EXPECT_EQ(LeftBehind(dir), (std::vector<std::string>{name + ".92s", name + ".92s~"}));
  EXPECT_EQ(ReadFileBytes(dir + "/" + name + ".92s~"), earlier);
  EXPECT_NE(ReadFileBytes(dir + "/" + name + ".92s"), earlier);
  const std::string tail = ", replaced the earlier file (kept as " + name + ".92s~)\n";
  const std::string report = second.Err.substr(0, second.Err.find('\n') + 1);
  ASSERT_GE(report.size(), tail.size()) << second.Err;
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
}

}  // namespace
