// For the link tests' stand-ins loaded with LD_PRELOAD: the device paths of
// real hardware (serial, parallel and USB ports), which no test may open.
#pragma once
#include <cstring>

inline bool IsRealLinkDevice(const char* path) {
  if (!path) return false;
  const char* const prefixes[] = {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM", "/dev/parport", "/dev/lp", "/dev/bus/usb/"};
  for (const char* p : prefixes)
    if (std::strncmp(path, p, std::strlen(p)) == 0) return true;
  return false;
}
