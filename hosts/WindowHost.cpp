// The window host: an SDL2 window that shows the 640x480 picture in the
// standard palette, scaled by the largest whole factor that fits, and hands
// over the pointer, the buttons and the keys.  SDL lives here and nowhere else.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "events/Record.h"
#include "hosts/Frame.h"
#include "machine/Display.h"
#include "hosts/SendTrack.h"
#include "machine/Host.h"
#include "machine/Idle.h"
#include "machine/Keyboard.h"
#include "machine/MouseDriver.h"
#include "machine/Palette.h"
#include "machine/Process.h"
#include "machine/WindowTitle.h"
#include "system/ShownText.h"
#include "system/Utf8.h"

// Xlib's handler for a lost connection to the X server, declared here by
// hand: Xlib's own header defines names (Window, DisplayWidth) that clash
// with this file's.  SDL's X11 driver loads the same libX11 that the window
// host links, so the handler set here is the one Xlib calls.
extern "C" {
struct _XDisplay;
using XIOErrorHandler = int (*)(_XDisplay*);
XIOErrorHandler XSetIOErrorHandler(XIOErrorHandler handler);
}

namespace {

// Only drivers that show a window to a person.  SDL would otherwise fall
// back to its invisible offscreen driver when there is no display server.
constexpr const char* VisibleDrivers[] = {"x11", "wayland", "windows", "cocoa"};

constexpr Uint32 FrameMs = 16;
// The longest sleep in one idle request; only a bound, as events end it.
constexpr int IdleWaitMs = 250;

SDL_Window* Window = nullptr;

// The picture is shown through the window's own surface, written here pixel
// by pixel: a whole-number scale of 640x480 in 16 colours needs no GPU, and
// SDL's renderers would load an OpenGL rasteriser (tens of megabytes and a
// tenth of a second) for it.
//
// Each frame is first built as palette indices: the display, then the
// annotations, then the cursor.  The frame last shown is kept, so that only
// the rows and columns that changed are written and sent to the window.
uint8_t Frame[DisplayHeight][DisplayWidth];
uint8_t Shown[DisplayHeight][DisplayWidth];
bool ShownValid = false;  // Shown is what the window holds (else redraw all)
SDL_Surface* ShownSurface = nullptr;
int ShownSurfaceW = 0, ShownSurfaceH = 0;

// The window's title as the editor last set it; the program's name until then.
char Title[160] = {};
bool Titled = false;
FrameContent ShownContent;      // what the frame last presented shows
bool NeedPresent = true;        // window exposed or resized, or picture changed
Uint32 LastPresent = 0;
uint8_t Buttons = 0;
// The connection to the display server is gone: nothing may ask SDL or
// Xlib anything any more (they would only run into the same loss again).
bool DisplayLost = false;

// Where the picture stands in a surface of w x h (hosts/Frame.h).
SDL_Rect Placement(int w, int h) {
  const FramePlace place = PlaceFrame(w, h);
  return SDL_Rect{place.X, place.Y, place.W, place.H};
}

// Writes display columns [x0, x1) of frame row y into surface rows
// [top, top + count), scaled by `scale` and starting at column `left`.
void WriteScaledRow(SDL_Surface* surface, const Uint32* colours, int y, int x0, int x1, int scale, int left,
                    int top, int count) {
  const int bpp = surface->format->BytesPerPixel;
  auto* pixels = static_cast<Uint8*>(surface->pixels);
  Uint8* first = pixels + static_cast<ptrdiff_t>(top) * surface->pitch + static_cast<ptrdiff_t>(left + x0 * scale) * bpp;
  const uint8_t* source = Frame[y];
  if (bpp == 4) {
    Uint32* out = reinterpret_cast<Uint32*>(first);
    for (int x = x0; x < x1; ++x) {
      const Uint32 colour = colours[source[x] & 15];
      for (int i = 0; i < scale; ++i) *out++ = colour;
    }
  } else {
    Uint8* out = first;
    for (int x = x0; x < x1; ++x) {
      const Uint32 colour = colours[source[x] & 15];
      for (int i = 0; i < scale; ++i, out += bpp) std::memcpy(out, &colour, static_cast<size_t>(bpp));
    }
  }
  const size_t bytes = static_cast<size_t>(x1 - x0) * static_cast<size_t>(scale * bpp);
  for (int row = 1; row < count; ++row) std::memcpy(first + static_cast<ptrdiff_t>(row) * surface->pitch, first, bytes);
}

// The whole surface: black letterbox, the picture at any size (shrunk by
// nearest pixels when the window is smaller than the picture).
void WriteWholeSurface(SDL_Surface* surface, const Uint32* colours, const SDL_Rect& place) {
  SDL_FillRect(surface, nullptr, colours[ColourRoad]);  // black
  if (place.w <= 0 || place.h <= 0) return;
  if (place.w % DisplayWidth == 0) {
    const int scale = place.w / DisplayWidth;
    for (int y = 0; y < DisplayHeight; ++y)
      WriteScaledRow(surface, colours, y, 0, DisplayWidth, scale, place.x, place.y + y * scale, scale);
    return;
  }
  const int bpp = surface->format->BytesPerPixel;
  auto* pixels = static_cast<Uint8*>(surface->pixels);
  for (int row = 0; row < place.h; ++row) {
    const uint8_t* source = Frame[row * DisplayHeight / place.h];
    Uint8* out = pixels + static_cast<ptrdiff_t>(place.y + row) * surface->pitch + static_cast<ptrdiff_t>(place.x) * bpp;
    for (int col = 0; col < place.w; ++col, out += bpp)
      std::memcpy(out, &colours[source[col * DisplayWidth / place.w] & 15], static_cast<size_t>(bpp));
  }
}

void Present() {
  if (!Window) return;
  ShownContent = ComposeFrame(&Frame[0][0]);
  LastPresent = SDL_GetTicks();
  NeedPresent = false;
  // The surface is made anew after a resize; its pixels are then unknown.
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (!surface) return;
  if (surface != ShownSurface || surface->w != ShownSurfaceW || surface->h != ShownSurfaceH) ShownValid = false;
  ShownSurface = surface;
  ShownSurfaceW = surface->w;
  ShownSurfaceH = surface->h;
  Uint32 colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = SDL_MapRGB(surface->format, static_cast<Uint8>(Palette16[i] >> 16),
                            static_cast<Uint8>(Palette16[i] >> 8), static_cast<Uint8>(Palette16[i]));
  const SDL_Rect place = Placement(surface->w, surface->h);
  const bool whole = place.w % DisplayWidth == 0 && place.w > 0;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (!ShownValid || !whole) {
    WriteWholeSurface(surface, colours, place);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(Window);
    std::memcpy(Shown, Frame, sizeof Shown);
    ShownValid = whole;
    return;
  }
  // Only what changed: each run of changed rows becomes one rectangle that
  // spans the changed columns of those rows.
  const int scale = place.w / DisplayWidth;
  SDL_Rect rects[DisplayHeight];
  int count = 0;
  for (int y = 0; y < DisplayHeight;) {
    int x0 = DisplayWidth, x1 = 0, y1 = y;
    for (; y1 < DisplayHeight && std::memcmp(Frame[y1], Shown[y1], DisplayWidth) != 0; ++y1) {
      int a = 0, b = DisplayWidth;
      while (Frame[y1][a] == Shown[y1][a]) ++a;
      while (Frame[y1][b - 1] == Shown[y1][b - 1]) --b;
      if (a < x0) x0 = a;
      if (b > x1) x1 = b;
    }
    if (y1 == y) {
      ++y;
      continue;
    }
    for (int row = y; row < y1; ++row) {
      WriteScaledRow(surface, colours, row, x0, x1, scale, place.x, place.y + row * scale, scale);
      std::memcpy(&Shown[row][x0], &Frame[row][x0], static_cast<size_t>(x1 - x0));
    }
    rects[count++] = SDL_Rect{place.x + x0 * scale, place.y + y * scale, (x1 - x0) * scale, (y1 - y) * scale};
    y = y1;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (count > 0) SDL_UpdateWindowSurfaceRects(Window, rects, count);
}

bool PictureStale() { return NeedPresent || !SameFrameContent(ShownContent, CurrentFrameContent()); }

void PostWindowPointer(int wx, int wy) {
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (!surface) return;
  const FramePlace place = PlaceFrame(surface->w, surface->h);
  if (place.W <= 0 || place.H <= 0) return;
  // Window points to surface pixels (the two may differ on high-density
  // screens).
  int ww = 0, wh = 0;
  SDL_GetWindowSize(Window, &ww, &wh);
  if (ww > 0 && wh > 0) {
    wx = wx * surface->w / ww;
    wy = wy * surface->h / wh;
  }
  int x = 0, y = 0;
  FramePoint(place, wx, wy, x, y);
  PostPointer(x, y);
}

uint8_t ButtonBit(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return ButtonLeft;
    case SDL_BUTTON_RIGHT: return ButtonRight;
    case SDL_BUTTON_MIDDLE: return ButtonMiddle;
    default: return 0;  // further buttons are ignored
  }
}

// SDL's keys for the two-code keys, their scan codes from the keyboard's table.
struct TwoCode {
  SDL_Keycode Sym;
  uint8_t Scan;
};
constexpr TwoCode WindowTwoCodes[] = {
    {SDLK_F1, TwoCodeScan("F1")},       {SDLK_F2, TwoCodeScan("F2")},         {SDLK_F3, TwoCodeScan("F3")},
    {SDLK_F4, TwoCodeScan("F4")},       {SDLK_F5, TwoCodeScan("F5")},         {SDLK_F6, TwoCodeScan("F6")},
    {SDLK_F7, TwoCodeScan("F7")},       {SDLK_F8, TwoCodeScan("F8")},         {SDLK_F9, TwoCodeScan("F9")},
    {SDLK_F10, TwoCodeScan("F10")},     {SDLK_F11, TwoCodeScan("F11")},       {SDLK_F12, TwoCodeScan("F12")},
    {SDLK_LEFT, TwoCodeScan("Left")},   {SDLK_RIGHT, TwoCodeScan("Right")},   {SDLK_UP, TwoCodeScan("Up")},
    {SDLK_DOWN, TwoCodeScan("Down")},   {SDLK_HOME, TwoCodeScan("Home")},     {SDLK_END, TwoCodeScan("End")},
    {SDLK_PAGEUP, TwoCodeScan("PgUp")}, {SDLK_PAGEDOWN, TwoCodeScan("PgDn")}, {SDLK_INSERT, TwoCodeScan("Ins")},
    {SDLK_DELETE, TwoCodeScan("Del")},
};
constexpr bool EveryTwoCodeNamed() {
  for (const TwoCode& t : WindowTwoCodes)
    if (!t.Scan) return false;
  return sizeof WindowTwoCodes / sizeof WindowTwoCodes[0] == sizeof TwoCodeKeys / sizeof TwoCodeKeys[0];
}
static_assert(EveryTwoCodeNamed(), "every two-code key of the keyboard's table has an SDL key");

// Keys that SDL reports as key presses rather than text.
void PostKeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  if ((key.keysym.scancode == SDL_SCANCODE_PAUSE || sym == SDLK_PAUSE) && (mod & KMOD_CTRL)) BreakProcess();
  for (const TwoCode& t : WindowTwoCodes)
    if (t.Sym == sym) return PostKey(TwoCodeKey(t.Scan));
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return PostKey(ControlKey(KeyEnter));
    case SDLK_ESCAPE: return PostKey(ControlKey(KeyEscape));
    case SDLK_BACKSPACE: return PostKey(ControlKey(KeyBackspace));
    case SDLK_TAB: return PostKey(ControlKey(KeyTab));
    default: break;
  }
  // Ctrl with a letter is a control character (Ctrl+C is 3, an ordinary key);
  // SDL sends no text for it.
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && sym >= SDLK_a && sym <= SDLK_z)
    return PostKey(ControlKey(static_cast<uint8_t>(sym - SDLK_a + 1)));
  // Anything else either arrives as text or is a modifier alone: not a key.
}

