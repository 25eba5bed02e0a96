// WriteTrackFile on its own: each run in a child process of its own, with a
// drawn area and a TrackState set up by the test, and the answers to the
// closing questions on standard input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editor/Editor.h"
#include "machine/Display.h"
#include "machine/Process.h"
#include "system/ErrorCodes.h"
#include "system/File.h"
#include "tests/FileRefusals.h"
#include "tests/Conformance.h"
#include "tests/RunProgram.h"
#include "tests/TrackFileTestSupport.h"
#include "trackfile/Decode.h"

namespace {

struct WriterSetup {
  std::string Name = "OVAL";
  int WidthBytes = 30;
  int HeightPixels = 118;
  MarkerSegment Markers[4] = {{10, 10, 20, 20}, {30, 30, 40, 40}, {50, 50, 60, 60}, {70, 70, 80, 80}};
  StartPoint Start = {100, 50};
  std::function<void()> Draw;  // draws road on the grass area
  std::string Input = "3\n90\nhi\n";
  long FileSizeLimit = -1;
  bool Unnamed = true;   // false: the file system's way without unnamed files
  int SignalAtLaps = 0;  // sent once the laps question is asked, input left open
  bool AsNobody = false; // run as user and group 65534, without privileges
};

struct WriterRun {
  int Status = -1;
  std::string Out;
};

// Runs WriteTrackFile in a child working in `dir`, then ends it as the
// editor does.
WriterRun RunWriter(const std::string& dir, const WriterSetup& setup) {
  WriterRun run;
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return run;
  // The answers are short: they fit the pipe before the child starts.
  EXPECT_EQ(write(in[1], setup.Input.data(), setup.Input.size()), static_cast<ssize_t>(setup.Input.size()));
  if (!setup.SignalAtLaps) close(in[1]);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    if (setup.SignalAtLaps) close(in[1]);
    close(out[0]);
    close(out[1]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    // A signal that dumps core must leave no core file in the folder.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (setup.AsNobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
    if (setup.FileSizeLimit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(setup.FileSizeLimit), static_cast<rlim_t>(setup.FileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    InstallInterruptHandler();
    if (setup.SignalAtLaps) alarm(30);  // bounds the wait should the question never come
    ImitateUnnamedFiles(setup.Unnamed);
    std::snprintf(TrackState.TrackName, sizeof TrackState.TrackName, "%s", setup.Name.c_str());
    TrackState.WidthBytes = setup.WidthBytes;
    TrackState.HeightPixels = setup.HeightPixels;
    for (int i = 0; i < 4; ++i) TrackState.Markers[i] = setup.Markers[i];
    TrackState.StartPosition = setup.Start;
    OpenDisplay("");
    SetFill(FillSolid, ColourGrass);
    FillRectangle(0, 0, static_cast<int16_t>(WidthPixels() - 1), static_cast<int16_t>(TrackState.HeightPixels - 1));
    if (setup.Draw) setup.Draw();
    WriteTrackFile();
    EndProcess(0);
  }
  close(in[0]);
  close(out[1]);
  char buffer[4096];
  ssize_t got;
  bool signalled = false;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) {
    run.Out.append(buffer, static_cast<size_t>(got));
    if (setup.SignalAtLaps && !signalled && run.Out.find("Number of lap in a race : ") != std::string::npos) {
      kill(pid, setup.SignalAtLaps);
      signalled = true;
    }
  }
  if (setup.SignalAtLaps) close(in[1]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

Bytes FileBytes(const std::string& path) { return AsBytes(ReadFileBytes(path)); }

// An earlier track file of the same name, longer than any new one here, and
// the backup of an older one.
const std::string EarlierContent(5000, 'E');
const std::string OlderBackup(700, 'O');

// After a failed run: the earlier file and its backup untouched, nothing else.
void ExpectBothFilesAsTheyWere(const std::string& dir, const std::string& what) {
  EXPECT_EQ(ReadFileBytes(dir + "/OVAL.92s"), EarlierContent) << what;
  EXPECT_EQ(ReadFileBytes(dir + "/OVAL.92s~"), OlderBackup) << what;
  EXPECT_EQ(ListDir(dir), (std::vector<std::string>{"OVAL.92s", "OVAL.92s~"})) << what;
}

TEST(WriteTrackFile, AllGrassExampleIsWrittenByteForByte) {
  const std::string dir = FreshDir();
  const WriterRun run = RunWriter(dir, WriterSetup());
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_EQ(run.Out, "Number of lap in a race : start angle (deg) = Comment (appear in var-link's screen) : ");
  EXPECT_EQ(ToHex(FileBytes(dir + "/OVAL.92s")), ToHex(AllGrassExampleFile()));
  EXPECT_EQ(ListDir(dir), std::vector<std::string>{"OVAL.92s"});
  ExpectConformingTrackFile(dir + "/OVAL.92s", "OVAL", 156);
}

struct ReplaceCase {
  const char* Rule;
  bool Earlier;      // an earlier OVAL.92s
  bool OlderBackup;  // an older OVAL.92s~
  bool Unnamed;
};

// The new file takes the name; an earlier file becomes OVAL.92s~ byte for
// byte, replacing an older backup (one generation), whichever way the file
// was written.
TEST(WriteTrackFile, ReplacedEarlierFileIsKeptAsTheBackup) {
  const ReplaceCase cases[] = {
      {"no earlier file", false, false, true},
      {"earlier file", true, false, true},
      {"earlier file and an older backup", true, true, true},
      {"only an older backup", false, true, true},
      {"earlier file, temporary file way", true, false, false},
      {"earlier file and an older backup, temporary file way", true, true, false},
  };
  for (const ReplaceCase& c : cases) {
    const std::string dir = FreshDir();
    if (c.Earlier) WriteFile(dir + "/OVAL.92s", EarlierContent);
    if (c.OlderBackup) WriteFile(dir + "/OVAL.92s~", OlderBackup);
    WriterSetup setup;
    setup.Unnamed = c.Unnamed;
    const WriterRun run = RunWriter(dir, setup);
    ASSERT_EQ(run.Status, 0) << c.Rule << ": " << run.Out;
    EXPECT_EQ(ToHex(FileBytes(dir + "/OVAL.92s")), ToHex(AllGrassExampleFile())) << c.Rule;
    const bool backup = c.Earlier || c.OlderBackup;
    const std::vector<std::string> files =
        backup ? std::vector<std::string>{"OVAL.92s", "OVAL.92s~"} : std::vector<std::string>{"OVAL.92s"};
    EXPECT_EQ(ListDir(dir), files) << c.Rule;
    if (backup) {
      EXPECT_EQ(ReadFileBytes(dir + "/OVAL.92s~"), c.Earlier ? EarlierContent : OlderBackup) << c.Rule;
    }
  }
}

TEST(WriteTrackFile, LengthsAndChecksumFollowTheRoadAndTheComment) {
  const std::string dir = FreshDir();
  WriterSetup setup;
  setup.WidthBytes = 80;
  setup.HeightPixels = 480;
  setup.Start = {632, 472};
  setup.Draw = [] {
    SetFill(FillSolid, ColourRoad);
    FillRectangle(100, 100, 300, 140);
    FillRectangle(400, 20, 420, 470);
  };
  setup.Input = "12\n-45\nA longer comment, with blanks\n";
  const WriterRun run = RunWriter(dir, setup);
  ASSERT_EQ(run.Status, 0) << run.Out;
  const Bytes image = FileBytes(dir + "/OVAL.92s");
  TrackFileFields fields;
  DecodeError error;
  std::vector<uint8_t> colours(640 * 480);
  ASSERT_TRUE(ParseTrackFile(image.data(), static_cast<uint32_t>(image.size()), fields, colours.data(), error))
      << error.Message << " at " << error.Offset;
  const uint32_t c = 29;
  EXPECT_EQ(fields.CommentLength, static_cast<int>(c));
  EXPECT_EQ(fields.DataLength, DataLengthFor(fields.AreaBytes, c));
  EXPECT_EQ(image.size(), FileSizeFor(fields.AreaBytes, c));
  EXPECT_EQ(fields.Info.WidthBytes, 80);
  EXPECT_EQ(fields.Info.HeightPixels, 480);
  EXPECT_EQ(fields.Info.Laps, 12);
  EXPECT_EQ(fields.Info.Angle, 0xFFD3);
  EXPECT_EQ(fields.Info.StartX64, 0x9E00);
  EXPECT_EQ(fields.Info.StartY64, 0x7600);
  EXPECT_EQ(colours[120 * 640 + 200], ColourRoad);
  EXPECT_EQ(colours[120 * 640 + 99], ColourGrass);
  EXPECT_EQ(colours[10 * 640 + 410], ColourGrass);
  EXPECT_EQ(colours[300 * 640 + 410], ColourRoad);
  ExpectConformingTrackFile(dir + "/OVAL.92s", "OVAL", static_cast<uint32_t>(image.size()));
}

TEST(WriteTrackFile, NameAndCommentAreStoredInTheTi92CharacterSet) {
  const std::string dir = FreshDir();
  WriterSetup setup;
  setup.Name = "\xc3\xa9t\xc3\xa9";                       // été
  setup.Input = "3\n90\ncaf\xc3\xa9 \xe2\x82\xac\n";     // café €
  const WriterRun run = RunWriter(dir, setup);
  ASSERT_EQ(run.Status, 0) << run.Out;
  // The file's name keeps the name as typed.
  const std::string path = dir + "/\xc3\xa9t\xc3\xa9.92s";
  const Bytes image = FileBytes(path);
  ASSERT_EQ(image.size(), FileSizeFor(3, 6));
  EXPECT_EQ(ToHex(Bytes(image.begin() + 64, image.begin() + 72)), "e9 74 e9 00 00 00 00 00");
  EXPECT_EQ(ToHex(Bytes(image.begin() + 150, image.begin() + 156)), "63 61 66 e9 20 3f");
  ExpectConformingTrackFile(path, "\xe9t\xe9", static_cast<uint32_t>(image.size()));
}

TEST(WriteTrackFile, EmptyNameGivesDotNinetyTwoS) {
  const std::string dir = FreshDir();
  WriterSetup setup;
  setup.Name = "";
  const WriterRun run = RunWriter(dir, setup);
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_EQ(ListDir(dir), std::vector<std::string>{".92s"});
  const Bytes image = FileBytes(dir + "/.92s");
  ASSERT_EQ(image.size(), 156u);
  EXPECT_EQ(ToHex(Bytes(image.begin() + 64, image.begin() + 72)), "00 00 00 00 00 00 00 00");
}

// The pixels of an area whose runs take exactly `n` = 65474 bytes, the most
// that an empty comment leaves room for: 65458 runs of one pixel, a grass
// run of 241741 pixels (cut into four: 15 bytes) and a last road pixel.
void DrawLargestEncodableArea() {
  for (int i = 1; i < 65458; i += 2) SetPixel(static_cast<int16_t>(i % 640), static_cast<int16_t>(i / 640), ColourRoad);
  SetPixel(639, 479, ColourRoad);
}

TEST(WriteTrackFile, LargestVariableTheLayoutCanDescribeIsWritten) {
  const std::string dir = FreshDir();
  WriterSetup setup;
  setup.WidthBytes = 80;
  setup.HeightPixels = 480;
  setup.Draw = DrawLargestEncodableArea;
  setup.Input = "3\n90\n\n";
  const WriterRun run = RunWriter(dir, setup);
  ASSERT_EQ(run.Status, 0) << run.Out;
  const Bytes image = FileBytes(dir + "/OVAL.92s");
  ASSERT_EQ(image.size(), FileSizeFor(65474, 0));
  EXPECT_EQ(image[86], 0xFF);
  EXPECT_EQ(image[87], 0xFF);
  TrackFileFields fields;
  DecodeError error;
  EXPECT_TRUE(ParseTrackFile(image.data(), static_cast<uint32_t>(image.size()), fields, nullptr, error)) << error.Message;
  ExpectConformingTrackFile(dir + "/OVAL.92s", "OVAL", static_cast<uint32_t>(image.size()));
}

struct TooLargeCase {
  const char* Rule;
  std::function<void()> Draw;
  const char* Input;
  bool AsksQuestions;
};

TEST(WriteTrackFile, VariableTooLargeForTheLayoutEndsTheRunAndKeepsTheEarlierFile) {
  const TooLargeCase cases[] = {
      // One more comment character than there is room for.
      {"comment passes the limit", DrawLargestEncodableArea, "3\n90\nx\n", true},
      // Columns of alternating colour: a run for every pixel.
      {"area alone passes the limit",
       [] {
         SetDrawColour(ColourRoad);
         for (int x = 1; x < 640; x += 2) DrawLine(static_cast<int16_t>(x), 0, static_cast<int16_t>(x), 479);
       },
       "3\n90\nhi\n", false},
  };
  for (const TooLargeCase& c : cases) {
    const std::string dir = FreshDir();
    WriteFile(dir + "/OVAL.92s", EarlierContent);
    WriteFile(dir + "/OVAL.92s~", OlderBackup);
    WriterSetup setup;
    setup.WidthBytes = 80;
    setup.HeightPixels = 480;
    setup.Draw = c.Draw;
    setup.Input = c.Input;
    const WriterRun run = RunWriter(dir, setup);
    EXPECT_EQ(run.Status, 2) << c.Rule << ": " << run.Out;
    EXPECT_NE(run.Out.find("too large for a TI-92 variable"), std::string::npos) << c.Rule << ": " << run.Out;
    EXPECT_EQ(run.Out.find("Number of lap") != std::string::npos, c.AsksQuestions) << c.Rule;
    ExpectBothFilesAsTheyWere(dir, c.Rule);
  }
}

TEST(WriteTrackFile, DiskFullAtAnyPointKeepsTheEarlierFileAndLeavesNothingElse) {
  // Limits on the file size that stop the writing: in the reserved bytes, in
  // the area (display still open), at the string part, at the checksum.
  // Both ways of writing the file: unnamed, and with a temporary name.
  for (bool unnamed : {true, false}) {
    for (long limit : {0L, 100L, 147L, 149L, 152L, 155L}) {
      const std::string what = "limit " + std::to_string(limit) + (unnamed ? ", unnamed" : ", temporary file");
      const std::string dir = FreshDir();
      WriteFile(dir + "/OVAL.92s", EarlierContent);
      WriteFile(dir + "/OVAL.92s~", OlderBackup);
      WriterSetup setup;
      setup.FileSizeLimit = limit;
      setup.Unnamed = unnamed;
      const WriterRun run = RunWriter(dir, setup);
      EXPECT_EQ(run.Status, ErrorDiskFull) << what << ": " << run.Out;
      EXPECT_NE(run.Out.find("Runtime error 101 at "), std::string::npos) << what << ": " << run.Out;
      ExpectBothFilesAsTheyWere(dir, what);
    }
  }
}

// In a build under AddressSanitizer, its handler takes SIGSEGV and SIGBUS.
bool SanitizerReportsFault(int signal) {
#if defined(__SANITIZE_ADDRESS__)
  return signal == SIGSEGV || signal == SIGBUS;
#else
  (void)signal;
  return false;
#endif
}

struct SignalCase {
  int Signal;
  bool Unnamed;
};

// Whatever ends the run at a closing question leaves the earlier file and
// nothing else: with an unnamed file even a SIGKILL; with the temporary file
// (a file system without unnamed files) every signal that can be caught.
TEST(WriteTrackFile, EndingSignalAtTheLapsQuestionKeepsTheEarlierFileAndLeavesNothingElse) {
  std::vector<SignalCase> cases = {{SIGKILL, true}};
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                     SIGXCPU, SIGSYS, SIGTRAP, SIGABRT, SIGSEGV, SIGBUS, SIGSTKFLT, SIGPWR, SIGIO})
    for (bool unnamed : {true, false}) cases.push_back({signal, unnamed});
  for (const SignalCase& c : cases) {
    const std::string what = std::string(strsignal(c.Signal)) + (c.Unnamed ? ", unnamed file" : ", temporary file");
    const std::string dir = FreshDir();
    WriteFile(dir + "/OVAL.92s", EarlierContent);
    WriteFile(dir + "/OVAL.92s~", OlderBackup);
    WriterSetup setup;
    setup.Input = "";
    setup.Unnamed = c.Unnamed;
    setup.SignalAtLaps = c.Signal;
    const WriterRun run = RunWriter(dir, setup);
    if (SanitizerReportsFault(c.Signal)) {
      // A fault goes on, after the clean-up, to the sanitizer's own handler,
      // which reports it and ends the run its own way.
      EXPECT_NE(run.Status, 0) << what << ": " << run.Out;
    } else {
      EXPECT_EQ(run.Status, c.Signal == SIGINT ? 255 : 128 + c.Signal) << what << ": " << run.Out;
    }
    ExpectBothFilesAsTheyWere(dir, what);
  }
}

// Without privileges an unnamed file is named through /proc/self/fd (a
// privileged process may link it directly): a SIGKILL leaves nothing, and a
// complete run gives the file, the backup and nothing else, as for anybody.
TEST(WriteTrackFile, UnprivilegedRunUsesAnUnnamedFileToo) {
  if (geteuid() != 0) GTEST_SKIP() << "runs unprivileged already; needs root to become user 65534";
  const std::string dir = FreshDir();
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  WriteFile(dir + "/OVAL.92s", EarlierContent);
  ASSERT_EQ(chown((dir + "/OVAL.92s").c_str(), 65534, 65534), 0);
  WriterSetup killed;
  killed.AsNobody = true;
  killed.Input = "";
  killed.SignalAtLaps = SIGKILL;
  EXPECT_EQ(RunWriter(dir, killed).Status, 128 + SIGKILL);
  EXPECT_EQ(ListDir(dir), std::vector<std::string>{"OVAL.92s"}) << "no temporary file";
  WriterSetup setup;
  setup.AsNobody = true;
  const WriterRun run = RunWriter(dir, setup);
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_EQ(ToHex(FileBytes(dir + "/OVAL.92s")), ToHex(AllGrassExampleFile()));
  EXPECT_EQ(ReadFileBytes(dir + "/OVAL.92s~"), EarlierContent);
  EXPECT_EQ(ListDir(dir), (std::vector<std::string>{"OVAL.92s", "OVAL.92s~"}));
  struct stat info;
  ASSERT_EQ(stat((dir + "/OVAL.92s").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
}

struct ForbiddenBackupCase {
  const char* Rule;
  mode_t FolderMode;  // the folder's mode
  mode_t BackupMode;  // the older backup's, owned by root
};

// An older backup that the user may not replace costs only the backup: the
// earlier file is replaced without one and the older backup stays, whether
// that shows before (a file the user may not write) or only in the rename
// (another user's file in a folder with the sticky bit).
TEST(WriteTrackFile, BackupTheUserMayNotReplaceCostsOnlyTheBackup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become user 65534 beside files of root's";
  const ForbiddenBackupCase cases[] = {
      {"read-only older backup", 0777, 0444},
      {"another user's backup in a sticky folder", 01777, 0666},
  };
  for (const ForbiddenBackupCase& c : cases) {
    const std::string dir = FreshDir();
    ASSERT_EQ(chmod(dir.c_str(), c.FolderMode), 0);
    WriteFile(dir + "/OVAL.92s", EarlierContent);
    ASSERT_EQ(chown((dir + "/OVAL.92s").c_str(), 65534, 65534), 0);
    WriteFile(dir + "/OVAL.92s~", OlderBackup);
    ASSERT_EQ(chmod((dir + "/OVAL.92s~").c_str(), c.BackupMode), 0);
    WriterSetup setup;
    setup.AsNobody = true;
    const WriterRun run = RunWriter(dir, setup);
    ASSERT_EQ(run.Status, 0) << c.Rule << ": " << run.Out;
    EXPECT_EQ(ToHex(FileBytes(dir + "/OVAL.92s")), ToHex(AllGrassExampleFile())) << c.Rule;
    EXPECT_EQ(ReadFileBytes(dir + "/OVAL.92s~"), OlderBackup) << c.Rule;
    EXPECT_EQ(ListDir(dir), (std::vector<std::string>{"OVAL.92s", "OVAL.92s~"})) << c.Rule;
  }
}

struct FolderCase {
  const char* Rule;
  const char* Folder;  // made a folder
  bool Earlier;        // an earlier OVAL.92s
};

// A folder where the file must go fails before any question.  (One at the
// backup's name costs only the backup: TrackFileRun.BackupThatCannotBeMade…)
TEST(WriteTrackFile, FolderInTheWayFailsBeforeAnythingIsWritten) {
  const FolderCase cases[] = {
      {"the file's name", "OVAL.92s", false},
  };
  for (const FolderCase& c : cases) {
    const std::string dir = FreshDir();
    ASSERT_EQ(mkdir((dir + "/" + c.Folder).c_str(), 0755), 0);
    if (c.Earlier) WriteFile(dir + "/OVAL.92s", EarlierContent);
    const WriterRun run = RunWriter(dir, WriterSetup());
    EXPECT_EQ(run.Status, ErrorAccessDenied) << c.Rule << ": " << run.Out;
    EXPECT_EQ(run.Out.find("Number of lap"), std::string::npos) << c.Rule;
    if (c.Earlier) {
      EXPECT_EQ(ReadFileBytes(dir + "/OVAL.92s"), EarlierContent) << c.Rule;
    }
    EXPECT_EQ(ListDir(dir).size(), c.Earlier ? 2u : 1u) << c.Rule;
  }
}

struct ErrorCase {
  int OsError;
  int Code;
};

TEST(FileErrorCode, MapsOperatingSystemFailuresToRunTimeErrors) {
  const ErrorCase cases[] = {
      {ENOSPC, 101}, {EFBIG, 101},   {EDQUOT, 101}, {EROFS, 150},  {EACCES, 5},  {EPERM, 5},
      {EISDIR, 5},   {ENOENT, 3},    {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {ELOOP, 3}, {EMFILE, 4},
      {ENFILE, 4},   {EBADF, 6},     {ENXIO, 152},  {ENODEV, 152}, {EIO, 162},   {EINVAL, 162},
      {EXDEV, 162},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(FileErrorCode(c.OsError), c.Code) << std::strerror(c.OsError);
}

}  // namespace
