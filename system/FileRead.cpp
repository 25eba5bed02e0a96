// Reading a small file whole over POSIX calls.
#include "system/FileRead.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Opens the path, checks on the open descriptor that it is a regular file within the capacity,
// then reads to the end. The `room` callback chooses where each piece goes, so one loop serves any
// storage; the fixed buffer reaches its callback through `context`. The size seen at opening is
// only passed on to the callback: the bytes counted decide the outcome.
RegularFileRead ReadRegularFile(const char* path, uint64_t capacity, ReadRoom room, void* context, uint64_t& size,
                                const char*& reason) {
  size = 0;
  reason = nullptr;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return RegularFileRead::Failed;
  }
  RegularFileRead outcome = RegularFileRead::Failed;
  struct stat status;
  if (fstat(fd, &status) != 0) {
    reason = std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    outcome = RegularFileRead::Folder;
  } else if (!S_ISREG(status.st_mode)) {
    reason = "is not a regular file";
  } else if (static_cast<uint64_t>(status.st_size) > capacity) {
    outcome = RegularFileRead::TooLarge;
    size = static_cast<uint64_t>(status.st_size);
  } else {
    const uint64_t sizeWhenOpened = static_cast<uint64_t>(status.st_size);
    uint64_t got = 0;
    for (;;) {
      size_t fits = 0;
      // Called again with the same `got` after an interrupted read, so it must bear repeats. Room
      // for 0 bytes would make read return 0, which passes for the end of the file.
      uint8_t* into = room(context, sizeWhenOpened, got, fits);
      const ssize_t n = read(fd, into, fits);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        reason = std::strerror(errno);
        break;
      }
      got += static_cast<uint64_t>(n);
      // A full buffer is not yet the end: with capacity 100 and `got` 100 the loop reads once
      // more. 0 then gives Read with size 100; one more byte gives TooLarge with size 101.
      if (n == 0 || got > capacity) {
        outcome = got > capacity ? RegularFileRead::TooLarge : RegularFileRead::Read;
        size = got;
        break;
      }
    }
  }
  close(fd);
  return outcome;
}

namespace {

// A fixed buffer, and the byte behind it that tells a file grown past it.
struct FixedRoom {
  uint8_t* Bytes;
  uint32_t Capacity;
  uint8_t Extra;
};

uint8_t* RoomInFixed(void* context, uint64_t, uint64_t got, size_t& room) {
  FixedRoom& fixed = *static_cast<FixedRoom*>(context);
  if (got < fixed.Capacity) {
    room = fixed.Capacity - static_cast<size_t>(got);
    return fixed.Bytes + got;
  }
  room = 1;
  return &fixed.Extra;
}

}  // namespace

SmallFileRead ReadSmallFile(const char* path, uint8_t* bytes, uint32_t capacity, uint64_t& size, const char*& reason) {
  FixedRoom fixed{bytes, capacity, 0};
  switch (ReadRegularFile(path, capacity, RoomInFixed, &fixed, size, reason)) {
    case RegularFileRead::Read: return SmallFileRead::Read;
    case RegularFileRead::TooLarge: return SmallFileRead::TooLarge;
    // A folder comes back with `reason` still null, so the text is set here.
    case RegularFileRead::Folder: reason = "is a folder, not a track file"; return SmallFileRead::Failed;
    case RegularFileRead::Failed: break;
  }
  return SmallFileRead::Failed;
}
