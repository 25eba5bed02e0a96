/* Loaded in front of a program with LD_PRELOAD by the tests that need the
 * last step of writing a track file to take a while: every linkat, and every
 * rename of a temporary file (NAME.<pid>-<n>.tmp), waits
 * VELMORA_SLOW_PLACE_MS milliseconds first, after creating the file named by
 * VELMORA_SLOW_PLACE_MARK (when set), so that a test knows the program is in
 * that step.  Without VELMORA_SLOW_PLACE_MS nothing changes. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void Pause(void) {
  const char* ms = getenv("VELMORA_SLOW_PLACE_MS");
  if (!ms || !*ms) return;
  const char* mark = getenv("VELMORA_SLOW_PLACE_MARK");
  if (mark && *mark) {
    const int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
  }
  const long wait = atol(ms);
  struct timespec pause = {wait / 1000, (wait % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

static int EndsWith(const char* text, const char* tail) {
  const size_t n = strlen(text), m = strlen(tail);
  return n >= m && strcmp(text + n - m, tail) == 0;
}

int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags) {
  static int (*next)(int, const char*, int, const char*, int);
  if (!next) *(void**)(&next) = dlsym(RTLD_NEXT, "linkat");
  Pause();
  return next(olddirfd, oldpath, newdirfd, newpath, flags);
}

int rename(const char* oldpath, const char* newpath) {
  static int (*next)(const char*, const char*);
  if (!next) *(void**)(&next) = dlsym(RTLD_NEXT, "rename");
  if (EndsWith(oldpath, ".tmp")) Pause();
  return next(oldpath, newpath);
}
