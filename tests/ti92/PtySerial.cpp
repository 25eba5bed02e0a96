// libvelmora-pty-serial.so, loaded with LD_PRELOAD in front of the link
// libraries: a pseudo-terminal passes for a serial port.  The serial cable's
// driver asks TIOCGSERIAL before it takes a device; a pty has no answer, so
// this one gives the answer of a 16550A UART for pty slaves and leaves every
// other ioctl to the C library.  Opening a real serial, parallel or USB
// device is refused outright, so no test can reach the machine's ports.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tests/ti92/RealDeviceGuard.h"

namespace {

bool IsPtySlave(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned major_ = major(st.st_rdev);
  return major_ >= 136 && major_ <= 143;  // Unix98 pty slaves
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int Refuse(const char* path) {
  std::fprintf(stderr, "pty-serial stand-in: refused to open the real device %s\n", path);
  errno = EACCES;
  return -1;
}

}  // namespace

extern "C" {

int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  if (request == TIOCGSERIAL && IsPtySlave(fd)) {
    auto* info = static_cast<serial_struct*>(argument);
    std::memset(info, 0, sizeof *info);
    info->type = PORT_16550A;
    info->baud_base = 115200;
    return 0;
  }
  static auto real = Next<int (*)(int, unsigned long, void*)>("ioctl");
  return real(fd, request, argument);
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
  va_end(args);
  if (IsRealLinkDevice(path)) return Refuse(path);
  static auto real = Next<int (*)(const char*, int, mode_t)>("open");
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
  va_end(args);
  if (IsRealLinkDevice(path)) return Refuse(path);
  static auto real = Next<int (*)(const char*, int, mode_t)>("open64");
  return real(path, flags, mode);
}

}  // extern "C"
