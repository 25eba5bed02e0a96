// The track file writer, in two passes.  The first pass, display still
// open, reserves the header and the TrackInfoBlock with zero bytes and
// appends the area encoded from the display, then closes the display; the
// second pass, back on the text console once the closing questions are
// answered, has the layout's one builder of the format (WriteTrackFileImage)
// write the whole file round that area.
//
// The file is built in a static buffer (it is at most 65,625 bytes) and goes
// to disk in one write per pass: the first pass's bytes before the display
// closes, the whole file but its checksum after the questions, and the whole
// file again with the checksum, which is taken from the bytes read back from
// the file.
//
// It goes to a new file that has no name until it is complete (see NewFile):
// a run that ends early, however it ends, leaves any earlier track file as it
// was and nothing else.  A complete file takes the name, and an earlier file
// of that name becomes TrackName.92s~ (one generation, replacing an older
// one) in the same step, so a name typed by mistake never costs a track.
// Where the backup cannot be made (a folder at TrackName.92s~, say) the
// earlier file is replaced without one, as a plain replace would: the
// backup never costs the new track.  The user hears of it twice: right
// after the name answer, and in the closing line.
// The run ends with one line on standard error: the path, the size, and
// whether an earlier file was replaced.
#include "trackfile/Writer.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/Console.h"
#include "machine/Display.h"
#include "machine/Process.h"
#include "machine/RunError.h"
#include "system/File.h"
#include "system/ShownText.h"
#include "trackfile/Encode.h"

