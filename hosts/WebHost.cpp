// The browser host: the page (web/page.js and its parts) shows the 640x480
// picture in a canvas, keeps the console pane, and gathers pointer, buttons,
// keys and the bytes typed at a question.  This side takes what the page
// gathered at every request that reads input, hands it to the shared code, and
// yields to the browser (ASYNCIFY) while the program waits, so the page stays
// responsive and costs next to nothing while nothing happens.  Emscripten lives
// here and nowhere else.
#include <emscripten.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "hosts/Frame.h"
#include "hosts/PageProtocol.h"
#include "machine/Display.h"
#include "machine/Host.h"
#include "machine/Idle.h"
#include "machine/Keyboard.h"
#include "machine/MouseDriver.h"
#include "machine/Palette.h"
#include "machine/Process.h"
#include "system/Utf8.h"

// The page's side of the seam; `Module['page']` is the run object the page
// hands to each fresh instance of the program.  Its names are quoted so that
// the optimiser that shortens the program's own names leaves them alone.
EM_JS(int, PageTakeEvents, (int32_t* records, int capacity), {
  return Module['page']['takeEvents'](HEAP32, records >> 2, capacity);
});
EM_JS(int, PageTakeConsole, (uint8_t* bytes, int capacity), {
  return Module['page']['takeConsole'](HEAPU8, bytes, capacity);
});
EM_JS(void, PageWrite, (const char* text, int length), {
  Module['page']['write'](HEAPU8.slice(text, text + length));
});
// The whole frame lies at `rgba`; rows top to top + rows - 1 changed since
// the last (all of them at the first frame of a display).
EM_JS(void, PageShowFrame, (const uint8_t* rgba, int width, int height, int top, int rows), {
  Module['page']['showFrame'](HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, top, rows);
});
EM_JS(void, PageDisplay, (int open), { Module['page']['display'](open !== 0); });
EM_JS(void, PageTitle, (const char* text), { Module['page']['title'](UTF8ToString(text)); });
EM_JS(void, PageActions, (int actions), { Module['page']['actions'](actions); });
EM_JS(void, PageReading, (int reading), { Module['page']['reading'](reading !== 0); });
// The program waits for console bytes (true) or has them (false).
EM_JS(void, PageAwaiting, (int waiting), { Module['page']['awaiting'](waiting !== 0); });
EM_JS(void, PageEnd, (int status), { Module['page']['end'](status); });
// The program polls the keyboard on the display (a key ends the step) or
// no longer does: the page offers a key of its own on a touch screen.
EM_JS(void, PageKeysWanted, (int wanted), { Module['page']['keysWanted'](wanted !== 0); });
// Sleeps until the page has something new or `ms` have passed (0: just
// lets the browser run once).  Listed in ASYNCIFY_IMPORTS.
EM_JS(void, PageWait, (int ms), {
  Asyncify.handleSleep(function(wakeUp) { Module['page']['wait'](ms, wakeUp); });
});

