// New files over POSIX calls: written unseen, named only when complete.
#include "system/File.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "system/ErrorCodes.h"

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
      return ErrorTooManyOpenFiles;
    case EBADF:
      return ErrorInvalidHandle;
    case ENXIO:
    case ENODEV:
      return ErrorDriveNotReady;
    default:
      return ErrorDeviceFault;
  }
}

int FileReplaceError(const char* path) {
  struct stat info;
  if (lstat(path, &info) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISLNK(info.st_mode) && access(path, W_OK) != 0) return errno;
  return 0;
}

namespace {

// Why an earlier file cannot be kept, in the words BackupProblem and a
// refused rename share.
constexpr char FolderThere[] = "a folder is there";
constexpr char NoPermission[] = "no permission to replace it";

}  // namespace

const char* BackupProblem(const char* backup) {
  struct stat info;
  if (lstat(backup, &info) != 0) return nullptr;  // nothing there (or unreachable: the rename says why)
  if (S_ISDIR(info.st_mode)) return FolderThere;
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device is there";
  if (S_ISFIFO(info.st_mode)) return "a FIFO is there";
  if (S_ISSOCK(info.st_mode)) return "a socket is there";
  if (S_ISREG(info.st_mode) && access(backup, W_OK) != 0) return NoPermission;
  return nullptr;
}

namespace {

constexpr int TempTries = 100;
// How long a placement waits for another one of the same name to finish: a
// placement takes milliseconds; only a process stopped or hung in the middle
// of one holds the lock longer, and then the step goes on without it.
constexpr int LockWaitMs = 10000;
constexpr int LockPollMs = 5;

// Holds every signal that can be held while a step and its record must
// happen together, and gives the earlier mask back, so that it nests inside
// the end of the process (which holds the ending signals itself).
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &Earlier);
  }
  ~SignalsHeld() { Release(); }
  void Release() {
    if (Held) sigprocmask(SIG_SETMASK, &Earlier, nullptr);
    Held = false;
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t Earlier;
  bool Held = true;
};

// The folder part of `path` ("." for a bare name, "/" for one at the root).
bool FolderOf(const char* path, char* folder, size_t size) {
  const char* slash = std::strrchr(path, '/');
  if (!slash) return std::snprintf(folder, size, ".") < static_cast<int>(size);
  const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
  if (length >= size) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(folder, path, length);
  folder[length] = '\0';
  return true;
}

// The name of an open file in /proc, through which an unnamed file is linked.
void ProcPath(int fd, char* text, size_t size) { std::snprintf(text, size, "/proc/self/fd/%d", fd); }

// An unnamed regular file in `folder`, with a way to name it later; -1 when
// the file system (or the system) has none, or any other failure, with errno.
int CreateUnnamed(const char* folder, bool& refused) {
  refused = false;
#ifdef O_TMPFILE
  const int fd = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) {
    // No unnamed files here: older kernels take the flag for O_DIRECTORY
    // (EISDIR), some file systems refuse it.
    refused = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS;
    return -1;
  }
  // Only what the flag promises is taken: a regular file with no name that
  // /proc can name later.
  struct stat info;
  char proc[64];
  ProcPath(fd, proc, sizeof proc);
  struct stat named;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 0 && stat(proc, &named) == 0) return fd;
  close(fd);
#else
  (void)folder;
#endif
  refused = true;
  return -1;
}

// The temporary name of try `attempt` beside `path`, PATH.<pid>-<n>.tmp.
bool TempName(char* name, size_t size, const char* path, int attempt) {
  const int length = std::snprintf(name, size, "%s.%ld-%d.tmp", path, static_cast<long>(getpid()), attempt);
  if (length >= 0 && length < static_cast<int>(size)) return true;
  errno = ENAMETOOLONG;
  return false;
}

