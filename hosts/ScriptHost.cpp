// The scripted host: no window; pointer, buttons and keys come from a text
// file of events, played out at the pace at which the program looks.
//
// Pacing: the first event is applied at the first request that reads input.
// An event is reported by the first request from then on that reads what it
// changed (a key: KeyWaiting or TakeKey; a move: mouse function 3; a button
// change: function 3 or 5).  The next event is applied at the second reading
// request after the one that reported the event before it, as a person acts
// a moment after the program has reacted.  So the same script always gives
// the same run.
//
// A key typed while the program looks only at the mouse (after the key that
// ends the centre line) waits in the keyboard queue for the first closing
// question; it counts as reported once the program has made KeyUnreadLimit
// reading requests in a row without a keyboard read, so the script goes on.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "events/Record.h"
#include "events/Script.h"
#include "hosts/ScriptHost.h"
#include "machine/Display.h"
#include "hosts/SendTrack.h"
#include "machine/Host.h"
#include "machine/MouseDriver.h"
#include "machine/Overlay.h"
#include "machine/Palette.h"
#include "machine/Process.h"
#include "system/File.h"
#include "system/FileRead.h"
#include "system/Png.h"
#include "system/ShownText.h"

namespace {

// Reads in a row without the script moving on, after which the program is
// taken to wait for input that will never come.
constexpr long StallLimit = 1000000;
// Reading requests in a row that leave a key unread before it counts as
// reported anyway: the drawing loop reads the keyboard every third request,
// the later steps never.
constexpr long KeyUnreadLimit = 1000;
// The largest events file taken: far more than any script a person writes.
constexpr off_t EventsBytesMax = 64L * 1024 * 1024;

std::vector<ScriptEvent> Events;
size_t Next = 0;            // the event to apply or to see reported
bool Applied = false;       // Events[Next] is applied and waits to be reported
unsigned long Requests = 0;  // reading requests so far
unsigned long ApplyAt = 1;  // the request at which Events[Next] is applied
long Stalled = 0;           // reading requests since the script last moved on
long KeyUnread = 0;         // reading requests since an applied key, none of the keyboard
uint8_t Buttons = 0;        // buttons the script holds down
std::string ScreenshotPath;
bool ShotTaken = false;
bool ShotOverlay = false;   // the screenshot shows the overlay, as a window would
bool LogTitles = false;

constexpr char UsageLine[] =
    "usage: velmora-trackedit-scripted EVENTS [--open OLD.92s] [--screenshot FILE.png [--overlay]] [--log-titles]\n"
    "                                   [--record BASE] [--send [CABLE[:DEVICE]]]\n";

// A path or a name from outside for a message: control characters escaped.
std::string Shown(const char* text) {
  std::string out(ShownTextCapacity(std::strlen(text)), '\0');
  ShownText(text, &out[0], out.size());
  out.resize(std::strlen(out.c_str()));
  return out;
}

[[noreturn]] void Usage(const char* problem) {
  std::fprintf(stderr, "velmora-trackedit-scripted: %s\n", problem);
  std::fputs(UsageLine, stderr);
  std::fputs("Try 'velmora-trackedit-scripted --help' for more information.\n", stderr);
  std::fflush(stderr);
  _Exit(2);
}

[[noreturn]] void Help() {
  std::fputs(UsageLine, stdout);
  std::fputs(
      "Runs the Velmora track editor with the pointer, the buttons and the keys taken\n"
      "from the text file EVENTS instead of a window, one event a line (click X Y,\n"
      "move X Y, down BUTTON, up BUTTON, key KEY, close; # starts a comment).  The\n"
      "questions are asked and answered on standard input and output as usual.\n"
      "\n"
      "  --open OLD.92s         start from that track: its values are the defaults\n"
      "  --screenshot FILE.png  write the display as it stood just before it closed\n"
      "  --overlay              show the overlay (marks, road preview) in the screenshot\n"
      "  --record BASE          write the run to BASE.events and BASE.answers, to replay\n"
      "  --log-titles           write each window title, and the undo and keep actions\n"
      "                         on offer, to standard error\n"
      "  --send [CABLE]         send the track to the calculator once it is written\n"
      "                         (velmora-tracksend; CABLE as its --cable, DEVICE as --device)\n"
      "  --help                 show this help and exit\n",
      stdout);
  std::fflush(stdout);
  _Exit(0);
}

// Parses the whole script; false with the number of the first bad line.
bool ParseScript(const std::string& text, int& badLine) {
  Events.clear();
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++lineNumber;
    ScriptEvent parsed[3];
    const int n = ParseScriptLine(text.data() + start, static_cast<int>(end - start), parsed);
    if (n < 0) {
      badLine = lineNumber;
      return false;
    }
    for (int i = 0; i < n; ++i) {
      parsed[i].Line = lineNumber;
      Events.push_back(parsed[i]);
    }
    start = end + 1;
  }
  return true;
}