namespace {

// A record from the page: see hosts/PageProtocol.h.
constexpr int RecordInts = PageRecordInts;
constexpr int RecordsMax = 64;

constexpr double FrameMs = 16;
// The longest sleep in one idle request; only a bound, as the page ends it
// at its next event.
constexpr int IdleWaitMs = 250;
// How long the program may run on without giving the browser a turn.
constexpr double YieldMs = 50;

constexpr int FramePixels = DisplayHeight * DisplayWidth;
uint8_t IndexFrame[FramePixels];
uint8_t ColouredIndex[FramePixels];  // the indices whose colours Frame holds (above 15: none)
uint32_t Frame[FramePixels];         // RGBA as the canvas takes it
bool FrameStarted = false;           // ColouredIndex is set
bool WholeFrameDue = false;          // the display has just opened

bool Shown = false;             // the display is on the page
FrameContent ShownContent;      // what the frame last presented shows
double LastPresent = 0;
double LastYield = 0;
// Whether the program polls the keyboard on the display: from its first
// keyboard request until it takes a key (the key that ends the centre line;
// the later steps read no keys).  KeysBefore is what the queue held after
// the page's input was last handed over.
bool KeysWanted = false;
int KeysBefore = 0;

// The palette in the canvas's colours (CanvasColour, hosts/PageProtocol.h).
uint32_t CanvasColours[16];

bool PictureStale() { return !SameFrameContent(ShownContent, CurrentFrameContent()); }

// The display's frame as palette indices, composed now, then in the
// canvas's colours where they changed: the rows that changed.
FrameChange ComposeAndColour() {
  ShownContent = ComposeFrame(IndexFrame);
  return ColourFrameChanges(IndexFrame, ColouredIndex, CanvasColours, Frame, FramePixels);
}

// Made ready once before the display first opens, while the program waits
// at the console (after a quiet wait, or at the first byte typed): the
// frame's and the picture's memory written a first time, so that the first
// touch of their pages is not paid as the display opens, and a frame of the
// closed display composed and coloured as the open display's will be.  The
// browser compiles each function of the program at its first call, quickly
// and poorly, and better once it has run a while: the display's first frame
// then runs code that is ready.  Nothing is shown; the first frame of the
// display is presented whole, and the picture is stale until then.
void StartFrame() {
  if (FrameStarted) return;
  for (int i = 0; i < 16; ++i) CanvasColours[i] = CanvasColour(Palette16[i]);
  std::memset(ColouredIndex, 0xFF, sizeof ColouredIndex);
  std::memset(IndexFrame, 0, sizeof IndexFrame);
  std::memset(Frame, 0, sizeof Frame);
  PrepareDisplayMemory();
  FrameStarted = true;
  if (!Shown) {
    ComposeAndColour();
    ShownContent = FrameContent();
  }
}

// Each frame: the display with its annotations and the cursor, as palette
// indices, then in the canvas's colours where they changed, and the rows
// that changed handed to the page (the whole frame when the display has just
// opened: the canvas may show something else until then).
void Present() {
  StartFrame();
  const FrameChange change = ComposeAndColour();
  int top = change.First / DisplayWidth, rows = change.Last < 0 ? 0 : change.Last / DisplayWidth + 1 - top;
  if (WholeFrameDue) {
    top = 0;
    rows = DisplayHeight;
    WholeFrameDue = false;
  }
  PageShowFrame(reinterpret_cast<const uint8_t*>(Frame), DisplayWidth, DisplayHeight, top, rows);
  LastPresent = emscripten_get_now();
}

// Hands everything the page gathered over to the shared code; `keysOnly`
// drops pointer and buttons (the display is closing).  Returns the number
// of records taken.
int Drain(bool keysOnly = false) {
  int32_t records[RecordsMax * RecordInts];
  int total = 0;
  for (;;) {
    const int n = PageTakeEvents(records, RecordsMax);
    for (int i = 0; i < n; ++i) {
      const int32_t* r = records + i * RecordInts;
      switch (r[0]) {
        case EventPointer:
          if (!keysOnly) PostPointer(r[1], r[2]);
          break;
        case EventButtons:
          if (!keysOnly) PostButtons(static_cast<uint8_t>(r[1] & 7));
          break;
        case EventCharacter: {
          char text[4];
          for (int b = 0; b < 4; ++b) text[b] = static_cast<char>((static_cast<uint32_t>(r[2]) >> (8 * b)) & 0xFF);
          PostKey(CharacterKey(text, r[1]));
          break;
        }
        case EventTwoCode:
          PostKey(TwoCodeKey(static_cast<uint8_t>(r[1])));
          break;
        case EventBreak:
          BreakProcess();
        case EventClose:
          CloseProcess();
        default:
          break;
      }
    }
    total += n;
    // A short batch is all there is, or ends at a move whose button change
    // waits for the next request (see the page's takeEvents).
    if (n < RecordsMax || records[(n - 1) * RecordInts] == EventPointer) return total;
  }
}

void SetKeysWanted(bool wanted) {
  if (wanted == KeysWanted) return;
  KeysWanted = wanted;
  PageKeysWanted(wanted ? 1 : 0);
}

// At the start of every request, before the page's input is handed over.
void NoteRequest(InputRead kind) {
  if (KeysQueued() < KeysBefore) SetKeysWanted(false);  // a key was taken
  else if (kind == InputRead::Keyboard) SetKeysWanted(true);
}

// Bytes typed at a question that no question has read when the display
// opens become keys of the display's keyboard, in the order typed, ahead of
// every key typed on the display: one keyboard, one order.  (The page hands
// the console one line at a time, so nothing typed ahead waits in the
// console's own buffer.)
void TypedAheadToKeys() {
  uint8_t bytes[256];
  int have = 0;
  for (;;) {
    const int n = PageTakeConsole(bytes + have, static_cast<int>(sizeof bytes) - have);
    if (n <= 0 && have == 0) return;
    have += n > 0 ? n : 0;
    int at = 0;
    while (at < have) {
      const int length = Utf8Length(bytes[at]);
      if (at + length > have) break;  // the rest of the character comes with the next take
      if (bytes[at] == '\n') {
        PostKey(ControlKey(KeyEnter));
      } else if (length == 1 && bytes[at] < 0x20) {
        PostKey(ControlKey(bytes[at]));
      } else {
        PostKey(CharacterKey(reinterpret_cast<const char*>(bytes + at), length));
      }
      at += length;
    }
    std::memmove(bytes, bytes + at, static_cast<size_t>(have - at));
    have -= at;
    if (n <= 0) return;  // a broken character at the very end is dropped
  }
}

// Sleeps in the page; the browser runs meanwhile.
void Wait(int ms) {
  PageWait(ms);
  LastYield = emscripten_get_now();
}

}  // namespace