void PostText(const char* text) {
  for (int at = 0; text[at];) {
    int length = Utf8Length(static_cast<uint8_t>(text[at]));
    const int left = static_cast<int>(std::strlen(text + at));
    if (length > left) length = left;
    PostKey(CharacterKey(text + at, length));
    at += length;
  }
}

// The buttons as SDL knows them now: after the pointer comes back or the
// window regains the focus, a release that happened elsewhere is not missed.
void ResyncButtons() {
  const Uint32 state = SDL_GetMouseState(nullptr, nullptr);
  uint8_t now = 0;
  if (state & SDL_BUTTON(SDL_BUTTON_LEFT)) now |= ButtonLeft;
  if (state & SDL_BUTTON(SDL_BUTTON_RIGHT)) now |= ButtonRight;
  if (state & SDL_BUTTON(SDL_BUTTON_MIDDLE)) now |= ButtonMiddle;
  if (now == Buttons) return;
  Buttons = now;
  PostButtons(Buttons);
}

// Hands one event over to the shared code.
void Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      CloseProcess();
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) CloseProcess();
      if (event.window.event == SDL_WINDOWEVENT_ENTER || event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        ResyncButtons();
      // What the window showed is lost when it is exposed or resized.
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESIZED)
        ShownValid = false;
      NeedPresent = true;
      break;
    case SDL_MOUSEMOTION:
      PostWindowPointer(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      PostWindowPointer(event.button.x, event.button.y);
      const uint8_t bit = ButtonBit(event.button.button);
      if (!bit) break;
      Buttons = event.type == SDL_MOUSEBUTTONDOWN ? (Buttons | bit) : (Buttons & ~bit);
      PostButtons(Buttons);
      break;
    }
    case SDL_KEYDOWN:
      PostKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      PostText(event.text.text);
      break;
    default:
      break;
  }
}

