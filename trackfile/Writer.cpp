// WriteTrackFile: the last phase.  The first pass, display still open,
// reserves the header and the TrackInfoBlock with zero bytes and appends the
// encoded area; the second pass, back on the text console, writes the fixed
// part in order, asking for the laps and the start angle where their fields
// are written, appends the comment and the string's end, then patches the
// data length, the checksum and the file size.
//
// All of it goes to a new file that has no name until it is complete (see
// NewFile): a run that ends early, however it ends, leaves any earlier track
// file as it was and nothing else.
#include <cerrno>
#include <cstdio>
#include <cstring>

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
  SiteWriteHeader = 0x3006,
  SiteWriteString = 0x3008,
  SitePatchDataLength = 0x300B,
  SiteReadChecksum = 0x300C,
  SiteWriteChecksum = 0x300D,
  SitePatchSize = 0x300E,
  SiteClose = 0x300F,
  SiteRename = 0x3010,
};

constexpr char Extension[] = ".92s";
constexpr int FileNameMaxBytes = TrackNameMaxBytes + static_cast<int>(sizeof Extension);

// Exit status when the track does not fit the layout's 16-bit data length.
constexpr int ExitTrackTooLarge = 2;

char FileName[FileNameMaxBytes];
NewFile Track;

// Runs at any early end of the process, from a signal handler too.
void DiscardTrackFile() { NewFileDiscard(Track); }

[[noreturn]] void FileFailed(uint16_t site) {
  RunError(errno ? FileErrorCode(errno) : ErrorReadFailed, site);
}

// The sink of both passes: each byte is one write at the file's position.
struct FileSink {
  uint32_t At;
  uint16_t Site;
};

void WriteToFile(void* context, const uint8_t* bytes, int count) {
  auto* out = static_cast<FileSink*>(context);
  for (int i = 0; i < count; ++i, ++out->At)
    if (!NewFileWrite(Track, out->At, bytes + i, 1)) FileFailed(out->Site);
}

void CreateTrackFile() {
  SetExitCleanup(DiscardTrackFile);
  if (!NewFileCreate(Track, FileName)) FileFailed(SiteCreate);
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
  CreateTrackFile();
  FileSink out = {0, SiteWriteFirstPass};
  ByteSink sink = {WriteToFile, &out};
  for (uint32_t i = 0; i < OffsetArea; ++i) PutByte(sink, 0x00);
  const uint32_t n = EncodeArea(WidthPixels(), TrackState.HeightPixels, sink);
  CloseDisplay();

  // The largest comment is not known yet; an area too large even for an
  // empty one ends the run before the questions.
  if (DataLengthFor(n, 0) > DataLengthMax) TrackTooLarge(DataLengthFor(n, 0));

  // Second pass, on the text console, from the start of the same file.
  out.At = 0;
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

  out.At = OffsetArea + n;  // the end of the file
  out.Site = SiteWriteString;
  WritePrompt("Comment (appear in var-link's screen) : ");
  Line line;
  ReadLine(line);
  uint8_t comment[CommentMaxChars];
  const int c = CommentBytes(line.Text, line.Length, comment);
  WriteStringPart(sink, comment, c);

  const uint32_t end = out.At;
  const uint32_t dataLength = end - OffsetTrackInfo;
  if (dataLength > DataLengthMax) TrackTooLarge(dataLength);
  out.At = OffsetDataLength;
  out.Site = SitePatchDataLength;
  PutBE16(sink, static_cast<uint16_t>(dataLength));

  // The checksum from the bytes as they are in the file.
  uint16_t sum = 0;
  for (uint32_t at = OffsetDataLength; at < end; ++at) {
    uint8_t byte = 0;
    if (!NewFileRead(Track, at, &byte, 1)) FileFailed(SiteReadChecksum);
    sum = ChecksumAdd(sum, byte);
  }
  out.At = end;
  out.Site = SiteWriteChecksum;
  PutLE16(sink, sum);

  const uint32_t size = out.At;
  out.At = OffsetFileSize;
  out.Site = SitePatchSize;
  PutLE32(sink, size);

  if (!NewFileSync(Track)) FileFailed(SiteClose);
  bool replaced = false;
  if (!NewFilePlace(Track, FileName, nullptr, replaced)) FileFailed(SiteRename);
  SetExitCleanup(nullptr);
}
