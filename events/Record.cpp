// The recorder.  The scripted host replays one event at a time: an event is
// applied at a reading request, reported by the first request that reads
// what it changed, and the next one is applied two requests later.  So the
// events are written in the order in which the program saw them:
//
// - a move when a pointer request (mouse function 3) answers with a position
//   other than the last one written: the position the program read, not
//   every position the host reported (a press request does not read it);
// - the button changes of a request as the driver folds them in, behind that
//   request's move;
// - the keys handed over during a request, behind its button changes (a key
//   that arrived with a click is seen after the click).
//
// One exception keeps a click where it was read: when a pointer request that
// folded a button change is followed at once by a pointer request that reads
// a new position (a click awaited, then its position read), the replay would
// show the new position one request too late.  So the changes of a pointer
// request are held back until the next request, and written behind that
// request's move.
#include "events/Record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "events/Script.h"
#include "machine/InputWatch.h"
#include "machine/MouseDriver.h"
#include "machine/Process.h"
#include "machine/WindowTitle.h"
#include "system/File.h"
#include "system/ShownText.h"

namespace {

constexpr int LineBytes = 24;
constexpr int LinesMax = 320;

struct Lines {
  char Text[LinesMax][LineBytes];
  int Count = 0;
};

bool Active = false;
bool Failed = false;
// Each record file is a new file (system/File.h): unseen while the run goes,
// put in place when it ends, so that a record never writes through a link
// and never empties a file before the run is over.
NewFile EventsFile;
NewFile AnswersFile;
uint32_t EventsAt = 0;   // bytes written so far
uint32_t AnswersAt = 0;
const char* Program = ProgramName;
char EventsPath[NewFilePathMax];
char AnswersPath[NewFilePathMax];

bool PositionKnown = false;
int16_t LastX = 0, LastY = 0;
uint8_t LastButtons = 0;
Lines Held;      // the changes of the last pointer request, not yet written
Lines Buttons;   // this request's button changes
Lines Keys;      // this request's keys
char Out[LinesMax * 3 * LineBytes];
int OutLength = 0;

// Dropped at a signal's end: nothing of the record is left.
void DiscardRecord() {
  NewFileDiscard(EventsFile);
  NewFileDiscard(AnswersFile);
}

void FailWith(const char* path, const char* reason) {
  if (Failed) return;
  Failed = true;
  SetSignalCleanup(nullptr);
  DiscardRecord();
  static char shown[ShownTextCapacity(sizeof EventsPath)];
  std::fprintf(stderr, "%s: cannot record to %s: %s; the run goes on without a record\n", Program,
               ShownText(path, shown, sizeof shown), reason);
  std::fflush(stderr);
}

void Fail(const char* path, int error) { FailWith(path, std::strerror(error)); }

bool WriteAll(NewFile& file, uint32_t& at, const char* path, const char* bytes, int length) {
  if (Failed || file.Fd < 0) return false;
  if (!NewFileWrite(file, at, reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(length))) {
    Fail(path, errno);
    return false;
  }
  at += static_cast<uint32_t>(length);
  return true;
}

void Emit(const char* line) {
  const int length = static_cast<int>(std::strlen(line));
  if (OutLength + length + 1 > static_cast<int>(sizeof Out)) {
    WriteAll(EventsFile, EventsAt, EventsPath, Out, OutLength);
    OutLength = 0;
  }
  std::memcpy(Out + OutLength, line, static_cast<size_t>(length));
  OutLength += length;
  Out[OutLength++] = '\n';
}

void Add(Lines& lines, const char* text) {
  if (lines.Count == LinesMax) {  // more than a request can bring: written at once
    Emit(text);
    return;
  }
  std::snprintf(lines.Text[lines.Count++], LineBytes, "%s", text);
}

void EmitAll(Lines& lines) {
  for (int i = 0; i < lines.Count; ++i) Emit(lines.Text[i]);
  lines.Count = 0;
}

void MoveTo(Lines& into, const Lines& from) {
  for (int i = 0; i < from.Count; ++i) Add(into, from.Text[i]);
}

void WriteOut() {
  if (OutLength > 0) WriteAll(EventsFile, EventsAt, EventsPath, Out, OutLength);
  OutLength = 0;
}

// What is at a record's place: nothing or a file (or a link, replaced
// itself) may be replaced; a folder, a FIFO or a device is left alone and
// the run goes on without a record.  Never opens `path`, so a FIFO there
// never holds up the run.
enum class RecordPlace : uint8_t { Free, Earlier, Refused };

RecordPlace LookAt(const char* path, struct stat& found) {
  if (lstat(path, &found) != 0) return RecordPlace::Free;
  if (S_ISREG(found.st_mode) || S_ISLNK(found.st_mode)) return RecordPlace::Earlier;
  FailWith(path, S_ISDIR(found.st_mode) ? std::strerror(EISDIR) : "not a regular file");
  return RecordPlace::Refused;
}

// True when the entry `found` at a record's place is the file `other` names
// (or, `other` null, standard input): replacing it would take away what the
// run replays.
bool IsReplayed(const struct stat& found, const char* other) {
  struct stat replayed;
  const bool known = other ? stat(other, &replayed) == 0 : fstat(STDIN_FILENO, &replayed) == 0;
  return known && replayed.st_dev == found.st_dev && replayed.st_ino == found.st_ino;
}

bool PlaceRecordFile(NewFile& file, const char* path) {
  struct stat found;
  if (LookAt(path, found) == RecordPlace::Refused) return false;
  bool replaced = false;
  if (NewFileSync(file) && NewFilePlace(file, path, nullptr, replaced)) return true;
  Fail(path, errno);
  return false;
}

constexpr InputWatcher Recorder = {RecordButtons, RecordRequestEnd, RecordKey, RecordAnswerBytes, RecordFlush};

}  // namespace

