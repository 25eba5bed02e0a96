// Reading a small regular file whole, without waiting on what is no regular
// file.
#pragma once
#include <cstddef>
#include <cstdint>

enum class SmallFileRead : uint8_t { Read, TooLarge, Failed };

// Reads the whole of `path` into `bytes`, which holds `capacity` bytes.  Only
// a regular file is read (a FIFO or a device could block or never end; the
// open does not wait for a FIFO's writer).  A file larger than `capacity` is
// refused by its size (`size` then says how large), and the read stops one
// byte behind it should the file grow meanwhile.  Failed with `reason` set
// (static text) when the file cannot be read.
SmallFileRead ReadSmallFile(const char* path, uint8_t* bytes, uint32_t capacity, uint64_t& size, const char*& reason);

// The rules of ReadSmallFile for storage the caller sizes as the file is
// read: `room` gives where the bytes from `got` on go and how many fit there
// (at least one), knowing the size the file had when it was opened (at most
// `capacity`).  A folder is its own outcome (callers name it in their own
// words); the other outcomes are as for ReadSmallFile.
enum class RegularFileRead : uint8_t { Read, TooLarge, Folder, Failed };
using ReadRoom = uint8_t* (*)(void* context, uint64_t sizeWhenOpened, uint64_t got, size_t& room);
RegularFileRead ReadRegularFile(const char* path, uint64_t capacity, ReadRoom room, void* context, uint64_t& size,
                                const char*& reason);