// Room for the events file in a string that grows as it is read: first to
// the size the file had when opened (and the byte that tells it grew), then
// doubling up to one byte past the limit.
uint8_t* RoomInText(void* context, uint64_t sizeWhenOpened, uint64_t got, size_t& room) {
  std::string& text = *static_cast<std::string*>(context);
  if (got >= text.size()) {
    const size_t grown = text.empty() ? static_cast<size_t>(sizeWhenOpened) + 1 : text.size() * 2;
    text.resize(std::max(static_cast<size_t>(got) + 1, std::min(grown, static_cast<size_t>(EventsBytesMax) + 1)));
  }
  room = text.size() - static_cast<size_t>(got);
  return reinterpret_cast<uint8_t*>(&text[static_cast<size_t>(got)]);
}

// Reads the events file.  Only a regular file of at most EventsBytesMax is
// taken: a FIFO or a device (/dev/zero) could block or never end.  The open
// does not wait for a FIFO's writer, and the read stops one byte past the
// limit should the file grow meanwhile.
void LoadScript(const char* path) {
  const auto refuse = [path](const char* why) {
    std::fprintf(stderr, "velmora-trackedit-scripted: cannot read %s: %s\n", Shown(path).c_str(), why);
    _Exit(2);
  };
  std::string text;
  uint64_t got = 0;
  const char* reason = nullptr;
  switch (ReadRegularFile(path, static_cast<uint64_t>(EventsBytesMax), RoomInText, &text, got, reason)) {
    case RegularFileRead::Read: break;
    case RegularFileRead::TooLarge: refuse("larger than 64 MiB, the most an events file may hold"); break;
    case RegularFileRead::Folder: refuse("is a folder"); break;
    case RegularFileRead::Failed: refuse(reason); break;
  }
  text.resize(static_cast<size_t>(got));
  int badLine = 0;
  if (!ParseScript(text, badLine)) {
    std::fprintf(stderr, "velmora-trackedit-scripted: %s:%d: malformed event\n", Shown(path).c_str(), badLine);
    _Exit(2);
  }
}

void TakeScreenshot() {
  if (ScreenshotPath.empty() || ShotTaken) return;
  ShotTaken = true;
  static uint8_t frame[DisplayWidth * DisplayHeight];
  std::memcpy(frame, DisplayPixels(), sizeof frame);
  if (ShotOverlay) OverlayDrawInto(frame);
  WritePalettePng(ScreenshotPath.c_str(), frame, DisplayWidth, DisplayHeight, Palette16, 16);
}

void Apply(const ScriptEvent& event) {
  switch (event.Kind) {
    case ScriptEventKind::Move:
      PostPointer(event.X, event.Y);
      break;
    case ScriptEventKind::Down:
      Buttons = static_cast<uint8_t>(Buttons | event.Button);
      PostButtons(Buttons);
      break;
    case ScriptEventKind::Up:
      Buttons = static_cast<uint8_t>(Buttons & ~event.Button);
      PostButtons(Buttons);
      break;
    case ScriptEventKind::Press:
      PostKey(event.Pressed);
      break;
    case ScriptEventKind::Break:
      BreakProcess();
    case ScriptEventKind::Close:
      CloseProcess();
  }
}

bool Reports(const ScriptEvent& event, InputRead kind) {
  switch (event.Kind) {
    case ScriptEventKind::Move:
      return kind == InputRead::Pointer;
    case ScriptEventKind::Down:
    case ScriptEventKind::Up:
      return kind == InputRead::Pointer || kind == InputRead::Presses;
    case ScriptEventKind::Press:
      return kind == InputRead::Keyboard;
    default:
      return true;
  }
}

}  // namespace