namespace {

// Call sites named in the run-time error report.
enum : uint16_t {
  SiteCheckName = 0x3001,
  SiteCreate = 0x3002,
  SiteWriteFirstPass = 0x3003,
  SiteWriteSecondPass = 0x3006,
  SiteReadChecksum = 0x300C,
  SiteWriteChecksum = 0x300D,
  SiteClose = 0x300F,
  SiteRename = 0x3010,
};

constexpr char Extension[] = ".92s";
constexpr char BackupMark[] = "~";
constexpr int FileNameMaxBytes = TrackNameMaxBytes + static_cast<int>(sizeof Extension);
constexpr int BackupNameMaxBytes = FileNameMaxBytes + static_cast<int>(sizeof BackupMark);

// Exit status when the track does not fit the layout's 16-bit data length.
constexpr int ExitTrackTooLarge = 2;

char FileName[FileNameMaxBytes];
char BackupName[BackupNameMaxBytes];
char Folder[PATH_MAX];
uint8_t NameBytes[NameFieldBytes];  // the name field, from the first pass on
uint32_t AreaBytes = 0;             // n, the encoded area's bytes
NewFile Track;
uint8_t Image[TrackFileSizeMax];
uint32_t WrittenSize = 0;  // the size of the file in Image once it is in place
const char* OpenedFrom = nullptr;

// Runs at any early end of the process, from a signal handler too.
void DiscardTrackFile() { NewFileDiscard(Track); }

[[noreturn]] void FileFailed(uint16_t site) {
  RunError(errno ? FileErrorCode(errno) : ErrorReadFailed, site);
}

// Both passes build the file in Image at a position of their own; bytes past
// its end (a track too large for the layout) are counted, not kept.
void WriteToImage(void* context, const uint8_t* bytes, int count) {
  auto* at = static_cast<uint32_t*>(context);
  for (int i = 0; i < count; ++i, ++*at)
    if (*at < TrackFileSizeMax) Image[*at] = bytes[i];
}

void WriteImage(uint32_t count, uint16_t site) {
  if (!NewFileWrite(Track, 0, Image, count)) FileFailed(site);
}

// "wrote /path/NAME.92s, 156 bytes", ", opened OLD.92s" for an opened
// track, and, when there was an earlier file,
// ", replaced the earlier file (kept as NAME.92s~)", or where it could not
// be kept, ", replaced the earlier file; it could not be kept as NAME.92s~:
// a folder is there", on standard error.
void ReportWritten(uint32_t size, const PlacedOver& over) {
  const bool folderKnown = getcwd(Folder, sizeof Folder) != nullptr;
  // The folder and the names are shown with their control characters escaped.
  static char shownFolder[ShownTextCapacity(PATH_MAX)];
  static char shownName[ShownTextCapacity(BackupNameMaxBytes)];
  std::fprintf(stderr, "wrote %s%s", folderKnown ? ShownText(Folder, shownFolder, sizeof shownFolder) : "",
               folderKnown && std::strcmp(Folder, "/") != 0 ? "/" : "");
  std::fprintf(stderr, "%s, %lu bytes", ShownText(FileName, shownName, sizeof shownName),
               static_cast<unsigned long>(size));
  if (OpenedFrom) {
    static char shownOpened[ShownTextCapacity(PATH_MAX)];
    std::fprintf(stderr, ", opened %s", ShownText(OpenedFrom, shownOpened, sizeof shownOpened));
  }
  ShownText(BackupName, shownName, sizeof shownName);
  if (over.Replaced && !over.NotKept) std::fprintf(stderr, ", replaced the earlier file (kept as %s)", shownName);
  if (over.Replaced && over.NotKept)
    std::fprintf(stderr, ", replaced the earlier file; it could not be kept as %s: %s", shownName, over.NotKept);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void CreateTrackFile() {
  SetExitCleanup(DiscardTrackFile);
  if (!NewFileCreate(Track, FileName)) FileFailed(SiteCreate);
}

// Ends the run, as creating over it would, when `path` names something that
// a new file cannot replace.
void CheckReplaceable(const char* path, uint16_t site) {
  if (const int error = FileReplaceError(path)) RunError(FileErrorCode(error), site);
}

// On the console, where the dialogue is (the page's pane included).
[[noreturn]] void TrackTooLarge(uint32_t dataLength) {
  char text[160];
  std::snprintf(text, sizeof text,
                "The track is too large for a TI-92 variable: its data would take %lu bytes, "
                "at most %lu fit.  No file was written.\n",
                static_cast<unsigned long>(dataLength), static_cast<unsigned long>(DataLengthMax));
  WritePrompt(text);
  EndProcess(ExitTrackTooLarge);
}

void NameTrackFiles(const char* trackName) {
  std::snprintf(FileName, sizeof FileName, "%s%s", trackName, Extension);
  std::snprintf(BackupName, sizeof BackupName, "%s%s", FileName, BackupMark);
}

}  // namespace

void WarnIfEarlierFileNotKept(const char* trackName) {
  NameTrackFiles(trackName);
  struct stat earlier;
  if (lstat(FileName, &earlier) != 0) return;
  if (const char* problem = BackupProblem(BackupName)) {
    static char shownFile[ShownTextCapacity(FileNameMaxBytes)];
    static char shownBackup[ShownTextCapacity(BackupNameMaxBytes)];
    std::fprintf(stderr, "%s: the earlier file will be replaced and cannot be kept as %s: %s\n",
                 ShownText(FileName, shownFile, sizeof shownFile), ShownText(BackupName, shownBackup, sizeof shownBackup),
                 problem);
    std::fflush(stderr);
  }
}

void BeginTrackFile(const char* trackName, int32_t width, int32_t height) {
  NameTrackFiles(trackName);
  NameField(trackName, static_cast<int>(std::strlen(trackName)), NameBytes);
  // The backup's name is not checked: where it cannot take the earlier
  // file, the earlier file is replaced without one.
  CheckReplaceable(FileName, SiteCheckName);
  CreateTrackFile();
  uint32_t at = 0;
  ByteSink sink = {WriteToImage, &at};
  for (uint32_t i = 0; i < OffsetArea; ++i) PutByte(sink, 0x00);
  const uint32_t n = EncodeArea(DisplayTrackArea(), width, height, sink);
  AreaBytes = n;
  // The largest comment is not known yet; an area too large even for an
  // empty one is not written, and ends the run before the questions.
  const bool areaFits = DataLengthFor(n, 0) <= DataLengthMax;
  if (areaFits) WriteImage(OffsetArea + n, SiteWriteFirstPass);
  CloseDisplay();
  if (!areaFits) TrackTooLarge(DataLengthFor(n, 0));
}

void FinishTrackFile(const TrackInfoFields& info, const char* comment, int length) {
  uint8_t bytes[CommentMaxChars];
  const int c = CommentBytes(comment, length, bytes);
  const uint32_t dataLength = DataLengthFor(AreaBytes, static_cast<uint32_t>(c));
  if (dataLength > DataLengthMax) TrackTooLarge(dataLength);

  // The whole file from its start, in the file's order, round the area the
  // first pass left in place (each of its bytes is read just before it is
  // written back to the same place).
  uint32_t at = 0;
  ByteSink sink = {WriteToImage, &at};
  WriteTrackFileImage(sink, NameBytes, info, Image + OffsetArea, AreaBytes, bytes, c);
  const uint32_t size = at;
  const uint32_t end = size - ChecksumBytes;
  WriteImage(end, SiteWriteSecondPass);

  // The checksum from the bytes as they are in the file.
  if (!NewFileRead(Track, OffsetDataLength, Image + OffsetDataLength, end - OffsetDataLength))
    FileFailed(SiteReadChecksum);
  at = end;
  PutLE16(sink, Checksum(Image + OffsetDataLength, end - OffsetDataLength));
  WriteImage(size, SiteWriteChecksum);

  // On the device before it takes the name, and the folder after.
  if (!NewFileSync(Track)) FileFailed(SiteClose);
  // From the placement on, the run has succeeded or failed by what the
  // placement did: an ending signal that comes meanwhile (the interrupt
  // key) waits, and is dropped when the process ends, so that neither "^C"
  // nor its status can claim a failure after the file is in place.
  HoldEndingSignals();
  PlacedOver over;
  if (!NewFilePlace(Track, FileName, BackupName, over)) FileFailed(SiteRename);
  SetExitCleanup(nullptr);
  WrittenSize = size;
  ReportWritten(size, over);
}

void SetTrackFileOpenedFrom(const char* path) { OpenedFrom = path; }

const uint8_t* WrittenTrackFile(uint32_t& size) {
  size = WrittenSize;
  return WrittenSize ? Image : nullptr;
}

const char* WrittenTrackFileName() { return FileName; }