void DestroyWindow() {
  if (DisplayLost) return;
  if (Window) SDL_DestroyWindow(Window);
  Window = nullptr;
  ShownSurface = nullptr;
  ShownValid = false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The window destroyed from outside (a kill of the X client, xkill) or the
// X server gone: the same as the close button.  Xlib ends the process
// itself when this returns, so it never does.
int OnDisplayLost(_XDisplay*) {
  DisplayLost = true;
  Window = nullptr;
  CloseProcess();
}

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// A driver for a display server is tried only when the environment names a
// display of that kind: a try without one only brings SDL's own complaints
// (a missing XDG_RUNTIME_DIR, say) to the console.
bool DisplayNamed(const char* driver) {
  if (std::strcmp(driver, "x11") == 0) return Set("DISPLAY");
  if (std::strcmp(driver, "wayland") == 0) return Set("WAYLAND_DISPLAY") || Set("WAYLAND_SOCKET");
  return true;
}

bool StartVideo() {
  for (const char* driver : VisibleDrivers) {
    if (!DisplayNamed(driver)) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
    const char* started = SDL_GetCurrentVideoDriver();
    // SDL_VIDEODRIVER in the environment overrides the hint: a driver that
    // shows nobody anything (offscreen, dummy, or any SDL picks for an empty
    // value) is no display, as none at all is.
    bool visible = false;
    for (const char* shown : VisibleDrivers) visible = visible || (started && std::strcmp(started, shown) == 0);
    if (!visible) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    // X11 and Windows show the window surface's pixels from the process's
    // memory: no texture on a renderer for them (see Present).  The other
    // drivers have no surface of their own, so SDL keeps its texture there.
    if (std::strcmp(started, "x11") == 0 || std::strcmp(started, "windows") == 0)
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (std::strcmp(started, "x11") == 0) XSetIOErrorHandler(OnDisplayLost);
    return true;
  }
  return false;
}

}  // namespace

