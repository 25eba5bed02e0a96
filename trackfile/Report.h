// The inspector: a track file read and decoded into an inspection (its
// fields and area, or the first fault with its offset, or why it cannot be
// read), the checks' warnings added, and the inspection written in the
// inspector's words, as text or as one JSON object a line.  velmora-trackinfo,
// the page, the editor's --open and the sender all read a file through it,
// so a file is judged alike everywhere and each message has one wording.
#pragma once
#include <cstdint>
#include <cstdio>

#include "system/ByteSink.h"
#include "trackfile/Checks.h"
#include "trackfile/Decode.h"
#include "trackfile/Layout.h"

enum class TrackOutcome : uint8_t { Sound, Faulty, Unreadable };

// The message room: the longest fault ("the file is N bytes, larger than
// any track file (at most 65625)") and any reason a file cannot be read.
constexpr int InspectionMessageMax = 160;

struct TrackInspection {
  TrackOutcome Outcome = TrackOutcome::Unreadable;
  uint64_t Bytes = 0;  // the file's size
  // Faulty: where the first fault was found and the fixed field holding
  // that byte (null where the file ends or behind the fixed part).
  uint32_t FaultOffset = 0;
  const char* FaultField = nullptr;
  // Faulty: why; unreadable: why not ("cannot read: ...").
  char Message[InspectionMessageMax] = {};
  // Sound: the fields (the comment points into the bytes inspected), the
  // area's pixels and those of road; with CheckInspectedTrack, the warnings.
  TrackFileFields Fields;
  uint32_t Pixels = 0;
  uint32_t RoadPixels = 0;
  TrackWarning Warnings[TrackWarningsMax];
  int WarningCount = 0;
};

// Reads and decodes the `size` bytes at `bytes` (trackfile/Decode.h), the
// area into `colours` (room for the display's pixels).  A size above
// TrackFileSizeMax is a fault by the size alone: the bytes are not read.
void InspectTrackBytes(const uint8_t* bytes, uint64_t size, uint8_t* colours, TrackInspection& inspection);
// The same for the file at `path`, read whole into `image` (room for
// TrackFileSizeMax bytes) through system/FileRead's ReadSmallFile: a file larger
// than any track is refused by its size, one that cannot be read is
// Unreadable.
void InspectTrackFile(const char* path, uint8_t* image, uint8_t* colours, TrackInspection& inspection);
// A sound track's checks (trackfile/Checks.h) over its decoded `colours`:
// the road's pixels and the warnings.
void CheckInspectedTrack(const uint8_t* colours, TrackInspection& inspection);

// The inspection of `file` as text: a sound track's summary, a faulty
// file's one line ("FILE: faulty at offset N (0xN), FIELD: why"), both for
// standard output; an unreadable file's line for standard error, begun by
// `program`.  File names and the track's texts as system/ShownText shows
// them.
void WriteReportText(ByteSink& sink, const char* program, const char* file, const TrackInspection& inspection);
// The same as one JSON object and a line break; texts as JSON strings
// (quote, backslash and control characters escaped, a byte that is no
// UTF-8 as U+FFFD).
void WriteReportJson(ByteSink& sink, const char* file, const TrackInspection& inspection);

// The same onto a stdio stream (standard output or error), the report
// gathered and handed over in one write, so that a line on an unbuffered
// standard error reaches it whole.
void WriteReportTextTo(std::FILE* stream, const char* program, const char* file, const TrackInspection& inspection);
void WriteReportJsonTo(std::FILE* stream, const char* file, const TrackInspection& inspection);
