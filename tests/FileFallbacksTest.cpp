// The ways a new file takes where this machine's first way is refused: a
// kernel or file system without unnamed files gives the temporary name
// beside the final place, and a user who may not link by descriptor names
// the unnamed file through its /proc path.  Both imitated at the file
// layer's system calls; the track and a whole-file replacement are written
// all the same, and nothing else is left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "machine/Display.h"
#include "system/File.h"
#include "tests/FileRefusals.h"
#include "tests/RunProgram.h"
#include "tests/TrackFileTestSupport.h"
#include "trackfile/Writer.h"

namespace {

struct FallbackCase {
  const char* Rule;
  int UnnamedError;   // what creating an unnamed file fails with, 0 for none
  bool ProcLinkOnly;  // an unnamed file is linked through /proc alone
};

const FallbackCase Cases[] = {
    {"an older kernel, which takes the unnamed flag for a folder", EISDIR, false},
    {"a file system without unnamed files", EOPNOTSUPP, false},
    {"a user who may not link by descriptor", 0, true},
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

const std::string EarlierContent(3000, 'E');

// The writer in a child working in `dir`, as the editor calls it, writing
// the all-grass example over an earlier OVAL.92s; its exit status.
int WriteExampleTrack(const std::string& dir, const FallbackCase& c) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    // The dialogue's place and the closing report are not looked at here.
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    ImitateFileRefusals(c.UnnamedError, c.ProcLinkOnly);
    const TrackInfoFields info = AllGrassExampleInfo();
    OpenDisplay("");
    SetFill(FillSolid, ColourGrass);
    FillRectangle(0, 0, 8 * info.WidthBytes - 1, static_cast<int16_t>(info.HeightPixels - 1));
    BeginTrackFile("OVAL", 8 * info.WidthBytes, info.HeightPixels);
    FinishTrackFile(info, "hi", 2);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(FileFallbacks, TheTrackIsWrittenWholeWhereTheFirstWayIsRefused) {
  for (const FallbackCase& c : Cases) {
    const std::string dir = FreshDir();
    WriteFile(dir + "/OVAL.92s", EarlierContent);
    EXPECT_EQ(WriteExampleTrack(dir, c), 0) << c.Rule;
    EXPECT_EQ(ToHex(AsBytes(ReadFileBytes(dir + "/OVAL.92s"))), ToHex(AllGrassExampleFile())) << c.Rule;
    EXPECT_EQ(ReadFileBytes(dir + "/OVAL.92s~"), EarlierContent) << c.Rule;
    EXPECT_EQ(ListDir(dir), (std::vector<std::string>{"OVAL.92s", "OVAL.92s~"})) << c.Rule;
  }
}

// The way each refusal leads to, seen from the new file: a temporary name
// beside the final place, or none at all; and a whole-file replacement over
// an earlier file (which, for an unnamed file, is linked to a spare name and
// renamed over it).
TEST(FileFallbacks, EachRefusalTakesItsOwnWayAndLeavesNothingElse) {
  for (const FallbackCase& c : Cases) {
    ImitateFileRefusals(c.UnnamedError, c.ProcLinkOnly);
    const std::string dir = FreshDir();
    const std::string path = dir + "/new.bin";
    NewFile file;
    ASSERT_TRUE(NewFileCreate(file, path.c_str())) << c.Rule << ": " << std::strerror(errno);
    const std::string temporary = path + "." + std::to_string(getpid()) + "-0.tmp";
    if (c.UnnamedError) {
      EXPECT_TRUE(file.Named) << c.Rule;
      EXPECT_EQ(std::string(file.TempPath), temporary) << c.Rule;
      EXPECT_EQ(ListDir(dir), std::vector<std::string>{temporary.substr(dir.size() + 1)}) << c.Rule;
    } else {
      EXPECT_FALSE(file.Named) << c.Rule;
      EXPECT_TRUE(ListDir(dir).empty()) << c.Rule << ": the file has no name until it is complete";
    }
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(NewFileWrite(file, 0, bytes, sizeof bytes)) << c.Rule;
    ASSERT_TRUE(NewFileSync(file)) << c.Rule;
    bool replaced = true;
    ASSERT_TRUE(NewFilePlace(file, path.c_str(), nullptr, replaced)) << c.Rule << ": " << std::strerror(errno);
    EXPECT_FALSE(replaced) << c.Rule;
    EXPECT_EQ(ReadFileBytes(path), std::string("\1\2\3\4\5")) << c.Rule;

    const char* reason = nullptr;
    const std::string content(700, 'N');
    ASSERT_TRUE(FileReplaceWhole(path.c_str(), reinterpret_cast<const uint8_t*>(content.data()), content.size(),
                                 reason))
        << c.Rule << ": " << (reason ? reason : "");
    EXPECT_EQ(ReadFileBytes(path), content) << c.Rule;
    EXPECT_EQ(ListDir(dir), std::vector<std::string>{"new.bin"}) << c.Rule;
  }
  ImitateFileRefusals(0, false);
}

}  // namespace