void HostStart(int argc, char** argv) {
  // --send [CABLE] sends the track once it is written.
  argc = TakeSendOption(argc, argv);
  // One option besides: --record BASE writes the run's input to BASE.events
  // and BASE.answers for the scripted editor to replay.
  if (argc == 3 && std::strcmp(argv[1], "--record") == 0 && argv[2][0] != '\0') {
    if (!RecordStart(ProgramName, argv[2])) std::exit(2);
    return;
  }
  if (argc > 1) {
    // --help asks for the usage: on standard output, status 0; anything else
    // is a usage error.
    const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
    std::vector<char> program(ShownTextCapacity(std::strlen(argv[0])));  // the path, control characters escaped
    std::fprintf(help ? stdout : stderr,
                 "usage: %s [--open OLD.92s] [--record BASE] [--send [CABLE]]\n(the editor asks for what it needs; --open OLD.92s starts from\n"
                 "that track, --record BASE writes the run's input to BASE.events and\n"
                 "BASE.answers for velmora-trackedit-scripted to replay; --send sends the\n"
                 "track to the calculator once it is written, see velmora-tracksend)\n",
                 ShownText(argv[0], program.data(), program.size()));
    std::exit(help ? 0 : 2);
  }
}

bool HostOpenDisplay() {
  if (!StartVideo()) return false;
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    // Leave room for the window's frame.
    while (DisplayWidth * (scale + 1) <= usable.w - 16 && DisplayHeight * (scale + 1) <= usable.h - 48) ++scale;
  }
  Window = SDL_CreateWindow(Titled ? Title : ProgramTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            DisplayWidth * scale, DisplayHeight * scale, SDL_WINDOW_RESIZABLE);
  if (!Window || !SDL_GetWindowSurface(Window)) {
    DestroyWindow();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);  // the driver's cursor is drawn into the picture instead
  SDL_StartTextInput();
  Buttons = 0;
  Present();
  return true;
}