// The run's working folder, in the page's memory (PageRunFolder); the page
// takes the track file from there.
void HostStart(int, char**) {
  mkdir(PageRunFolder, 0777);
  if (chdir(PageRunFolder) != 0) std::perror(PageRunFolder);
}

// The display's first frame is presented at the program's first request
// (it fills the area first), in the same turn of the browser: a frame of
// the fresh black display before it would never reach the screen.  The
// page blanks the canvas as the display opens.
bool HostOpenDisplay() {
  Shown = true;
  WholeFrameDue = true;
  PageDisplay(1);
  TypedAheadToKeys();
  return true;
}

void HostCloseDisplay() {
  // Keys typed up to the close are kept for the console's next answer:
  // every one, however many batches the page gathered them in.
  while (Drain(true) > 0) {
  }
  SetKeysWanted(false);
  Shown = false;
  PageDisplay(0);
}

void HostTitle(const char* text) { PageTitle(text); }

void HostActions(uint8_t actions) { PageActions(actions); }

namespace {

void Pump(InputRead kind) {
  bool changed = Drain() > 0;
  if (!Shown) return;
  if (InputChangedSinceLastRequest(kind)) changed = true;
  if (changed) {
    const double now = emscripten_get_now();
    if (PictureStale() && now - LastPresent >= FrameMs) Present();
    // The browser shows frames and delivers events only between turns.
    if (now - LastYield >= YieldMs) Wait(0);
    return;
  }
  // Nothing new since the last request: show what is stale, then sleep until
  // the page has something new.  Once shown, nothing is stale, so no frame is
  // due: only an event can change what the program reads or what is shown.
  if (PictureStale()) Present();
  Wait(IdleWaitMs);
  Drain();
}

}  // namespace

void HostPump(InputRead kind) {
  if (Shown) NoteRequest(kind);
  Pump(kind);
  KeysBefore = KeysQueued();
}

// The page lists the written file itself and sends it from there.
int HostTrackWritten(const char*) { return 0; }

void HostEnd(int status) {
  Shown = false;
  SetKeysWanted(false);
  PageEnd(status);
}

ConsoleKind HostConsoleKind() { return ConsoleKind::Page; }

int HostConsoleRead(uint8_t* bytes, int capacity, int waitMs) {
  const double until = emscripten_get_now() + waitMs;
  bool awaiting = false;
  for (;;) {
    Drain();  // Ctrl+Break and Stop end the run here
    const int n = PageTakeConsole(bytes, capacity);
    const double left = until - emscripten_get_now();
    if (n > 0 || (waitMs >= 0 && left <= 0)) {
      if (n > 0) StartFrame();
      if (awaiting) PageAwaiting(0);
      return n;
    }
    if (!awaiting) PageAwaiting(1);
    else StartFrame();  // a wait has passed with nothing typed
    awaiting = true;
    Wait(waitMs >= 0 && left < IdleWaitMs ? static_cast<int>(left) + 1 : IdleWaitMs);
  }
}

void HostConsoleWrite(const char* text, int length) {
  if (length > 0) PageWrite(text, length);
}

void HostConsoleReading(bool reading) { PageReading(reading ? 1 : 0); }

// The pane keeps each line whole and wraps it for the eye only: a rub-out
// never has to cross a row.
int HostConsoleColumns() { return 0; }
