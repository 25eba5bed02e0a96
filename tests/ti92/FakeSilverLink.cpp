// libvelmora-fake-silverlink.so, loaded with LD_PRELOAD in front of the
// link libraries: a stand-in libusb with one SilverLink (TI-GRAPH LINK USB,
// 0451:E001, configuration 1, interface 0, bulk OUT 0x02 and bulk IN 0x81 of
// 32-byte packets) whose bulk transfers go to the stand-in TI-92 over a
// pseudo-terminal.  The libraries' real USB driver runs on top of it.
//
//   VELMORA_FAKE_SILVERLINK=PTY      the stand-in's line (velmora-standin-ti92 --pty);
//                                    unset: no SilverLink is plugged in
//   VELMORA_FAKE_SILVERLINK_DENY=1   opening the cable fails for want of permission
//   VELMORA_FAKE_SILVERLINK_LOG=FILE each call that changes the cable's state, one a line
//
// It keeps libusb's rules and says on standard error when they are broken:
// claim after configuration, transfers only on a claimed interface, OUT on
// 0x02, IN on 0x81 and at most one packet.  Real devices are never opened.
#include <fcntl.h>
#include <libusb-1.0/libusb.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/ti92/RealDeviceGuard.h"

namespace {

constexpr int PacketSize = 32;
char DeviceObject, HandleObject, ContextObject;
auto* const Device = reinterpret_cast<libusb_device*>(&DeviceObject);
auto* const Handle = reinterpret_cast<libusb_device_handle*>(&HandleObject);

int Line = -1;
bool Configured = false, Claimed = false;
libusb_transfer* Pending = nullptr;
bool Cancelled = false;

void Log(const char* what, int value = -1) {
  const char* path = std::getenv("VELMORA_FAKE_SILVERLINK_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    if (value >= 0) std::fprintf(f, "%s %d\n", what, value);
    else std::fprintf(f, "%s\n", what);
    std::fclose(f);
  }
}

int Broken(const char* rule) {
  std::fprintf(stderr, "fake SilverLink: %s\n", rule);
  Log("broken rule");
  return LIBUSB_ERROR_INVALID_PARAM;
}

bool Plugged() {
  const char* line = std::getenv("VELMORA_FAKE_SILVERLINK");
  return line && *line && !IsRealLinkDevice(line);
}

// Up to `length` bytes from the stand-in within `timeoutMs` (0: no limit).
int ReadLine(unsigned char* data, int length, int timeoutMs, int* got) {
  *got = 0;
  pollfd p = {Line, POLLIN, 0};
  const int ready = poll(&p, 1, timeoutMs == 0 ? -1 : timeoutMs);
  if (ready == 0) return LIBUSB_ERROR_TIMEOUT;
  if (ready < 0 || !(p.revents & POLLIN)) return LIBUSB_ERROR_IO;
  const ssize_t n = read(Line, data, static_cast<size_t>(length));
  if (n <= 0) return LIBUSB_ERROR_NO_DEVICE;
  *got = static_cast<int>(n);
  return 0;
}

int Transfer(unsigned char endpoint, unsigned char* data, int length, int* actual, unsigned timeoutMs) {
  *actual = 0;
  if (!Claimed) return Broken("a transfer on an interface that is not claimed");
  if (endpoint == 0x02) {
    int done = 0;
    while (done < length) {
      const ssize_t n = write(Line, data + done, static_cast<size_t>(length - done));
      if (n <= 0) return LIBUSB_ERROR_IO;
      done += static_cast<int>(n);
    }
    *actual = done;
    return 0;
  }
  if (endpoint == 0x81) {
    if (length > PacketSize) return Broken("an IN transfer longer than one 32-byte packet");
    return ReadLine(data, length, static_cast<int>(timeoutMs), actual);
  }
  return Broken("a bulk transfer on an endpoint the SilverLink does not have");
}

// The configuration descriptor: interface 0 with its two bulk endpoints.
libusb_endpoint_descriptor Endpoints[2];
libusb_interface_descriptor Altsetting;
libusb_interface Interface;
libusb_config_descriptor Config;

}  // namespace

