// Writing a track file, NAME.92s in the working folder, in two passes: the
// encoded area while the display is open, the rest once the closing
// questions are answered.  Callable with any name, size and fields, so the
// writer knows nothing of the editor's state.  Every failure ends the run
// with the run-time error report, and nothing of the new file is left.
#pragma once
#include <cstdint>

#include "trackfile/Area.h"
#include "trackfile/Layout.h"

// Right after the name answer: where an earlier NAME.92s is there and
// NAME.92s~ cannot take it (BackupProblem), one line on standard error says
// that the earlier file will be replaced without a backup, and why, while
// the user can still act.  Nothing else.
void WarnIfEarlierFileNotKept(const char* trackName);
// The first pass: checks that NAME.92s can take a new file, creates the new
// file without a name, reserves the header and the TrackInfoBlock with zero
// bytes and appends the area of `width` x `height` pixels at the top left of
// the display, encoded; then closes the display.  A track whose area leaves
// no room for the rest is not written: the run ends with the too-large
// message and exit status 2.
void BeginTrackFile(const char* trackName, int32_t width, int32_t height);
// The second pass: the header and the TrackInfoBlock with `info` (as
// stored), the comment (a line of UTF-8, `length` bytes) and the string's
// end behind the area, the data length, the checksum and the file size;
// then the file takes its name (an earlier file becoming the backup where
// it can) and one line on standard error says so.  Ending signals are held
// from the placement to the end of the process: once the file is in place
// the run has succeeded.
void FinishTrackFile(const TrackInfoFields& info, const char* comment, int length);

// The file the track was opened from, named in the closing line ("wrote
// …, 156 bytes, opened OLD.92s"); null for none.
void SetTrackFileOpenedFrom(const char* path);

// The track file as the last FinishTrackFile wrote it (the bytes that went
// to disk, checksum and size included) and its name; null before that.
const uint8_t* WrittenTrackFile(uint32_t& size);
const char* WrittenTrackFileName();
