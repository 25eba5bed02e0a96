// WriteTrackFile: the last phase.  The first pass, display still open,
// reserves the header and the TrackInfoBlock with zero bytes and appends the
// encoded area; the second pass, back on the text console, writes the fixed
// part in order, asking for the laps and the start angle where their fields
// are written, appends the comment and the string's end, then patches the
// data length, the checksum and the file size.
//
// All of it goes to a temporary file beside the track file, renamed to
// TrackName + ".92s" only when complete: a run that ends early (a run-time
// error, the interrupt key, the window closed) removes it and leaves any
// earlier track file as it was.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "editor/Editor.h"
#include "platform/Console.h"
#include "platform/Display.h"
#include "platform/File.h"
#include "platform/Process.h"
#include "trackfile/Encode.h"
#include "trackfile/Layout.h"

namespace {

// Call sites named in the run-time error report.
enum : uint16_t {
  SiteCheckName = 0x3001,
  SiteCreate = 0x3002,
  SiteWriteFirstPass = 0x3003,
  SiteCloseFirstPass = 0x3004,
  SiteReopen = 0x3005,
  SiteWriteHeader = 0x3006,
  SiteSeekEnd = 0x3007,
  SiteWriteString = 0x3008,
  SiteSize = 0x3009,
  SiteSeekDataLength = 0x300A,
  SitePatchDataLength = 0x300B,
  SiteReadChecksum = 0x300C,
  SiteWriteChecksum = 0x300D,
  SitePatchSize = 0x300E,
  SiteClose = 0x300F,
  SiteRename = 0x3010,
  SiteSeekSize = 0x3011,
};

constexpr char Extension[] = ".92s";
constexpr int FileNameMaxBytes = TrackNameMaxBytes + static_cast<int>(sizeof Extension);
// Room for ".<pid>-<try>.tmp" behind the file name.
constexpr int TempNameMaxBytes = FileNameMaxBytes + 32;
constexpr int CreateTries = 100;

// Exit status when the track does not fit the layout's 16-bit data length.
constexpr int ExitTrackTooLarge = 2;

char FileName[FileNameMaxBytes];
char TempName[TempNameMaxBytes];
volatile sig_atomic_t TempExists = 0;
volatile sig_atomic_t TempFile = -1;

// Runs at any early end of the process, from a signal handler too.
void RemoveTemporaryFile() {
  if (!TempExists) return;
  if (TempFile >= 0) close(TempFile);
  FileRemove(TempName);
}

// The sink of both passes: each byte is one write at the file's position.
struct FileSink {
  int File;
  uint16_t Site;
  uint32_t Count;
};

void WriteToFile(void* context, const uint8_t* bytes, int count) {
  auto* out = static_cast<FileSink*>(context);
  for (int i = 0; i < count; ++i) FileWriteByte(out->File, bytes[i], out->Site);
  out->Count += static_cast<uint32_t>(count);
}

void CreateTemporaryFile() {
  const long pid = static_cast<long>(getpid());
  for (int attempt = 0; attempt < CreateTries; ++attempt) {
    std::snprintf(TempName, sizeof TempName, "%s.%ld-%d.tmp", FileName, pid, attempt);
    SetExitCleanup(nullptr);
    TempExists = 0;
    TempFile = -1;
    SetExitCleanup(RemoveTemporaryFile);
    // No signal between creating the file and noting it for the clean-up.
    HoldEndingSignals();
    int file = FileCreateNew(TempName, SiteCreate);
    if (file >= 0) {
      TempFile = file;
      TempExists = 1;
    }
    ReleaseEndingSignals();
    if (file >= 0) return;
  }
  // Every name tried is taken: reported as the failed create it is.
  RunError(FileErrorCode(EEXIST), SiteCreate);
}

[[noreturn]] void TrackTooLarge(uint32_t dataLength) {
  std::printf(
      "The track is too large for a TI-92 variable: its data would take %lu bytes, "
      "at most %lu fit.  No file was written.\n",
      static_cast<unsigned long>(dataLength), static_cast<unsigned long>(DataLengthMax));
  EndProcess(ExitTrackTooLarge);
}

// Asks `prompt` until the reply is a number; any number is taken.
int32_t AskNumber(const char* prompt) {
  int32_t value = 0;
  do {
    WritePrompt(prompt);
  } while (!TryReadNumber(value));
  return value;
}

uint16_t Low16(int32_t value) { return static_cast<uint16_t>(static_cast<uint32_t>(value)); }

}  // namespace