extern "C" {

int libusb_init(libusb_context** ctx) {
  if (ctx) *ctx = reinterpret_cast<libusb_context*>(&ContextObject);
  return 0;
}
void libusb_exit(libusb_context*) {}
void libusb_set_debug(libusb_context*, int) {}
const char* libusb_strerror(int code) { return code == 0 ? "Success" : "fake SilverLink error"; }

// The list is the stand-in's own storage (the libraries' driver never gives it back).
ssize_t libusb_get_device_list(libusb_context*, libusb_device*** list) {
  static libusb_device* devices[2];
  const bool plugged = Plugged();
  devices[0] = plugged ? Device : nullptr;
  *list = devices;
  return plugged ? 1 : 0;
}
void libusb_free_device_list(libusb_device**, int) {}
libusb_device* libusb_ref_device(libusb_device* dev) { return dev; }
void libusb_unref_device(libusb_device*) {}

int libusb_get_device_descriptor(libusb_device* dev, libusb_device_descriptor* desc) {
  if (dev != Device) return LIBUSB_ERROR_NO_DEVICE;
  std::memset(desc, 0, sizeof *desc);
  desc->bLength = LIBUSB_DT_DEVICE_SIZE;
  desc->bDescriptorType = LIBUSB_DT_DEVICE;
  desc->bcdUSB = 0x0110;
  desc->bMaxPacketSize0 = 8;
  desc->idVendor = 0x0451;
  desc->idProduct = 0xE001;
  desc->bcdDevice = 0x0103;
  desc->iProduct = 2;
  desc->bNumConfigurations = 1;
  return 0;
}

int libusb_get_active_config_descriptor(libusb_device* dev, libusb_config_descriptor** config) {
  if (dev != Device) return LIBUSB_ERROR_NO_DEVICE;
  Endpoints[0] = {};
  Endpoints[0].bLength = LIBUSB_DT_ENDPOINT_SIZE;
  Endpoints[0].bDescriptorType = LIBUSB_DT_ENDPOINT;
  Endpoints[0].bEndpointAddress = 0x81;
  Endpoints[0].bmAttributes = LIBUSB_TRANSFER_TYPE_BULK;
  Endpoints[0].wMaxPacketSize = PacketSize;
  Endpoints[1] = Endpoints[0];
  Endpoints[1].bEndpointAddress = 0x02;
  Altsetting = {};
  Altsetting.bLength = LIBUSB_DT_INTERFACE_SIZE;
  Altsetting.bDescriptorType = LIBUSB_DT_INTERFACE;
  Altsetting.bNumEndpoints = 2;
  Altsetting.endpoint = Endpoints;
  Interface.altsetting = &Altsetting;
  Interface.num_altsetting = 1;
  Config = {};
  Config.bLength = LIBUSB_DT_CONFIG_SIZE;
  Config.bDescriptorType = LIBUSB_DT_CONFIG;
  Config.bNumInterfaces = 1;
  Config.bConfigurationValue = 1;
  Config.interface = &Interface;
  *config = &Config;
  return 0;
}
int libusb_get_config_descriptor(libusb_device* dev, uint8_t, libusb_config_descriptor** config) {
  return libusb_get_active_config_descriptor(dev, config);
}
void libusb_free_config_descriptor(libusb_config_descriptor*) {}

int libusb_open(libusb_device* dev, libusb_device_handle** handle) {
  Log("open");
  if (dev != Device || !Plugged()) return LIBUSB_ERROR_NO_DEVICE;
  const char* deny = std::getenv("VELMORA_FAKE_SILVERLINK_DENY");
  if (deny && *deny == '1') return LIBUSB_ERROR_ACCESS;
  if (Line < 0) {
    Line = ::open(std::getenv("VELMORA_FAKE_SILVERLINK"), O_RDWR | O_NOCTTY);
    if (Line < 0) return LIBUSB_ERROR_NO_DEVICE;
    termios raw;
    if (tcgetattr(Line, &raw) == 0) {
      cfmakeraw(&raw);
      tcsetattr(Line, TCSANOW, &raw);
    }
  }
  *handle = Handle;
  return 0;
}
void libusb_close(libusb_device_handle* handle) {
  Log("close");
  if (handle != Handle) return;
  Configured = Claimed = false;
}

int libusb_get_string_descriptor_ascii(libusb_device_handle*, uint8_t, unsigned char* data, int length) {
  const char name[] = "TI-GRAPH LINK USB";
  const int n = static_cast<int>(sizeof name - 1) < length ? static_cast<int>(sizeof name - 1) : length - 1;
  std::memcpy(data, name, static_cast<size_t>(n));
  data[n] = 0;
  return n;
}

int libusb_set_configuration(libusb_device_handle* handle, int value) {
  Log("set_configuration", value);
  if (handle != Handle) return LIBUSB_ERROR_NO_DEVICE;
  if (value != 1) return Broken("the SilverLink has configuration 1 only");
  Configured = true;
  return 0;
}
int libusb_claim_interface(libusb_device_handle* handle, int number) {
  Log("claim_interface", number);
  if (handle != Handle) return LIBUSB_ERROR_NO_DEVICE;
  if (!Configured) return Broken("claim_interface before set_configuration");
  if (number != 0) return Broken("the SilverLink has interface 0 only");
  Claimed = true;
  return 0;
}
int libusb_release_interface(libusb_device_handle* handle, int number) {
  Log("release_interface", number);
  if (handle != Handle || !Claimed) return LIBUSB_ERROR_NOT_FOUND;
  Claimed = false;
  return 0;
}
int libusb_clear_halt(libusb_device_handle*, unsigned char) { return 0; }
int libusb_reset_device(libusb_device_handle*) { return 0; }

int libusb_bulk_transfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                         int* actual, unsigned int timeout) {
  if (handle != Handle) return LIBUSB_ERROR_NO_DEVICE;
  int ignored = 0;
  return Transfer(endpoint, data, length, actual ? actual : &ignored, timeout);
}