bool CreateNamed(NewFile& file, const char* path) {
  for (int attempt = 0; attempt < TempTries; ++attempt) {
    if (!TempName(file.TempPath, sizeof file.TempPath, path, attempt)) return false;
    int fd;
    {
      // No signal between creating the file and noting it for the clean-up.
      SignalsHeld held;
      do {
        fd = open(file.TempPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      } while (fd < 0 && errno == EINTR);
      if (fd >= 0) {
        file.Fd = fd;
        file.Named = 1;
      }
    }
    if (fd >= 0) return true;
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;  // every name tried is taken
  return false;
}

// Names the unnamed file `fd` as `path`: a link where nothing is there yet;
// otherwise a link to a fresh name beside it, renamed over it.
bool NameUnnamed(int fd, const char* path, char* spare, size_t spareSize) {
  char proc[64];
  ProcPath(fd, proc, sizeof proc);
  auto link = [&](const char* name) {
#ifdef AT_EMPTY_PATH
    // Needs no /proc, but is for privileged users only.
    if (linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
#endif
    return linkat(AT_FDCWD, proc, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0;
  };
  if (link(path)) return true;
  if (errno != EEXIST) return false;
  for (int attempt = 0; attempt < TempTries; ++attempt) {
    if (!TempName(spare, spareSize, path, attempt)) return false;
    if (link(spare)) {
      if (rename(spare, path) == 0) return true;
      const int error = errno;
      unlink(spare);
      errno = error;
      return false;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

bool SyncFolder(const char* folder) {
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  const int error = errno;
  close(fd);
  errno = error;
  return synced;
}

// Why a refused rename of the earlier file to its backup name keeps no
// backup, in the words of BackupProblem.
const char* NotKeptReason(int error) {
  switch (error) {
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
      return FolderThere;
    case EACCES:
    case EPERM:
      return NoPermission;
    default:
      return std::strerror(error);
  }
}

// An exclusive lock on PATH.lock, the file made for it beside `path`.  The
// holder removes the name before it lets go; a process that got the lock of
// a name removed meanwhile takes the new one instead, so only one holds the
// lock of the name at a time.  No lock (a folder or a link at PATH.lock, a
// file system without locks, a holder that never lets go) leaves Fd at -1.
class PlaceLock {
 public:
  explicit PlaceLock(const char* path) {
    if (!path) return;
    const int length = std::snprintf(Path, sizeof Path, "%s.lock", path);
    if (length < 0 || length >= static_cast<int>(sizeof Path)) return;
    for (int waited = 0; waited < LockWaitMs;) {
      const int fd = open(Path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
      struct stat held;
      if (fd < 0 || fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
        if (fd >= 0) close(fd);
        return;
      }
      while (flock(fd, LOCK_EX | LOCK_NB) != 0 && waited < LockWaitMs) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
          close(fd);
          return;
        }
        const timespec pause = {0, LockPollMs * 1000000L};
        nanosleep(&pause, nullptr);
        waited += LockPollMs;
      }
      struct stat named;
      if (waited < LockWaitMs && lstat(Path, &named) == 0 && named.st_dev == held.st_dev &&
          named.st_ino == held.st_ino) {
        Fd = fd;
        return;
      }
      close(fd);  // the lock of a name its holder removed: take the new one
    }
  }
  ~PlaceLock() {
    if (Fd < 0) return;
    unlink(Path);
    close(Fd);
  }
  PlaceLock(const PlaceLock&) = delete;
  PlaceLock& operator=(const PlaceLock&) = delete;

 private:
  char Path[NewFilePathMax + 8] = {};
  int Fd = -1;
};

// `count` bytes moved by `move(done)` (a pread or pwrite from the `done`th
// byte on), again after an interruption or a part moved; a move of nothing
// fails with `nothingMoved` as errno.
template <typename Move>
bool MoveWhole(Move&& move, size_t count, int nothingMoved) {
  size_t done = 0;
  while (done < count) {
    const ssize_t moved = move(done);
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) return false;
    if (moved == 0) {
      errno = nothingMoved;
      return false;
    }
    done += static_cast<size_t>(moved);
  }
  return true;
}

}  // namespace

bool NewFileCreate(NewFile& file, const char* path) {
  file.Fd = -1;
  file.Named = 0;
  if (!FolderOf(path, file.Folder, sizeof file.Folder)) return false;
  bool refused = false;
  const int fd = CreateUnnamed(file.Folder, refused);
  if (fd >= 0) {
    file.Fd = fd;
    return true;
  }
  return refused && CreateNamed(file, path);
}

bool NewFileWrite(const NewFile& file, uint32_t offset, const uint8_t* bytes, size_t count) {
  return MoveWhole(
      [&](size_t done) { return pwrite(file.Fd, bytes + done, count - done, static_cast<off_t>(offset + done)); },
      count, ENOSPC);
}

bool NewFileRead(const NewFile& file, uint32_t offset, uint8_t* bytes, size_t count) {
  return MoveWhole(
      [&](size_t done) { return pread(file.Fd, bytes + done, count - done, static_cast<off_t>(offset + done)); },
      count, 0);
}

bool NewFileSync(const NewFile& file) { return fsync(file.Fd) == 0 || errno == EINVAL || errno == EROFS; }

bool NewFilePlace(NewFile& file, const char* path, const char* backup, PlacedOver& over) {
  over = PlacedOver();
  PlaceLock lock(backup ? path : nullptr);
  SignalsHeld held;
  bool movedAway = false;  // the earlier file is at `backup` now
  if (backup) {
    struct stat earlier;
    if (lstat(path, &earlier) == 0) {
      over.Replaced = true;
      if (const char* problem = BackupProblem(backup)) {
        over.NotKept = problem;
      } else if (rename(path, backup) == 0) {
        movedAway = true;
      } else if (errno == ENOENT) {
        over.Replaced = false;  // gone meanwhile
      } else {
        over.NotKept = NotKeptReason(errno);
      }
    }
  }
  char spare[NewFilePathMax + 32];
  const bool named = file.Named ? rename(file.TempPath, path) == 0
                                : NameUnnamed(file.Fd, path, spare, sizeof spare);
  if (!named) {
    const int error = errno;
    if (movedAway) rename(backup, path);
    over = PlacedOver();
    errno = error;
    return false;
  }
  // The temporary name is gone with the rename; the content is on the device.
  file.Named = 0;
  close(file.Fd);
  file.Fd = -1;
  return SyncFolder(file.Folder);
}

bool NewFilePlace(NewFile& file, const char* path, const char* backup, bool& replaced) {
  PlacedOver over;
  const bool placed = NewFilePlace(file, path, backup, over);
  replaced = over.Replaced && !over.NotKept;
  return placed;
}

void NewFileDiscard(NewFile& file) {
  const int fd = file.Fd;
  file.Fd = -1;
  if (fd >= 0) close(fd);
  if (file.Named) unlink(file.TempPath);
  file.Named = 0;
}

bool FileReplaceWhole(const char* path, const uint8_t* bytes, size_t count, const char*& reason) {
  NewFile file;
  bool replaced = false;
  // A temporary name, where there is one, lives only while the signals wait;
  // an unnamed file needs that only while it is put in place.
  SignalsHeld held;
  const bool created = NewFileCreate(file, path);
  if (created && !file.Named) held.Release();
  if (created && NewFileWrite(file, 0, bytes, count) && NewFileSync(file)) {
    // Re-checked at the last moment: something that is no regular file may
    // have taken the name meanwhile, and a rename would throw it away.
    if (const char* problem = OutputPathProblem(path, nullptr)) {
      NewFileDiscard(file);
      reason = problem;
      return false;
    }
    if (NewFilePlace(file, path, nullptr, replaced)) return true;
  }
  const int error = errno;
  NewFileDiscard(file);
  reason = std::strerror(error ? error : EIO);
  return false;
}

const char* OutputPathProblem(const char* path, const char* input) {
  struct stat out;
  if (stat(path, &out) != 0) return nullptr;  // nothing there (or unreachable: the create says why)
  if (!S_ISREG(out.st_mode)) return S_ISDIR(out.st_mode) ? "is a folder" : "exists and is not a regular file";
  struct stat in;
  if (input && stat(input, &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
    return "is the same file as the input";
  return nullptr;
}