void WriteTrackFile() {
  // First pass, the display open.
  std::snprintf(FileName, sizeof FileName, "%s%s", TrackState.TrackName, Extension);
  FileCheckReplaceable(FileName, SiteCheckName);
  CreateTemporaryFile();
  FileSink out = {TempFile, SiteWriteFirstPass, 0};
  ByteSink sink = {WriteToFile, &out};
  for (uint32_t i = 0; i < OffsetArea; ++i) PutByte(sink, 0x00);
  const uint32_t n = EncodeArea(WidthPixels(), TrackState.HeightPixels, sink);
  CloseDisplay();

  // The largest comment is not known yet; an area too large even for an
  // empty one ends the run before the questions.
  if (DataLengthFor(n, 0) > DataLengthMax) TrackTooLarge(DataLengthFor(n, 0));

  // Second pass, on the text console.
  TempFile = -1;
  FileClose(out.File, SiteCloseFirstPass);
  out.File = FileOpenUpdate(TempName, SiteReopen);
  TempFile = out.File;
  out.Site = SiteWriteHeader;

  uint8_t name[NameFieldBytes];
  NameField(TrackState.TrackName, static_cast<int>(std::strlen(TrackState.TrackName)), name);
  WriteHeader(sink, name, 0);

  TrackInfoFields info;
  info.WidthBytes = Low16(TrackState.WidthBytes);
  info.HeightPixels = Low16(TrackState.HeightPixels);
  WriteInfoUpToLaps(sink, 0, info);
  WriteLaps(sink, Low16(AskNumber("Number of lap in a race : ")));
  WriteStart(sink, Low16(TrackState.StartPosition.x * 64), Low16(TrackState.StartPosition.y * 64));
  WriteAngle(sink, Low16(AskNumber("start angle (deg) = ")));
  uint16_t markers[16];
  for (int i = 0; i < 4; ++i) {
    const MarkerSegment& segment = TrackState.Markers[i];
    markers[4 * i + 0] = Low16(segment.x1);
    markers[4 * i + 1] = Low16(segment.y1);
    markers[4 * i + 2] = Low16(segment.x2);
    markers[4 * i + 3] = Low16(segment.y2);
  }
  WriteMarkers(sink, markers);

  FileSeekEnd(out.File, SiteSeekEnd);
  out.Site = SiteWriteString;
  WritePrompt("Comment (appear in var-link's screen) : ");
  Line line;
  ReadLine(line);
  uint8_t comment[CommentMaxChars];
  const int c = CommentBytes(line.Text, line.Length, comment);
  WriteStringPart(sink, comment, c);

  const uint32_t dataLength = FileSize(out.File, SiteSize) - OffsetTrackInfo;
  if (dataLength > DataLengthMax) TrackTooLarge(dataLength);
  FileSeek(out.File, OffsetDataLength, SiteSeekDataLength);
  out.Site = SitePatchDataLength;
  PutBE16(sink, static_cast<uint16_t>(dataLength));

  // The checksum from the bytes as they are in the file.
  FileSeek(out.File, OffsetDataLength, SiteSeekDataLength);
  const uint32_t end = FileSize(out.File, SiteSize);
  uint16_t sum = 0;
  for (uint32_t at = OffsetDataLength; at < end; ++at)
    sum = ChecksumAdd(sum, FileReadByte(out.File, SiteReadChecksum));
  out.Site = SiteWriteChecksum;
  PutLE16(sink, sum);

  const uint32_t size = FileSize(out.File, SiteSize);
  FileSeek(out.File, OffsetFileSize, SiteSeekSize);
  out.Site = SitePatchSize;
  PutLE32(sink, size);

  TempFile = -1;
  FileClose(out.File, SiteClose);
  FileRename(TempName, FileName, SiteRename);
  TempExists = 0;
  SetExitCleanup(nullptr);
}
