// Output pictures that cannot destroy anything: the inspector's --png and the
// scripted editor's --screenshot, given places that are no place for a
// picture, or where the write fails over an earlier picture.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "system/File.h"
#include "tests/FileRefusals.h"
#include "tests/PngRead.h"
#include "tests/RunProgram.h"
#include "tests/TrackFileTestSupport.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

std::string TrackBytes() {
  const Bytes image = AllGrassExampleFile();
  return std::string(image.begin(), image.end());
}

// What a path is: its kind, identity, and for a regular file its content.
struct PathState {
  bool Exists = false;
  mode_t Kind = 0;
  dev_t Device = 0;  // of a device node
  ino_t Inode = 0;
  std::string Content;
  bool operator==(const PathState&) const = default;
};

PathState StateOf(const std::string& path) {
  PathState state;
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return state;
  state.Exists = true;
  state.Kind = info.st_mode & S_IFMT;
  state.Device = info.st_rdev;
  state.Inode = info.st_ino;
  if (S_ISREG(info.st_mode)) state.Content = ReadFileBytes(path);
  return state;
}

// A character device like /dev/full: made in the test's folder where the
// system allows it, so that a fault cannot touch the system's own; the
// system's /dev/full otherwise (which an unprivileged run cannot harm).
std::string FullDevice(const std::string& dir) {
  const std::string path = dir + "/full.png";
  if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) return path;
  return "/dev/full";
}

struct PlaceCase {
  const char* Rule;
  std::function<std::string(const std::string& dir)> Make;  // makes the place; returns the path to give
  const char* Message;
};

// Places that are refused before anything is written: the track folder
// holds LOOP.92s (the inspector's input) and events.txt (the editor's).
std::vector<PlaceCase> RefusedPlaces() {
  return {
      {"device node", FullDevice, "not a regular file"},
      {"FIFO",
       [](const std::string& dir) {
         mkfifo((dir + "/pipe.png").c_str(), 0644);
         return dir + "/pipe.png";
       },
       "not a regular file"},
      {"folder",
       [](const std::string& dir) {
         mkdir((dir + "/folder.png").c_str(), 0755);
         return dir + "/folder.png";
       },
       "is a folder"},
  };
}

struct Refusal {
  RunResult Run;
  std::vector<std::string> Before, After;
  PathState PlaceBefore, PlaceAfter;
};

Refusal RunAt(const std::string& dir, const std::string& place, const std::vector<std::string>& argv,
              const std::string& input) {
  Refusal r;
  r.Before = ListDir(dir);
  r.PlaceBefore = StateOf(place);
  RunOptions options;
  options.WorkDir = dir;
  options.Stdin = input;
  options.TimeoutSeconds = 20;  // a wait on the FIFO ends here, as a failure
  r.Run = RunProgram(argv, options);
  r.After = ListDir(dir);
  r.PlaceAfter = StateOf(place);
  return r;
}

std::vector<PlaceCase> InspectorRefusedPlaces() {
  std::vector<PlaceCase> cases = RefusedPlaces();
  cases.push_back({"same file as the input", [](const std::string&) { return std::string("LOOP.92s"); },
                   "same file as the input"});
  cases.push_back({"hard link to the input",
                   [](const std::string& dir) {
                     EXPECT_EQ(link((dir + "/LOOP.92s").c_str(), (dir + "/hard.png").c_str()), 0);
                     return dir + "/hard.png";
                   },
                   "same file as the input"});
  cases.push_back({"symbolic link to the input",
                   [](const std::string& dir) {
                     EXPECT_EQ(symlink("LOOP.92s", (dir + "/soft.png").c_str()), 0);
                     return dir + "/soft.png";
                   },
                   "same file as the input"});
  return cases;
}

