// The file layer: new files that appear under their name only when complete,
// checks of the paths they go to, and the one table that turns an
// operating-system failure into a run-time error code.
#pragma once
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>

// Run-time error code (system/ErrorCodes.h) for an operating-system error number:
//   ENOSPC, EFBIG, EDQUOT  -> ErrorDiskFull
//   EROFS                  -> ErrorWriteProtected
//   EACCES, EPERM, EISDIR  -> ErrorAccessDenied
//   ENOENT, ENOTDIR,
//   ENAMETOOLONG, ELOOP    -> ErrorPathNotFound
//   EMFILE, ENFILE         -> ErrorTooManyOpenFiles
//   EBADF                  -> ErrorInvalidHandle
//   ENXIO, ENODEV          -> ErrorDriveNotReady
//   EIO and every other    -> ErrorDeviceFault (general failure)
int FileErrorCode(int osError);

// The operating-system error that creating over `path` would fail with,
// when it names something that a new file cannot replace: a folder, or a
// file the user may not write.  0 when a new file may take its place
// (nothing there included).
int FileReplaceError(const char* path);

// --- New files, put in place whole ------------------------------------------
//
// A new file is written where nobody sees it and gets its name only when it
// is complete.  Where the file system allows it the file has no name at all
// until then (Linux O_TMPFILE in the target's folder), so no end of the
// process, a SIGKILL included, can leave anything behind.  Elsewhere it is a
// temporary file beside its final place, PATH.<pid>-<n>.tmp, which
// NewFileDiscard removes (from a signal handler too).
//
// These calls return false with errno set on failure; the caller reports.

constexpr int NewFilePathMax = PATH_MAX;

struct NewFile {
  volatile sig_atomic_t Fd = -1;
  volatile sig_atomic_t Named = 0;  // TempPath names the file on disk
  char TempPath[NewFilePathMax + 32] = {};
  char Folder[NewFilePathMax] = {};
};

// Creates the new file that will become `path`, open for reading and writing.
bool NewFileCreate(NewFile& file, const char* path);
// `count` bytes at `offset`, in one call where the system allows (a write
// that moves nothing fails with ENOSPC).
bool NewFileWrite(const NewFile& file, uint32_t offset, const uint8_t* bytes, size_t count);
// `count` bytes from `offset`; the end of the file first fails with errno 0.
bool NewFileRead(const NewFile& file, uint32_t offset, uint8_t* bytes, size_t count);
// Puts the content on the device, so that the name given next never shows a
// partial file after a crash.
bool NewFileSync(const NewFile& file);
// Why an earlier file cannot be kept as `backup`, or null when it can
// (nothing there, a regular file the user may replace, a symbolic link,
// which is replaced itself): "a folder is there", "a device is there",
// "a FIFO is there", "a socket is there", "no permission to replace it".
// Never opens `backup`, so a FIFO there never blocks.
const char* BackupProblem(const char* backup);

// What placing a file did to an earlier file at its path.
struct PlacedOver {
  bool Replaced = false;          // an earlier file was there and is replaced
  const char* NotKept = nullptr;  // with a backup asked for: why the earlier file could not be kept
};

// Gives the complete file the name `path`, replacing what is there, closes
// it, and puts the folder's new entry on the device.  Ending signals wait
// while this runs.
//
// With `backup`, an earlier file at `path` is first renamed to `backup`
// (replacing an older one).  Where that cannot be (BackupProblem, or the
// rename refused), the earlier file is replaced without a backup and
// `over.NotKept` says why: the backup never stops the new file.  The whole
// step holds an exclusive lock on PATH.lock beside it (made for the step and
// removed after), so two processes placing the same name one moment apart
// act one after the other: the second one's backup is the first one's file.
// A lock that cannot be had within seconds, or at all, is gone without.
//
// Without `backup`, `path` is replaced in one rename.  On failure the
// earlier file is back at `path` where it can be.
bool NewFilePlace(NewFile& file, const char* path, const char* backup, PlacedOver& over);
bool NewFilePlace(NewFile& file, const char* path, const char* backup, bool& replaced);
// Drops the new file: closes it and removes its temporary name.  Safe in a
// signal handler.
void NewFileDiscard(NewFile& file);

// The whole of `bytes` as the new content of `path`, put in place only when
// complete.  False with `reason` (an operating-system message) when it
// cannot be; `path` is then as it was and nothing else is left.
bool FileReplaceWhole(const char* path, const uint8_t* bytes, size_t count, const char*& reason);

// Why a new file may not be put at `path`, or null when it may: something
// there that is not a regular file (a device, a FIFO, a folder), or the same
// file (device and inode) as `input` when one is given.  Never opens `path`.
const char* OutputPathProblem(const char* path, const char* input);