bool RecordStart(const char* program, const char* base, const char* replayed) {
  SetInputWatcher(&Recorder);
  Program = program;
  Active = true;
  Failed = false;
  PositionKnown = false;
  LastButtons = 0;
  Held.Count = Buttons.Count = Keys.Count = 0;
  OutLength = 0;
  EventsAt = AnswersAt = 0;
  const int n1 = std::snprintf(EventsPath, sizeof EventsPath, "%s.events", base);
  const int n2 = std::snprintf(AnswersPath, sizeof AnswersPath, "%s.answers", base);
  if (n1 < 0 || n2 < 0 || n1 >= static_cast<int>(sizeof EventsPath) || n2 >= static_cast<int>(sizeof AnswersPath)) {
    Fail(base, ENAMETOOLONG);
    return true;
  }
  // Before the run: a record must not replace the events file or the
  // answers being replayed (standard input), and says so when it replaces
  // an earlier record.
  const char* earlier[2] = {};
  int earlierCount = 0;
  for (const char* path : {EventsPath, AnswersPath}) {
    struct stat found;
    const RecordPlace place = LookAt(path, found);
    if (place == RecordPlace::Refused) return true;
    if (place != RecordPlace::Earlier) continue;
    if (IsReplayed(found, replayed) || IsReplayed(found, nullptr)) {
      static char shownBase[ShownTextCapacity(sizeof EventsPath)];
      static char shownPath[ShownTextCapacity(sizeof EventsPath)];
      std::fprintf(stderr, "%s: --record %s: %s is %s being replayed; nothing was run\n", Program,
                   ShownText(base, shownBase, sizeof shownBase), ShownText(path, shownPath, sizeof shownPath),
                   IsReplayed(found, nullptr) ? "the answers (standard input)" : "the events file");
      std::fflush(stderr);
      Active = false;
      SetInputWatcher(nullptr);
      return false;
    }
    earlier[earlierCount++] = path;
  }
  SetSignalCleanup(DiscardRecord);
  if (!NewFileCreate(EventsFile, EventsPath)) {
    Fail(EventsPath, errno);
    return true;
  }
  if (!NewFileCreate(AnswersFile, AnswersPath)) {
    Fail(AnswersPath, errno);
    return true;
  }
  if (earlierCount > 0) {
    static char shownFirst[ShownTextCapacity(sizeof EventsPath)];
    static char shownSecond[ShownTextCapacity(sizeof AnswersPath)];
    std::fprintf(stderr, "%s: the record replaces the earlier %s%s%s when the run ends\n", Program,
                 ShownText(earlier[0], shownFirst, sizeof shownFirst), earlierCount > 1 ? " and " : "",
                 earlierCount > 1 ? ShownText(earlier[1], shownSecond, sizeof shownSecond) : "");
    std::fflush(stderr);
  }
  return true;
}

bool Recording() { return Active && !Failed; }

void RecordButtons(uint8_t buttons) {
  if (!Recording()) return;
  for (const ScriptButtonWord& b : ScriptButtonWords) {
    if ((buttons & b.Button) == (LastButtons & b.Button)) continue;
    char line[LineBytes];
    std::snprintf(line, sizeof line, "%s %s", (buttons & b.Button) ? "down" : "up", b.Word);
    Add(Buttons, line);
  }
  LastButtons = buttons;
}

void RecordKey(const Key& key) {
  if (!Recording()) return;
  char name[16];
  if (!KeyName(key, name, sizeof name)) {
    // Not a key the hosts hand over; the record would replay without it.
    static bool told = false;
    if (!told) std::fprintf(stderr, "%s: a key with no name in the events format is not recorded\n", Program);
    told = true;
    return;
  }
  char line[LineBytes];
  std::snprintf(line, sizeof line, "key %s", name);
  Add(Keys, line);
}

void RecordRequestEnd(InputRead kind, int16_t x, int16_t y) {
  if (!Recording()) return;
  if (kind == InputRead::Pointer && (!PositionKnown || x != LastX || y != LastY)) {
    char line[LineBytes];
    std::snprintf(line, sizeof line, "move %d %d", x, y);
    Emit(line);
    PositionKnown = true;
    LastX = x;
    LastY = y;
  }
  EmitAll(Held);
  if (kind == InputRead::Pointer && Buttons.Count > 0) {
    MoveTo(Held, Buttons);
    MoveTo(Held, Keys);
    Buttons.Count = Keys.Count = 0;
  } else {
    EmitAll(Buttons);
    EmitAll(Keys);
  }
  WriteOut();
}

void RecordAnswerBytes(const char* text, int length) {
  if (!Recording()) return;
  WriteAll(AnswersFile, AnswersAt, AnswersPath, text, length);
}

void RecordFlush() {
  if (!Recording()) return;
  EmitAll(Held);
  EmitAll(Buttons);
  EmitAll(Keys);
  WriteOut();
}

void RecordFinish() {
  if (!Recording()) return;
  RecordFlush();
  if (Recording() && PlaceRecordFile(EventsFile, EventsPath)) PlaceRecordFile(AnswersFile, AnswersPath);
  SetSignalCleanup(nullptr);
  DiscardRecord();
  Active = false;
}

void RecordStopForTests() {
  RecordFinish();
  SetInputWatcher(nullptr);
  SetSignalCleanup(nullptr);
  DiscardRecord();
  Active = false;
  Failed = false;
}
