// xwin: small X11 helper for the real-window tests.
//
//   xwin watch-map NAME SECONDS   writes "ready" once it listens, then the id
//                                 of every top-level window whose name begins
//                                 with NAME as it is mapped (or is already
//                                 mapped), one a line, for SECONDS; status 0
//                                 when it saw one.  (SDL may map a window,
//                                 destroy it and map a new one while it sets
//                                 up its renderer: the last one counts.)
//   xwin close WINDOW             asks WINDOW to close as a window manager's
//                                 close button does: a WM_DELETE_WINDOW
//                                 client message (xdotool windowclose
//                                 destroys the window instead)
//   xwin wait-pixel WINDOW|NAME X Y RRGGBB SECONDS [SCALE]
//                                 writes "ready" once it listens, then, as
//                                 soon as display pixel (X, Y) of the window
//                                 (given by id, or the last one mapped whose
//                                 name begins with NAME) shows the colour,
//                                 the wall-clock time in nanoseconds since
//                                 1970 and the window's id; status 1 when it
//                                 did not within SECONDS.  The picture is
//                                 placed as the editor places it: the
//                                 largest whole scale that fits, centred;
//                                 with SCALE, only a window of a size that
//                                 gives that scale counts.
//                                 It polls every millisecond, for benchmarks
//                                 of how soon a picture is shown.
//
// It talks to the display named by DISPLAY.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// A window may vanish between its MapNotify and the question about its name.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

[[noreturn]] void Usage() {
  std::fputs(
      "usage: xwin watch-map NAME SECONDS | xwin close WINDOW | xwin wait-pixel WINDOW|NAME X Y RRGGBB SECONDS [SCALE]\n",
      stderr);
  std::exit(2);
}

// The window's name (_NET_WM_NAME, else WM_NAME) begins with `prefix`.
bool NameBegins(Display* display, Window window, const char* prefix) {
  bool match = false;
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data && type == utf8 && format == 8) {
    match = std::strncmp(reinterpret_cast<char*>(data), prefix, std::strlen(prefix)) == 0;
  }
  if (data) XFree(data);
  if (match) return true;
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    match = std::strncmp(name, prefix, std::strlen(prefix)) == 0;
    XFree(name);
  }
  return match;
}

// Calls `found` with every viewable child of `root` whose name begins with
// `prefix`: the windows already mapped when a watch starts.
template <typename Found>
void ForEachShownWindow(Display* display, Window root, const char* prefix, Found found) {
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
        NameBegins(display, children[i], prefix))
      found(children[i]);
  }
  if (children) XFree(children);
}

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int WatchMap(Display* display, const char* prefix, double seconds) {
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  std::puts("ready");
  std::fflush(stdout);
  int seen = 0;

  // Windows mapped before we listened.
  ForEachShownWindow(display, root, prefix, [&](Window window) {
    std::printf("%lu\n", window);
    ++seen;
  });
  std::fflush(stdout);

  const double deadline = Now() + seconds;
  pollfd fd = {ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && NameBegins(display, event.xmap.window, prefix)) {
        std::printf("%lu\n", event.xmap.window);
        std::fflush(stdout);
        ++seen;
      }
    }
    const double left = deadline - Now();
    if (left <= 0) return seen ? 0 : 1;
    if (poll(&fd, 1, static_cast<int>(left * 1000) + 1) < 0 && errno != EINTR) return 1;
  }
}

// The colour (0xRRGGBB) at display pixel (x, y) of `window`, or -1 when it
// cannot be read (not mapped, smaller than the picture, gone).
long DisplayPixelColour(Display* display, Window window, int x, int y, int wantScale) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return -1;
  const int sx = attributes.width / 640, sy = attributes.height / 480;
  const int scale = sx < sy ? sx : sy;
  if (scale < 1 || (wantScale && scale != wantScale)) return -1;
  const int wx = (attributes.width - 640 * scale) / 2 + x * scale + scale / 2;
  const int wy = (attributes.height - 480 * scale) / 2 + y * scale + scale / 2;
  XImage* image = XGetImage(display, window, wx, wy, 1, 1, AllPlanes, ZPixmap);
  if (!image) return -1;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return static_cast<long>(pixel & 0xFFFFFF);
}

int WaitPixel(Display* display, const char* target, int x, int y, long colour, double seconds, int scale) {
  char* end = nullptr;
  Window window = static_cast<Window>(std::strtoul(target, &end, 0));
  const bool byName = end == target || *end;
  if (byName) window = 0;
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  std::puts("ready");
  std::fflush(stdout);
  // A window mapped before we listened.
  if (byName) ForEachShownWindow(display, root, target, [&](Window found) { window = found; });
  const double deadline = Now() + seconds;
  pollfd fd = {ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (byName && event.type == MapNotify && NameBegins(display, event.xmap.window, target))
        window = event.xmap.window;
    }
    if (window && DisplayPixelColour(display, window, x, y, scale) == colour) {
      timespec t{};
      clock_gettime(CLOCK_REALTIME, &t);
      std::printf("%lld %lu\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec, window);
      return 0;
    }
    if (Now() >= deadline) return 1;
    if (poll(&fd, 1, 1) < 0 && errno != EINTR) return 1;
  }
}

int Close(Display* display, Window window) {
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Atom* list = nullptr;
  int count = 0;
  bool takesDelete = false;
  if (XGetWMProtocols(display, window, &list, &count)) {
    for (int i = 0; i < count; ++i) takesDelete = takesDelete || list[i] == deleteWindow;
    XFree(list);
  }
  if (!takesDelete) {
    std::fprintf(stderr, "xwin: window 0x%lx does not take WM_DELETE_WINDOW\n", window);
    return 1;
  }
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(deleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Usage();
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("xwin: cannot open the display\n", stderr);
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  int status = 2;
  if (std::strcmp(argv[1], "watch-map") == 0 && argc == 4) {
    char* end = nullptr;
    const double seconds = std::strtod(argv[3], &end);
    if (end == argv[3] || *end || seconds <= 0) Usage();
    status = WatchMap(display, argv[2], seconds);
  } else if (std::strcmp(argv[1], "close") == 0 && argc == 3) {
    char* end = nullptr;
    const unsigned long window = std::strtoul(argv[2], &end, 0);
    if (end == argv[2] || *end || window == 0) Usage();
    status = Close(display, static_cast<Window>(window));
  } else if (std::strcmp(argv[1], "wait-pixel") == 0 && (argc == 7 || argc == 8)) {
    char* end = nullptr;
    const int x = static_cast<int>(std::strtol(argv[3], &end, 10));
    if (*end || x < 0 || x >= 640) Usage();
    const int y = static_cast<int>(std::strtol(argv[4], &end, 10));
    if (*end || y < 0 || y >= 480) Usage();
    const long colour = std::strtol(argv[5], &end, 16);
    if (*end || std::strlen(argv[5]) != 6) Usage();
    const double seconds = std::strtod(argv[6], &end);
    if (*end || seconds <= 0) Usage();
    const int scale = argc == 8 ? static_cast<int>(std::strtol(argv[7], &end, 10)) : 0;
    if (argc == 8 && (*end || scale < 1)) Usage();
    status = WaitPixel(display, argv[2], x, y, colour, seconds, scale);
  } else {
    Usage();
  }
  XCloseDisplay(display);
  return status;
}