void HostStart(int argc, char** argv) {
  argc = TakeSendOption(argc, argv);
  const char* script = nullptr;
  const char* record = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0) {
      if (i + 1 >= argc) Usage("--screenshot needs a file name");
      ScreenshotPath = argv[++i];
    } else if (std::strcmp(argv[i], "--overlay") == 0) {
      ShotOverlay = true;
    } else if (std::strcmp(argv[i], "--record") == 0) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') Usage("--record needs a file name stem");
      record = argv[++i];
    } else if (std::strcmp(argv[i], "--log-titles") == 0) {
      LogTitles = true;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      Help();
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      Usage("unknown option");
    } else if (!script) {
      script = argv[i];
    } else {
      Usage("one events file only");
    }
  }
  // The screenshot's place is checked before the run: a device, a FIFO, a
  // folder or the events file itself there is refused, not replaced.
  if (!ScreenshotPath.empty()) {
    if (const char* problem = OutputPathProblem(ScreenshotPath.c_str(), script)) {
      std::fprintf(stderr, "velmora-trackedit-scripted: --screenshot %s: %s\n", Shown(ScreenshotPath.c_str()).c_str(),
                   problem);
      _Exit(2);
    }
  }
  if (!script) Usage("no events file");
  if (ShotOverlay && ScreenshotPath.empty()) Usage("--overlay needs --screenshot");
  LoadScript(script);
  if (record && !RecordStart("velmora-trackedit-scripted", record, script)) _Exit(2);
}

bool ScriptHostLoad(const char* text) {
  int badLine = 0;
  const bool ok = ParseScript(text, badLine);
  Next = 0;
  Applied = false;
  Requests = 0;
  ApplyAt = 1;
  Stalled = 0;
  KeyUnread = 0;
  Buttons = 0;
  return ok;
}

bool HostOpenDisplay() { return true; }

void HostCloseDisplay() {
  TakeScreenshot();
  // Keys next in the script are typed before the window closes, as a window
  // keeps the keys typed up to its close: they begin the next answer.  A
  // Ctrl+Break among them ends the run there, as the window's does.
  const auto typed = [](const ScriptEvent& event) {
    return event.Kind == ScriptEventKind::Press || event.Kind == ScriptEventKind::Break;
  };
  if (Applied && Next < Events.size() && Events[Next].Kind == ScriptEventKind::Press) {
    Applied = false;
    ++Next;
  }
  while (!Applied && Next < Events.size() && typed(Events[Next])) Apply(Events[Next++]);
}

void HostTitle(const char* text) {
  if (LogTitles) std::fprintf(stderr, "title: %s\n", Shown(text).c_str());
}

void HostActions(uint8_t actions) {
  if (!LogTitles) return;
  std::fprintf(stderr, "actions:%s%s\n", (actions & DisplayActionUndo) ? " undo" : "",
               (actions & DisplayActionKeep) ? " keep" : "");
}

void HostPump(InputRead kind) {
  ++Requests;
  if (!Applied && Next < Events.size() && Requests >= ApplyAt) {
    Apply(Events[Next]);
    Applied = true;
    KeyUnread = 0;
  }
  const bool keyLeftQueued = Applied && Events[Next].Kind == ScriptEventKind::Press &&
                             kind != InputRead::Keyboard && ++KeyUnread >= KeyUnreadLimit;
  if (Applied && (Reports(Events[Next], kind) || keyLeftQueued)) {
    Applied = false;
    ++Next;
    ApplyAt = Requests + 2;
    Stalled = 0;
    return;
  }
  if (++Stalled < StallLimit) return;
  if (Next < Events.size()) {
    std::fprintf(stderr, "input script stalled: the event of line %d is never read\n", Events[Next].Line);
  } else {
    std::fputs("input script ended\n", stderr);
  }
  CloseProcess();
}

int HostTrackWritten(const char* path) { return SendWrittenTrack(path); }

void HostEnd(int) {
  if (DisplayIsOpen()) TakeScreenshot();
  RecordFinish();
}