libusb_transfer* libusb_alloc_transfer(int) {
  return static_cast<libusb_transfer*>(std::calloc(1, sizeof(libusb_transfer)));
}
void libusb_free_transfer(libusb_transfer* transfer) {
  if (transfer == Pending) Pending = nullptr;
  std::free(transfer);
}
int libusb_submit_transfer(libusb_transfer* transfer) {
  if (Pending) return LIBUSB_ERROR_BUSY;
  if (transfer->dev_handle != Handle) return LIBUSB_ERROR_NO_DEVICE;
  Pending = transfer;
  Cancelled = false;
  return 0;
}
int libusb_cancel_transfer(libusb_transfer* transfer) {
  if (transfer != Pending) return LIBUSB_ERROR_NOT_FOUND;
  Cancelled = true;
  return 0;
}

// Completes the pending transfer: within its own timeout (`waitMs` < 0), or
// only when bytes are there within `waitMs`.
static int Complete(int waitMs) {
  libusb_transfer* t = Pending;
  if (!t) return 0;
  int got = 0, err = 0;
  if (Cancelled) {
    t->status = LIBUSB_TRANSFER_CANCELLED;
  } else if (waitMs >= 0) {
    pollfd p = {Line, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return 0;
    err = Transfer(t->endpoint, t->buffer, t->length, &got, t->timeout);
  } else {
    err = Transfer(t->endpoint, t->buffer, t->length, &got, t->timeout);
  }
  if (!Cancelled) {
    t->status = err == 0 ? LIBUSB_TRANSFER_COMPLETED
              : err == LIBUSB_ERROR_TIMEOUT ? LIBUSB_TRANSFER_TIMED_OUT
              : err == LIBUSB_ERROR_NO_DEVICE ? LIBUSB_TRANSFER_NO_DEVICE : LIBUSB_TRANSFER_ERROR;
  }
  t->actual_length = got;
  Pending = nullptr;
  t->callback(t);
  return 0;
}
int libusb_handle_events(libusb_context*) { return Complete(-1); }
int libusb_handle_events_completed(libusb_context*, int*) { return Complete(-1); }
int libusb_handle_events_timeout(libusb_context*, struct timeval* tv) {
  return Complete(tv ? static_cast<int>(tv->tv_sec * 1000 + tv->tv_usec / 1000) : -1);
}
int libusb_handle_events_timeout_completed(libusb_context* ctx, struct timeval* tv, int*) {
  return libusb_handle_events_timeout(ctx, tv);
}

}  // extern "C"

// The driver's check for a USB file system: /dev/bus/usb is not on these
// machines.  Any other access goes on as asked; real devices are never opened.
#include <dlfcn.h>
extern "C" int access(const char* path, int mode) {
  if (std::strcmp(path, "/dev/bus/usb/") == 0) return 0;
  static auto real = reinterpret_cast<int (*)(const char*, int)>(dlsym(RTLD_NEXT, "access"));
  return real(path, mode);
}
extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  if (IsRealLinkDevice(path)) {
    std::fprintf(stderr, "fake SilverLink: refused to open the real device %s\n", path);
    errno = EACCES;
    return -1;
  }
  static auto real = reinterpret_cast<int (*)(const char*, int, mode_t)>(dlsym(RTLD_NEXT, "open"));
  return real(path, flags, mode);
}
