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
  std::fputs("usage: xwin watch-map NAME SECONDS | xwin close WINDOW\n", stderr);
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
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
          NameBegins(display, children[i], prefix)) {
        std::printf("%lu\n", children[i]);
        ++seen;
      }
    }
    if (children) XFree(children);
    std::fflush(stdout);
  }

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
  } else {
    Usage();
  }
  XCloseDisplay(display);
  return status;
}
