// velmora-trackinfo's reading: a whole track file through the reader the
// editor's --open uses.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class ReadOutcome { Read, TooLarge, Failed };

struct FileRead {
  ReadOutcome Outcome = ReadOutcome::Failed;
  std::vector<uint8_t> Bytes;
  uint64_t Size = 0;   // TooLarge: the size found
  std::string Reason;  // Failed: why
};

// Only a regular file is read (a FIFO or a device could block or never
// end), and a file larger than any track file is refused by its size.
FileRead ReadWholeFile(const std::string& path);