void HostCloseDisplay() {
  // Keys typed up to the close are kept for the console's next answer.
  SDL_Event event;
  while (SDL_PollEvent(&event))
    if (event.type == SDL_KEYDOWN || event.type == SDL_TEXTINPUT) Handle(event);
  DestroyWindow();
}

void HostTitle(const char* text) {
  std::snprintf(Title, sizeof Title, "%s", text);
  Titled = true;
  if (Window) SDL_SetWindowTitle(Window, Title);
}

// The window has the mouse's own buttons for these.
void HostActions(uint8_t) {}

void HostPump(InputRead kind) {
  if (!Window) return;
  bool changed = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    Handle(event);
    changed = true;
  }
  if (InputChangedSinceLastRequest(kind)) changed = true;
  if (changed) {
    if (PictureStale() && SDL_GetTicks() - LastPresent >= FrameMs) Present();
    return;
  }
  // Nothing new since the last request: show what is stale, then sleep until
  // the next event.  Once shown, nothing is stale, so no frame is due: only
  // an event can change what the program reads or what the window shows.
  if (PictureStale()) Present();
  if (SDL_WaitEventTimeout(&event, IdleWaitMs)) Handle(event);
}

int HostTrackWritten(const char* path) { return SendWrittenTrack(path); }

void HostEnd(int) {
  RecordFinish();
  // After a lost connection SDL and Xlib would only meet it again.
  if (!DisplayLost) {
    DestroyWindow();
    SDL_Quit();
  }
}
