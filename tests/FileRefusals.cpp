// The link gives the test program __wrap_open and __wrap_linkat for the
// project's calls of open and linkat (tests/CMakeLists.txt), and
// __real_open and __real_linkat for the calls themselves.
#include "tests/FileRefusals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __real_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);

namespace {

int UnnamedError = 0;
bool ProcLinkOnly = false;

}  // namespace

void ImitateFileRefusals(int unnamedError, bool procLinkOnly) {
  UnnamedError = unnamedError;
  ProcLinkOnly = procLinkOnly;
}

void ImitateUnnamedFiles(bool available) { ImitateFileRefusals(available ? 0 : EOPNOTSUPP, false); }

extern "C" int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list rest;
    va_start(rest, flags);
    mode = static_cast<mode_t>(va_arg(rest, int));
    va_end(rest);
  }
  if ((flags & O_TMPFILE) == O_TMPFILE && UnnamedError != 0) {
    errno = UnnamedError;
    return -1;
  }
  return __real_open(path, flags, mode);
}

// An unprivileged user's link by descriptor: the empty path names nothing.
extern "C" int __wrap_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  if ((flags & AT_EMPTY_PATH) != 0 && ProcLinkOnly) {
    errno = ENOENT;
    return -1;
  }
  return __real_linkat(fromFolder, from, toFolder, to, flags);
}