TEST(OutputFiles, InspectorRefusesAPictureWhereItWouldDestroySomethingWithStatusTwo) {
  for (const PlaceCase& c : InspectorRefusedPlaces()) {
    const std::string dir = FreshDir();
    WriteFile(dir + "/LOOP.92s", TrackBytes());
    const std::string place = c.Make(dir);
    const Refusal r = RunAt(dir, place, {Inspector(), "--png", place, "LOOP.92s"}, "");
    EXPECT_EQ(r.Run.Status, 2) << c.Rule << ": " << r.Run.Err;
    EXPECT_EQ(r.Run.Out, "") << c.Rule << ": refused before anything is written";
    EXPECT_NE(r.Run.Err.find(c.Message), std::string::npos) << c.Rule << ": " << r.Run.Err;
    EXPECT_TRUE(r.PlaceAfter == r.PlaceBefore) << c.Rule << ": the place is as it was";
    EXPECT_EQ(ReadFileBytes(dir + "/LOOP.92s"), TrackBytes()) << c.Rule;
    EXPECT_EQ(r.After, r.Before) << c.Rule;
  }
}

TEST(OutputFiles, ScriptedEditorRefusesAScreenshotPlaceBeforeTheRun) {
  std::vector<PlaceCase> cases = RefusedPlaces();
  cases.push_back({"the events file", [](const std::string& dir) { return dir + "/events.txt"; },
                   "same file as the input"});
  for (const PlaceCase& c : cases) {
    const std::string dir = FreshDir();
    WriteFile(dir + "/events.txt", "key Enter\n");
    const std::string place = c.Make(dir);
    const Refusal r = RunAt(dir, place, {ScriptedEditor(), dir + "/events.txt", "--screenshot", place},
                            "OVAL\n15\n118\n3\n90\nhi\n");
    EXPECT_EQ(r.Run.Status, 2) << c.Rule << ": " << r.Run.Err;
    EXPECT_EQ(r.Run.Out, "") << c.Rule << ": refused before the first question";
    EXPECT_NE(r.Run.Err.find(c.Message), std::string::npos) << c.Rule << ": " << r.Run.Err;
    EXPECT_TRUE(r.PlaceAfter == r.PlaceBefore) << c.Rule << ": the place is as it was";
    EXPECT_EQ(r.After, r.Before) << c.Rule << ": no track file";
  }
}

const std::string EarlierPicture(3000, 'P');

// A write that fails over an earlier picture (here a file-size limit, which
// must not kill the inspector) leaves that picture and nothing else.
TEST(OutputFiles, FailedPictureWriteKeepsTheEarlierPicture) {
  const std::string dir = FreshDir();
  WriteFile(dir + "/LOOP.92s", TrackBytes());
  WriteFile(dir + "/pic.png", EarlierPicture);
  RunOptions options;
  options.WorkDir = dir;
  options.FileSizeLimit = 64;
  options.TimeoutSeconds = 20;
  const RunResult run = RunProgram({Inspector(), "--png", "pic.png", "LOOP.92s"}, options);
  EXPECT_EQ(run.Status, 2) << run.Err;
  EXPECT_NE(run.Err.find("cannot write pic.png: File too large"), std::string::npos) << run.Err;
  EXPECT_TRUE(ReadFileBytes(dir + "/pic.png") == EarlierPicture) << "the earlier picture changed";
  EXPECT_EQ(ListDir(dir), (std::vector<std::string>{"LOOP.92s", "pic.png"}));
}

TEST(OutputFiles, PictureReplacesAnEarlierOneWhole) {
  const std::string dir = FreshDir();
  WriteFile(dir + "/LOOP.92s", TrackBytes());
  WriteFile(dir + "/pic.png", EarlierPicture);
  const RunResult run = RunAt(dir, dir + "/pic.png", {Inspector(), "--png", "pic.png", "LOOP.92s"}, "").Run;
  ASSERT_EQ(run.Status, 0) << run.Err;
  Picture picture;
  ASSERT_TRUE(ReadPng(dir + "/pic.png", picture));
  EXPECT_EQ(picture.Width, 240);
  EXPECT_EQ(picture.Height, 118);
  EXPECT_EQ(ListDir(dir), (std::vector<std::string>{"LOOP.92s", "pic.png"}));
}

