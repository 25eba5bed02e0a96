// velmora-trackinfo's reading of a track file.
#include "tools/trackinfo/Read.h"

#include "system/FileRead.h"
#include "trackfile/Decode.h"

// Reads into a buffer of the largest size allowed, then turns the reader's result into an outcome;
// Bytes is cut to the file's length only on success.
FileRead ReadWholeFile(const std::string& path) {
  FileRead read;
  read.Bytes.resize(TrackFileSizeMax);
  const char* reason = nullptr;
  switch (ReadSmallFile(path.c_str(), read.Bytes.data(), TrackFileSizeMax, read.Size, reason)) {
    case SmallFileRead::Read:
      read.Outcome = ReadOutcome::Read;
      read.Bytes.resize(static_cast<size_t>(read.Size));
      break;
    case SmallFileRead::TooLarge:
      read.Outcome = ReadOutcome::TooLarge;
      break;
    case SmallFileRead::Failed:
      // Outcome is already Failed by default.
      read.Reason = reason;
      break;
  }
  return read;
}
