/*
 * Takes the send option out of the command line and later runs a separate sender program on the
 * finished track. TakeSendOption must run first: it leaves the request, cable and device in
 * file-level variables, which SendWrittenTrack turns into the sender's arguments. That call then
 * blocks until the child ends and reduces its fate to 0, 1 or 2.
 */
#include "hosts/SendTrack.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/CableNames.h"
#include "system/ShownText.h"

extern char** environ;

namespace {

bool Asked = false;
char Cable[32] = {};
char Device[PATH_MAX] = {};

// True when `text` is CABLE or CABLE:DEVICE, which then are kept.
bool TakeCable(const char* text) {
  const char* colon = std::strchr(text, ':');
  const size_t length = colon ? static_cast<size_t>(colon - text) : std::strlen(text);
  if (CableIndex(std::string_view(text, length)) < 0) return false;
  // Both checks come before either copy, so a refused text changes nothing: "CABLE:" with no
  // device fails, as does a device too long for its terminator.
  if (colon && (colon[1] == '\0' || std::strlen(colon + 1) >= sizeof Device)) return false;
  std::memcpy(Cable, text, length);
  if (colon) std::strcpy(Device, colon + 1);
  return true;
}

// velmora-tracksend beside this program, when it is there.
bool SenderBeside(char* path, size_t capacity) {
  char self[PATH_MAX];
  // readlink adds no terminator, so one byte is held back for it.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = '\0';
  char* slash = std::strrchr(self, '/');
  if (!slash) return false;
  slash[1] = '\0';
  if (std::snprintf(path, capacity, "%svelmora-tracksend", self) >= static_cast<int>(capacity)) return false;
  return access(path, X_OK) == 0;
}

}  // namespace

int TakeSendOption(int argc, char** argv) {
  // Kept words slide down in place; kept never passes i, so no unread word is overwritten.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--send") != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    Asked = true;
    // A next word that names no cable stays for the caller to parse.
    if (i + 1 < argc && TakeCable(argv[i + 1])) ++i;
  }
  argv[kept] = nullptr;
  return kept;
}

int SendWrittenTrack(const char* path) {
  if (!Asked) return 0;
  char sender[PATH_MAX] = "velmora-tracksend";
  const bool beside = SenderBeside(sender, sizeof sender);
  // A relative path goes as ./PATH, so that a name starting with '-' is no option.
  char file[PATH_MAX + 2];
  std::snprintf(file, sizeof file, "%s%s", path[0] == '/' ? "" : "./", path);
  char cableOption[] = "--cable", deviceOption[] = "--device";
  char* args[8];
  int n = 0;
  args[n++] = sender;
  if (Cable[0]) {
    args[n++] = cableOption;
    args[n++] = Cable;
  }
  if (Device[0]) {
    args[n++] = deviceOption;
    args[n++] = Device;
  }
  args[n++] = file;
  args[n] = nullptr;
  // Buffered output goes out before the child writes to the same streams.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t child = 0;
  const int err = beside ? posix_spawn(&child, sender, nullptr, nullptr, args, environ)
                         : posix_spawnp(&child, sender, nullptr, nullptr, args, environ);
  if (err != 0) {
    char shown[ShownTextCapacity(PATH_MAX)];
    std::fprintf(stderr, "%s not sent: velmora-tracksend cannot be run: %s\n", ShownText(path, shown, sizeof shown),
                 std::strerror(err));
    return 2;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 2;
  }
  // An exit status such as 127 becomes 2, as does death by a signal.
  if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? 0 : (WEXITSTATUS(status) == 1 ? 1 : 2);
  return 2;
}
