// Byte-at-a-time file access over POSIX calls, each outcome tested at once.
#include "platform/File.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Console.h"

int FileErrorCode(int osError) {
  switch (osError) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return ErrorDiskFull;
    case EROFS:
      return ErrorWriteProtected;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ErrorAccessDenied;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return 4;
    case EBADF:
      return 6;
    case ENXIO:
    case ENODEV:
      return 152;
    default:
      return ErrorDeviceFault;
  }
}

namespace {

// Reads errno, so nothing that may change it can run between the failed call and this one.
[[noreturn]] void Fail(uint16_t site) { RunError(FileErrorCode(errno), site); }

}  // namespace

int FileCreateNew(const char* path, uint16_t site) {
  int file;
  do {
    // O_EXCL makes the check and the creation one step, so two runs cannot both take the same
    // name; a symbolic link counts as taken even if its target is missing.
    file = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (file < 0 && errno == EINTR);
  if (file >= 0) return file;
  if (errno == EEXIST) return -1;
  Fail(site);
}

int FileOpenUpdate(const char* path, uint16_t site) {
  int file;
  do {
    file = open(path, O_RDWR | O_CLOEXEC);
  } while (file < 0 && errno == EINTR);
  if (file < 0) Fail(site);
  return file;
}

void FileCheckReplaceable(const char* path, uint16_t site) {
  struct stat info;
  // lstat looks at a symbolic link itself, not its target, because a rename over the name replaces
  // the link.
  if (lstat(path, &info) != 0) {
    if (errno == ENOENT) return;
    Fail(site);
  }
  if (S_ISDIR(info.st_mode)) {
    // lstat succeeded and left no error to report, so one is set for Fail: EISDIR becomes error 5.
    errno = EISDIR;
    Fail(site);
  }
  // Links are exempt because access would follow them and test the target.
  if (!S_ISLNK(info.st_mode) && access(path, W_OK) != 0) Fail(site);
}

void FileSeek(int file, uint32_t offset, uint16_t site) {
  if (lseek(file, static_cast<off_t>(offset), SEEK_SET) < 0) Fail(site);
}

void FileSeekEnd(int file, uint16_t site) {
  if (lseek(file, 0, SEEK_END) < 0) Fail(site);
}

uint32_t FileSize(int file, uint16_t site) {
  struct stat info;
  if (fstat(file, &info) != 0) Fail(site);
  return static_cast<uint32_t>(info.st_size);
}

void FileWriteByte(int file, uint8_t byte, uint16_t site) {
  ssize_t moved;
  do {
    moved = write(file, &byte, 1);
  } while (moved < 0 && errno == EINTR);
  if (moved == 1) return;
  // A write of zero bytes sets no errno, so the code is given directly instead of through Fail.
  if (moved == 0) RunError(ErrorDiskFull, site);
  Fail(site);
}

uint8_t FileReadByte(int file, uint16_t site) {
  uint8_t byte = 0;
  ssize_t moved;
  do {
    moved = read(file, &byte, 1);
  } while (moved < 0 && errno == EINTR);
  if (moved == 1) return byte;
  if (moved == 0) RunError(ErrorReadFailed, site);
  Fail(site);
}

void FileClose(int file, uint16_t site) {
  // EINVAL and EROFS mean that the file does not support synchronizing, as with a pipe, so they do
  // not count as failures.
  if (fsync(file) != 0 && errno != EINVAL && errno != EROFS) {
    // close may overwrite errno, so the fsync error is kept for the report.
    int error = errno;
    close(file);
    errno = error;
    Fail(site);
  }
  // Not retried on EINTR: Linux has already released the descriptor, and a second close could hit
  // a reused number.
  if (close(file) != 0 && errno != EINTR) Fail(site);
}

void FileRename(const char* from, const char* to, uint16_t site) {
  if (std::rename(from, to) != 0) Fail(site);
}

void FileRemove(const char* path) { unlink(path); }
