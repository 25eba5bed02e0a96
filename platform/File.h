// The file layer: a file of single bytes in the working directory, and the
// one table that turns an operating-system failure into a run-time error code.
// Every operation but FileRemove tests its outcome at once and ends the run
// with the run-time error report on failure; `site` names the call site in
// that report.
#pragma once
#include <cstdint>

// Run-time error code for an operating-system error number:
//   ENOSPC, EFBIG, EDQUOT  -> 101 (disk full)
//   EROFS                  -> 150 (write-protected)
//   EACCES, EPERM, EISDIR  -> 5   (access denied)
//   ENOENT, ENOTDIR,
//   ENAMETOOLONG, ELOOP    -> 3   (path not found)
//   EMFILE, ENFILE         -> 4   (too many open files)
//   EBADF                  -> 6   (invalid handle)
//   ENXIO, ENODEV          -> 152 (drive not ready)
//   EIO and every other    -> 162 (general failure)
int FileErrorCode(int osError);

// Creates `path` for writing, failing if anything of that name exists.
// Returns the handle, or -1 when the name is taken (the caller picks another);
// any other failure is reported.
int FileCreateNew(const char* path, uint16_t site);
// Opens an existing file for reading and writing without truncating it;
// the position is 0.
int FileOpenUpdate(const char* path, uint16_t site);
// Fails, as creating over it would, when `path` names something that a new
// file cannot replace: a folder, or a file the user may not write.  Nothing
// there is fine.
void FileCheckReplaceable(const char* path, uint16_t site);

void FileSeek(int file, uint32_t offset, uint16_t site);
void FileSeekEnd(int file, uint16_t site);
uint32_t FileSize(int file, uint16_t site);
// One byte at the current position.  A write that moves nothing is error 101,
// a read that finds the end of the file error 100.
void FileWriteByte(int file, uint8_t byte, uint16_t site);
uint8_t FileReadByte(int file, uint16_t site);
// Puts the content on the device (so that a later rename cannot expose a
// partial file after a crash), then closes.
void FileClose(int file, uint16_t site);
// Replaces `to` with `from` in one step.
void FileRename(const char* from, const char* to, uint16_t site);
// Safe in a signal handler; reports nothing.
void FileRemove(const char* path);
