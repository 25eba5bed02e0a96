// The window host: an SDL2 window that shows the 640x480 picture in the
// standard palette, scaled by the largest whole factor that fits, and hands
// over the pointer, the buttons and the keys.  SDL lives here and nowhere else.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/Console.h"
#include "platform/Display.h"
#include "platform/Host.h"
#include "platform/Keyboard.h"
#include "platform/MouseDriver.h"
#include "platform/Palette.h"
#include "platform/Process.h"
#include "platform/Record.h"

namespace {

// Only drivers that show a window to a person.  SDL would otherwise fall
// back to its invisible offscreen driver when there is no display server.
constexpr const char* VisibleDrivers[] = {"x11", "wayland", "windows", "cocoa"};

constexpr Uint32 FrameMs = 16;
// The longest sleep in one idle request; only a bound, as events end it.
constexpr int IdleWaitMs = 250;

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Texture = nullptr;
Uint32 Frame[DisplayHeight][DisplayWidth];

char Title[160] = "Velmora track editor";
uint32_t ShownGeneration = 0;   // picture generation last presented
bool CursorShown = false;       // cursor as last presented
int16_t CursorX = -1, CursorY = -1;
bool NeedPresent = true;        // window exposed or resized, or picture changed
Uint32 LastPresent = 0;
uint8_t Buttons = 0;

// Where the picture stands in the window: whole-number scale, letterboxed.
SDL_Rect Placement() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(Renderer, &w, &h);
  int scale = w / DisplayWidth < h / DisplayHeight ? w / DisplayWidth : h / DisplayHeight;
  SDL_Rect r;
  if (scale >= 1) {
    r.w = DisplayWidth * scale;
    r.h = DisplayHeight * scale;
  } else {  // a window smaller than the picture: shrink, keeping the shape
    r.w = w * DisplayHeight <= h * DisplayWidth ? w : h * DisplayWidth / DisplayHeight;
    r.h = r.w * DisplayHeight / DisplayWidth;
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

// The arrow cursor, 1 = white, 2 = black outline; hot spot top-left.
constexpr int CursorW = 11, CursorH = 18;
constexpr const char* CursorShape[CursorH] = {
    "2          ", "22         ", "212        ", "2112       ", "21112      ", "211112     ",
    "2111112    ", "21111112   ", "211111112  ", "2111111112 ", "21111122222", "2112112    ",
    "212 2112   ", "22  2112   ", "2    2112  ", "     2112  ", "      2112 ", "       22  ",
};

void Present() {
  if (!Renderer) return;
  const uint8_t* pixels = DisplayPixels();
  for (int y = 0; y < DisplayHeight; ++y)
    for (int x = 0; x < DisplayWidth; ++x) Frame[y][x] = 0xFF000000u | Palette16[pixels[y * DisplayWidth + x] & 15];
  const MouseDriverState& mouse = MouseDriver();
  CursorShown = mouse.ShowCounter == 0;
  CursorX = mouse.X;
  CursorY = mouse.Y;
  if (CursorShown) {
    for (int dy = 0; dy < CursorH; ++dy)
      for (int dx = 0; dx < CursorW; ++dx) {
        const char c = CursorShape[dy][dx];
        const int px = CursorX + dx, py = CursorY + dy;
        if (c == ' ' || px < 0 || py < 0 || px >= DisplayWidth || py >= DisplayHeight) continue;
        Frame[py][px] = c == '1' ? 0xFFFFFFFFu : 0xFF000000u;
      }
  }
  SDL_UpdateTexture(Texture, nullptr, Frame, DisplayWidth * 4);
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  const SDL_Rect place = Placement();
  SDL_RenderCopy(Renderer, Texture, nullptr, &place);
  SDL_RenderPresent(Renderer);
  ShownGeneration = DisplayGeneration();
  LastPresent = SDL_GetTicks();
  NeedPresent = false;
}

bool PictureStale() {
  const MouseDriverState& mouse = MouseDriver();
  const bool shown = mouse.ShowCounter == 0;
  return NeedPresent || ShownGeneration != DisplayGeneration() || shown != CursorShown ||
         (shown && (mouse.X != CursorX || mouse.Y != CursorY));
}

void PostWindowPointer(int wx, int wy) {
  const SDL_Rect place = Placement();
  if (place.w <= 0 || place.h <= 0) return;
  // Window pixels to display pixels (the renderer may use a different
  // resolution from the window's on high-density screens).
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(Window, &ww, &wh);
  SDL_GetRendererOutputSize(Renderer, &ow, &oh);
  if (ww > 0 && wh > 0) {
    wx = wx * ow / ww;
    wy = wy * oh / wh;
  }
  const int x = (wx - place.x) * DisplayWidth / place.w;
  const int y = (wy - place.y) * DisplayHeight / place.h;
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

// Keys that SDL reports as key presses rather than text.
void PostKeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  if ((key.keysym.scancode == SDL_SCANCODE_PAUSE || sym == SDLK_PAUSE) && (mod & KMOD_CTRL)) BreakProcess();
  struct TwoCode { SDL_Keycode Sym; uint8_t Scan; };
  static constexpr TwoCode twoCodes[] = {
      {SDLK_F1, 0x3B}, {SDLK_F2, 0x3C}, {SDLK_F3, 0x3D}, {SDLK_F4, 0x3E}, {SDLK_F5, 0x3F},
      {SDLK_F6, 0x40}, {SDLK_F7, 0x41}, {SDLK_F8, 0x42}, {SDLK_F9, 0x43}, {SDLK_F10, 0x44},
      {SDLK_F11, 0x85}, {SDLK_F12, 0x86}, {SDLK_LEFT, 0x4B}, {SDLK_RIGHT, 0x4D}, {SDLK_UP, 0x48},
      {SDLK_DOWN, 0x50}, {SDLK_HOME, 0x47}, {SDLK_END, 0x4F}, {SDLK_PAGEUP, 0x49},
      {SDLK_PAGEDOWN, 0x51}, {SDLK_INSERT, 0x52}, {SDLK_DELETE, 0x53},
  };
  for (const TwoCode& t : twoCodes)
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
  if (Texture) SDL_DestroyTexture(Texture);
  if (Renderer) SDL_DestroyRenderer(Renderer);
  if (Window) SDL_DestroyWindow(Window);
  Texture = nullptr;
  Renderer = nullptr;
  Window = nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool StartVideo() {
  for (const char* driver : VisibleDrivers) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  }
  return false;
}

}  // namespace

void HostStart(int argc, char** argv) {
  // One option: --record BASE writes the run's input to BASE.events and
  // BASE.answers for the scripted editor to replay.
  if (argc == 3 && std::strcmp(argv[1], "--record") == 0 && argv[2][0] != '\0') {
    RecordStart("velmora-trackedit", argv[2]);
    return;
  }
  if (argc > 1) {
    std::fprintf(stderr,
                 "usage: %s [--record BASE]\n(the editor asks for what it needs; --record BASE writes the run's\n"
                 "input to BASE.events and BASE.answers for velmora-trackedit-scripted to replay)\n",
                 argv[0]);
    std::exit(2);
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
  Window = SDL_CreateWindow(Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, DisplayWidth * scale,
                            DisplayHeight * scale, SDL_WINDOW_RESIZABLE);
  if (Window) Renderer = SDL_CreateRenderer(Window, -1, 0);
  if (Renderer) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, DisplayWidth,
                                DisplayHeight);
  }
  if (!Texture) {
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
  if (Window) SDL_SetWindowTitle(Window, Title);
}

namespace {

// What the program could read: when none of it changed since the last
// request, and no event came, the answer would be the same again.
struct InputStamp {
  uint32_t Picture = 0;
  int Keys = 0;
  int16_t X = 0, Y = 0;
  uint8_t Buttons = 0;
  uint16_t Presses[3] = {};
  bool operator==(const InputStamp&) const = default;
};

InputStamp LastStamp;

InputStamp StampNow() {
  const MouseDriverState& mouse = MouseDriver();
  InputStamp stamp;
  stamp.Picture = DisplayGeneration();
  stamp.Keys = KeysQueued();
  stamp.X = mouse.X;
  stamp.Y = mouse.Y;
  stamp.Buttons = mouse.Buttons;
  for (int b = 0; b < 3; ++b) stamp.Presses[b] = mouse.Presses[b];
  return stamp;
}

}  // namespace

void HostPump(InputRead kind) {
  if (!Window) return;
  bool changed = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    Handle(event);
    changed = true;
  }
  // What the last request folded in (a press, a move) or drew counts as a
  // change too; and a question about keys while one waits is answered at
  // once: KeyWaiting never waits.
  const InputStamp stamp = StampNow();
  if (!(stamp == LastStamp)) changed = true;
  LastStamp = stamp;
  if (MouseInputPending() || (kind == InputRead::Keyboard && stamp.Keys > 0)) changed = true;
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

void HostEnd(int) {
  DestroyWindow();
  SDL_Quit();
}