struct WholeCase {
  const char* Rule;
  bool Unnamed;
  long SizeLimit;  // -1: none
  bool Written;
};

// FileReplaceWhole on its own, both ways of making the new file, in a child
// (for the size limit): the new content whole, or the earlier one untouched,
// and never anything else.
TEST(OutputFiles, WholeFileReplacesTheEarlierOneOrLeavesItAsItWas) {
  const WholeCase cases[] = {
      {"unnamed file", true, -1, true},
      {"temporary file", false, -1, true},
      {"unnamed file, size limit", true, 100, false},
      {"temporary file, size limit", false, 100, false},
  };
  const std::string content(5000, 'N');
  for (const WholeCase& c : cases) {
    const std::string dir = FreshDir();
    WriteFile(dir + "/pic.png", EarlierPicture);
    const pid_t pid = fork();
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);
      if (c.SizeLimit >= 0) {
        const rlimit limit{static_cast<rlim_t>(c.SizeLimit), static_cast<rlim_t>(c.SizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      ImitateUnnamedFiles(c.Unnamed);
      const char* reason = nullptr;
      _exit(FileReplaceWhole((dir + "/pic.png").c_str(), reinterpret_cast<const uint8_t*>(content.data()),
                             content.size(), reason) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (c.Written ? 0 : 1)) << c.Rule;
    EXPECT_TRUE(ReadFileBytes(dir + "/pic.png") == (c.Written ? content : EarlierPicture)) << c.Rule;
    EXPECT_EQ(ListDir(dir), std::vector<std::string>{"pic.png"}) << c.Rule;
  }
}

// The same on a folder that is full: a small file system of its own, in a
// mount namespace of a child process, so that it goes away with the child
// whatever happens.  Needs the right to mount; skipped where there is none.
TEST(OutputFiles, FullFolderKeepsTheEarlierPicture) {
  const std::string dir = FreshDir();
  WriteFile(dir + "/LOOP.92s", TrackBytes());
  const std::string full = dir + "/full";
  ASSERT_EQ(mkdir(full.c_str(), 0755), 0);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    std::string text;
    const auto end = [&](int status, const std::string& said) {
      ssize_t ignored = write(report[1], said.data(), said.size());
      (void)ignored;
      _exit(status);
    };
    if (unshare(CLONE_NEWNS) != 0) end(77, std::string("no mount namespace: ") + std::strerror(errno));
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      end(77, std::string("mounts cannot be made private: ") + std::strerror(errno));
    if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0)
      end(77, std::string("no tmpfs: ") + std::strerror(errno));
    WriteFile(full + "/pic.png", EarlierPicture);
    // Fills what is left, down to the last byte.
    const int filler = open((full + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string chunk(4096, 'F');
    while (write(filler, chunk.data(), chunk.size()) > 0) {
    }
    while (write(filler, "F", 1) > 0) {
    }
    close(filler);
    RunOptions options;
    options.WorkDir = dir;
    options.TimeoutSeconds = 20;
    const RunResult run = RunProgram({Inspector(), "--png", full + "/pic.png", "LOOP.92s"}, options);
    if (run.Status != 2) text += "status " + std::to_string(run.Status) + ": " + run.Err + "\n";
    if (run.Err.find("No space left") == std::string::npos) text += "no word of the full disk: " + run.Err + "\n";
    if (ReadFileBytes(full + "/pic.png") != EarlierPicture) text += "the earlier picture changed\n";
    if (ListDir(full) != std::vector<std::string>{"filler", "pic.png"}) text += "something left in the folder\n";
    end(text.empty() ? 0 : 1, text);
  }
  close(report[1]);
  std::string said;
  char buffer[1024];
  for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(got));
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  rmdir(full.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << said;
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot set up a full folder: " << said;
  EXPECT_EQ(WEXITSTATUS(status), 0) << said;
}

}  // namespace
