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

#include "machine/InputWatch.h"
#include "machine/MouseDriver.h"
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
int EventsFile = -1;
int AnswersFile = -1;
const char* Program = "velmora-trackedit";
char EventsPath[4096];
char AnswersPath[4096];

bool PositionKnown = false;
int16_t LastX = 0, LastY = 0;
uint8_t LastButtons = 0;
Lines Held;      // the changes of the last pointer request, not yet written
Lines Buttons;   // this request's button changes
Lines Keys;      // this request's keys
char Out[LinesMax * 3 * LineBytes];
int OutLength = 0;

void Fail(const char* path, int error) {
  if (Failed) return;
  Failed = true;
  static char shown[ShownTextCapacity(sizeof EventsPath)];
  std::fprintf(stderr, "%s: cannot record to %s: %s; the run goes on without a record\n", Program,
               ShownText(path, shown, sizeof shown), std::strerror(error));
  std::fflush(stderr);
}

bool WriteAll(int file, const char* path, const char* bytes, int length) {
  if (Failed || file < 0) return false;
  while (length > 0) {
    const ssize_t n = write(file, bytes, static_cast<size_t>(length));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(path, n < 0 ? errno : ENOSPC);
      return false;
    }
    bytes += n;
    length -= static_cast<int>(n);
  }
  return true;
}

void Emit(const char* line) {
  const int length = static_cast<int>(std::strlen(line));
  if (OutLength + length + 1 > static_cast<int>(sizeof Out)) {
    WriteAll(EventsFile, EventsPath, Out, OutLength);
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
  if (OutLength > 0) WriteAll(EventsFile, EventsPath, Out, OutLength);
  OutLength = 0;
}

// Only a regular file is written: the open does not wait for a FIFO's
// reader, and a device or a FIFO is refused, so the record never holds up
// the run.
int OpenRecordFile(const char* path) {
  const int file = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (file < 0) {
    Fail(path, errno);
    return -1;
  }
  struct stat status = {};
  const bool known = fstat(file, &status) == 0;
  const int error = known ? 0 : errno;
  if (known && S_ISREG(status.st_mode) && ftruncate(file, 0) == 0) return file;
  const int truncateError = errno;
  close(file);
  if (!known) {
    Fail(path, error);
  } else if (!S_ISREG(status.st_mode)) {
    Failed = true;
    static char shown[ShownTextCapacity(sizeof EventsPath)];
    std::fprintf(stderr, "%s: cannot record to %s: not a regular file; the run goes on without a record\n",
                 Program, ShownText(path, shown, sizeof shown));
    std::fflush(stderr);
  } else {
    Fail(path, truncateError);
  }
  return -1;
}

constexpr InputWatcher Recorder = {RecordButtons, RecordRequestEnd, RecordKey, RecordAnswerBytes, RecordFlush};

}  // namespace

void RecordStart(const char* program, const char* base) {
  SetInputWatcher(&Recorder);
  Program = program;
  Active = true;
  Failed = false;
  PositionKnown = false;
  LastButtons = 0;
  Held.Count = Buttons.Count = Keys.Count = 0;
  OutLength = 0;
  const int n1 = std::snprintf(EventsPath, sizeof EventsPath, "%s.events", base);
  const int n2 = std::snprintf(AnswersPath, sizeof AnswersPath, "%s.answers", base);
  if (n1 < 0 || n2 < 0 || n1 >= static_cast<int>(sizeof EventsPath) || n2 >= static_cast<int>(sizeof AnswersPath)) {
    Fail(base, ENAMETOOLONG);
    return;
  }
  EventsFile = OpenRecordFile(EventsPath);
  if (!Failed) AnswersFile = OpenRecordFile(AnswersPath);
}

bool Recording() { return Active && !Failed; }

void RecordButtons(uint8_t buttons) {
  if (!Recording()) return;
  static constexpr struct {
    uint8_t Bit;
    const char* Name;
  } Named[] = {{ButtonLeft, "left"}, {ButtonRight, "right"}, {ButtonMiddle, "middle"}};
  for (const auto& b : Named) {
    if ((buttons & b.Bit) == (LastButtons & b.Bit)) continue;
    char line[LineBytes];
    std::snprintf(line, sizeof line, "%s %s", (buttons & b.Bit) ? "down" : "up", b.Name);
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
  WriteAll(AnswersFile, AnswersPath, text, length);
}

void RecordFlush() {
  if (!Recording()) return;
  EmitAll(Held);
  EmitAll(Buttons);
  EmitAll(Keys);
  WriteOut();
}

void RecordStopForTests() {
  SetInputWatcher(nullptr);
  if (EventsFile >= 0) close(EventsFile);
  if (AnswersFile >= 0) close(AnswersFile);
  EventsFile = AnswersFile = -1;
  Active = false;
  Failed = false;
}
