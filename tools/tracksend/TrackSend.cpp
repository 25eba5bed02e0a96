// velmora-tracksend: sends one track file to a TI-92 (TI-92 Plus, Voyage
// 200) over a link cable.  The file is checked first with the inspector's
// reader and checks; the variable goes through the project's own sender
// (link/Send.h), the same state machine the page runs; the link libraries
// (libticables) carry its bytes over every cable they have drivers for.
//
// Exit status: 0 sent, 1 refused by the calculator, 2 anything else.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <glib.h>
// The link libraries' C headers use C99's restrict, which C++ does not have as a keyword. The
// macro is taken back right after them, so that it does not reach the project's own headers below.
#define restrict __restrict
#include <tilp2/ticables.h>
#include <tilp2/ticonv.h>
#undef restrict

#include "hosts/CableNames.h"
#include "link/FileVariable.h"
#include "link/Send.h"
#include "system/ByteSink.h"
#include "system/ShownText.h"
#include "trackfile/Decode.h"
#include "trackfile/Report.h"

namespace {

constexpr const char* Program = "velmora-tracksend";
constexpr int StatusSent = 0;
constexpr int StatusRefused = 1;
constexpr int StatusTrouble = 2;

// libticables' error numbers that need their own words (its error.h).
constexpr int CableReadTimeout = 4;
// Both timeouts are kept apart from real cable faults: main hands them to the sender's state
// machine through LinkSendTimedOut, while other errors end the transfer.
constexpr int CableWriteTimeout = 6;
constexpr int CableGrayLinkOpen = 35, CableGrayLinkIoctl = 36;
constexpr int CableUsbOpen = 37, CableUsbClaim = 38, CableUsbConfig = 39;
constexpr int CableRoot = 42, CableTtyDevice = 43, CableParallelDevice = 44, CableUsbFs = 45;
constexpr int CableTtyOpen = 46, CableTtyIoctl = 47, CableParallelOpen = 48, CableParallelIoctl = 49;
constexpr int CableNotFound = 50;

// libticables' model of each cable of CableNames, in its order.
constexpr CableModel CableModels[] = {CABLE_SLV, CABLE_GRY, CABLE_BLK, CABLE_PAR, CABLE_VTI};
// Only the number of entries is checked here. A cable name added or moved in CableNames needs its
// model at the same place, or --cable would open the wrong kind.
static_assert(sizeof CableModels / sizeof CableModels[0] == CableCount, "a model for every cable name");

// The char pointers refer to string constants, CableNames or argv, which last as long as the
// program, so nothing here owns or frees them. Cable and CableName must be changed together, as
// must Calculator and CalculatorName, because messages use the names.
struct Options {
  CableModel Cable = CableModels[0];
  const char* CableName = CableNames[0];
  int Port = 0;                  // 0: not given
  const char* Device = nullptr;  // a serial or parallel device
  LinkCalculator Calculator = LinkCalculator::Ti92;
  const char* CalculatorName = "TI-92";
  bool Strict = false;
  // Used twice: by the sender as milliseconds, and by the cable library in tenths of a second,
  // rounded up so that it does not wait less than asked: 1250 gives (1250 + 99) / 100 = 13 tenths.
  uint32_t WaitMs = LinkWaitMsDefault;
  const char* File = nullptr;
};

// A GLib log handler that drops what it gets, so that library chatter does not break up the
// progress bar or the program's own messages.
void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// A path or name from outside as messages show it: no control characters.
std::string Shown(const std::string& text) {
  std::vector<char> out(ShownTextCapacity(text.size()));
  return ShownText(text.data(), text.size(), out.data(), out.size());
}

// Prints the text as it is, so text from outside has to go through Shown first. std::exit does not
// unwind the stack: locals of the callers are not destroyed, and a cable in use must be released
// before the call.
[[noreturn]] void Fail(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", Program, text.c_str());
  std::exit(StatusTrouble);
}

// Shares status 2 with the other troubles, so that status 1 keeps meaning a refusal by the
// calculator.
[[noreturn]] void UsageError(const std::string& text) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", Program, text.c_str(), Program);
  std::exit(StatusTrouble);
}

// The cables' names as a list in words: "a, b or c".
std::string CableList() {
  std::string list = CableNames[0];
  // With the five cables, i = 1 to 3 put a comma before the name and i = 4, the last, puts \" or
  // \".
  for (int i = 1; i < CableCount; ++i) list += std::string(i + 1 < CableCount ? ", " : " or ") + CableNames[i];
  return list;
}

void Help() {
  std::printf(
      "usage: %s [OPTION]... FILE.92s\n"
      "Sends a track file to a TI-92, TI-92 Plus or Voyage 200 over a link cable.\n\n"
      "  --cable CABLE    silverlink (TI-GRAPH LINK USB, the default), graylink (serial),\n"
      "                   blacklink (serial), parallel, or virtual (an emulator's cable)\n"
      "  --port N         the Nth cable of that kind (1 to 4; USB: 1 by default)\n"
      "  --device PATH    the serial or parallel device the cable is on, such as /dev/ttyUSB0\n"
      "  --calc MODEL     92 (the default), 92p or v200\n"
      "  --strict         refuse a track the checks warn about\n"
      "  --timeout SECS   how long to wait for each answer of the calculator (default 5)\n"
      "  --help           show this help and exit\n"
      "  --version        show the version and exit\n\n"
      "Exit status: 0 sent, 1 refused by the calculator, 2 anything else.\n",
      Program);
}

// Options may come in any order and a repeated one replaces the earlier value, so rules between
// options are checked only after the loop. --help and --version exit as soon as they are reached,
// even without a file.
Options ParseOptions(int argc, char** argv) {
  Options o;
  bool portGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i on to the value, so the loop does not read it again as an option or file. Each
    // option must call this just once, as a second call would take the next argument too. A value
    // may itself begin with a dash.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) UsageError(Shown(a) + " needs a value");
      return argv[++i];
    };
    if (a == "--help") {
      Help();
      std::exit(0);
    } else if (a == "--version") {
      std::printf("%s %s\n", Program, VELMORA_VERSION);
      std::exit(0);
    } else if (a == "--cable") {
      const std::string v = value();
      const int cable = CableIndex(v);
      if (cable < 0) UsageError("unknown cable '" + Shown(v) + "' (" + CableList() + ")");
      o.Cable = CableModels[cable], o.CableName = CableNames[cable];
    } else if (a == "--port") {
      const std::string v = value();
      if (v.size() != 1 || v[0] < '1' || v[0] > '4') UsageError("--port takes 1 to 4");
      o.Port = v[0] - '0';
      portGiven = true;
    } else if (a == "--device") {
      // Device must point into argv, because value() returns a temporary copy. It is therefore set
      // before value() moves i. When no argument follows, argv[i] is a mere placeholder: value()
      // then exits with the usage error.
      o.Device = argv[i + 1 < argc ? i + 1 : i];
      if (value().empty()) UsageError("--device needs a path");
    } else if (a == "--calc") {
      const std::string v = value();
      // The 92p and v200 models are sent to in the same way, as Ti92Plus; they differ only in the
      // name shown in the closing message.
      if (v == "92") o.Calculator = LinkCalculator::Ti92, o.CalculatorName = "TI-92";
      else if (v == "92p") o.Calculator = LinkCalculator::Ti92Plus, o.CalculatorName = "TI-92 Plus";
      else if (v == "v200") o.Calculator = LinkCalculator::Ti92Plus, o.CalculatorName = "Voyage 200";
      else UsageError("unknown calculator '" + Shown(v) + "' (92, 92p or v200)");
    } else if (a == "--strict") {
      o.Strict = true;
    } else if (a == "--timeout") {
      const std::string v = value();
      char* end = nullptr;
      const double seconds = std::strtod(v.c_str(), &end);
      // The range is written as a negated \"inside\" test so that \"nan\", which strtod accepts,
      // is refused too: every comparison with it is false. A rest after the number, as in \"5s\",
      // leaves *end at the 's' and is refused.
      if (v.empty() || *end != '\0' || !(seconds >= 0.1 && seconds <= 600))
        UsageError("--timeout takes seconds from 0.1 to 600");
      // Rounded to the nearest millisecond: 1.2346 seconds gives 1235.1, cut to 1235. The upper
      // limit of 600 seconds gives 600000, well within 32 bits.
      o.WaitMs = static_cast<uint32_t>(seconds * 1000 + 0.5);
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone \"-\" is not an option and falls through to be taken as a file name; it does not
      // mean standard input. A file whose name begins with a dash has to be given with a path,
      // such as ./-name.
      UsageError("unknown option '" + Shown(a) + "'");
    } else if (o.File) {
      UsageError("one file at a time");
    } else {
      o.File = argv[i];
    }
  }
  if (!o.File) UsageError("which track file? (velmora-tracksend FILE.92s)");
  if (portGiven && o.Device) UsageError("--port or --device, not both");
  const bool serial = o.Cable == CABLE_GRY || o.Cable == CABLE_BLK || o.Cable == CABLE_PAR;
  // A serial or parallel port is never guessed: the first one may well be
  // something else than the cable.
  if (serial && !portGiven && !o.Device)
    UsageError(std::string("the ") + o.CableName + " cable needs --device PATH (or --port N)");
  if (!serial && o.Device) UsageError(std::string("--device is for serial and parallel cables"));
  // Filled in only after the check above, which must still see that a serial cable got neither
  // port nor device. With --device the library still gets port 1 for its handle, and the device is
  // set on top of it.
  if (o.Port == 0) o.Port = 1;
  return o;
}

// --- The file -----------------------------------------------------------------

std::vector<uint8_t> ReadTrackFile(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) Fail(Shown(path) + ": " + std::strerror(errno));
  struct stat st;
  // Asks about the open file rather than the path, so the answer holds for the very file that is
  // read next. A folder or device is turned away here.
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) Fail(Shown(path) + ": no regular file");
  // One byte more than the largest track file: if that byte gets filled, the file is too large,
  // and this is known without reading the rest of it.
  std::vector<uint8_t> bytes(TrackFileSizeMax + 1);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) Fail(Shown(path) + ": cannot be read");
  if (got > TrackFileSizeMax) Fail(Shown(path) + ": larger than any track file");
  bytes.resize(got);
  return bytes;
}

// The name as the calculator shows it, in UTF-8.
std::string ShownName(const LinkVariable& v) {
  // Copied by its length so that c_str() gives the conversion a closing zero. The units below have
  // room for one per byte and that zero.
  std::string ti(reinterpret_cast<const char*>(v.FullName), static_cast<size_t>(v.FullNameLength));
  std::vector<unsigned short> units(ti.size() + 1);
  ticonv_charset_ti_to_utf16_s(CALC_TI92, ti.c_str(), units.data());
  char* utf8 = ticonv_utf16_to_utf8(units.data());
  // If the conversion gives nothing, the calculator's raw bytes are shown instead, escaped like
  // the rest. The copy is made before the UTF-8 text is freed.
  const std::string shown = Shown(utf8 ? utf8 : ti);
  ticonv_utf8_free(utf8);
  return shown;
}

// Read and checked as the inspector reads and checks it, a fault said in the
// sender's words (the field named by the offset alone).
void CheckTrackFile(const Options& o, const std::vector<uint8_t>& image) {
  std::vector<uint8_t> colours(static_cast<size_t>(TrackCheckPixelsMax));
  TrackInspection inspection;
  // Fills colours and inspection, which the warning checks below build on; those run only once the
  // outcome is Sound. All this happens before a cable is opened, so a faulty file sends nothing.
  InspectTrackBytes(image.data(), image.size(), colours.data(), inspection);
  if (inspection.Outcome != TrackOutcome::Sound) {
    const char* field = FixedFieldName(inspection.FaultOffset);
    Fail(Shown(o.File) + ": not a sound track file: " + inspection.Message + " (offset " +
         std::to_string(inspection.FaultOffset) + (field ? std::string(", ") + field : "") + ")");
  }
  CheckInspectedTrack(colours.data(), inspection);
  for (int i = 0; i < inspection.WarningCount; ++i) {
    char text[160];
    TrackWarningText(inspection.Warnings[i], inspection.Fields.Info, text, sizeof text);
    std::fprintf(stderr, "%s: %s: warning: %s\n", Program, Shown(o.File).c_str(), text);
  }
  // Comes after the loop, so that with --strict the user sees every warning and not just the
  // first. Without it the warnings are printed and the track is sent.
  if (inspection.WarningCount > 0 && o.Strict) Fail(Shown(o.File) + ": not sent, the checks warn about it (--strict)");
}

// --- The cable ------------------------------------------------------------------

std::string CableText(CableHandle* cable, int err) {
  char* text = nullptr;
  ticables_error_get(err, &text);
  std::string s = text ? text : "";
  if (text) ticables_error_free(text);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  // Together with the trimming above, this makes the library's text fit at the end of a one-line
  // message: \"a\\nb.\\n\" becomes \"a b\".
  for (char& c : s)
    if (c == '\n') c = ' ';
  (void)cable;
  return s;
}

// How many SilverLinks the USB buses show, whether or not they may be opened.
int SilverLinksPlugged() {
  // Stays null with a count of 0 if the listing fails, so a failed listing reads as no cable
  // plugged in.
  CableDeviceInfo* infos = nullptr;
  int count = 0, found = 0;
  const int err = ticables_get_usb_device_info(&infos, &count);
  for (int i = 0; err == 0 && infos && i < count; ++i)
    if (infos[i].family == CABLE_FAMILY_DBUS && infos[i].variant == CABLE_VARIANT_TIGLUSB) ++found;
  if (infos) ticables_free_usb_device_info(infos);
  return found;
}

// What to tell a user whose cable did not open.
std::string OpenFailureText(const Options& o, int err) {
  const std::string where = o.Device ? Shown(o.Device) : std::string("port ") + std::to_string(o.Port);
  if (o.Cable == CABLE_SLV) {
    switch (err) {
      case CableUsbFs:
        return "no USB devices can be seen here (no /dev/bus/usb): is USB available to this system?";
      case CableUsbOpen:
      case CableUsbConfig:
      case CableNotFound:
      case CableRoot:
        // The open errors alone do not tell a missing cable from a forbidden one, so the plugged
        // cables are counted. With --port 2 and one cable, 1 < 2 says that number 2 is missing;
        // with two cables it is there but may not be used.
        if (SilverLinksPlugged() < o.Port) {
          return o.Port == 1 ? "no SilverLink cable found: is it plugged in?"
                             : "no SilverLink cable number " + std::to_string(o.Port) + " found";
        }
        return "no permission to use the SilverLink cable: on Linux install the link libraries' udev "
               "rule (through it the cable gets the uaccess tag, for the user at the seat), then unplug "
               "the cable and plug it in again";
      case CableUsbClaim:
        return "the SilverLink cable is in use by another program";
      default:
        return "the SilverLink cable did not open";
    }
  }
  switch (err) {
    case CableTtyDevice:
    case CableTtyOpen:
    case CableGrayLinkOpen:
    case CableParallelDevice:
    case CableParallelOpen:
      // Existence is asked before permission, since access for reading and writing fails on a
      // missing path as well. With --port no path is known, and the general answer below is given.
      if (o.Device && access(o.Device, F_OK) != 0) return "no such device: " + where;
      if (o.Device && access(o.Device, R_OK | W_OK) != 0)
        return "no permission to use " + where + ": is your user in the dialout (serial) or lp (parallel) group?";
      return where + " is no serial or parallel port a link cable can be on";
    case CableTtyIoctl:
    case CableGrayLinkIoctl:
    case CableParallelIoctl:
      return where + " is no serial or parallel port a link cable can be on";
    default:
      return std::string("the ") + o.CableName + " cable did not open";
  }
}

// The progress bar on standard error, redrawn in place at a terminal.
struct Progress {
  bool Shown = false;
  // Used as a divisor by DrawProgress, so it must not be 0.
  uint32_t Total = 1;
  uint32_t Done = 0;
  // -1 means that no bar is on the screen, so that the first one is drawn even at 0 cells.
  int LastCells = -1;
  std::string Name;
};

void DrawProgress(Progress& p) {
  if (!p.Shown) return;
  constexpr int Cells = 30;
  // Multiplied in 64 bits so that large counts do not overflow. With 1024 of 3000 bytes done,
  // 30720 / 3000 gives 10 cells, and the percentage below is 34. Done must not exceed Total, or
  // the count of dots would go negative; Flush sees to that.
  const int cells = static_cast<int>(static_cast<uint64_t>(p.Done) * Cells / p.Total);
  // Redraws only when a cell is gained, except at the end, where the figure must still reach 100%.
  if (cells == p.LastCells && p.Done != p.Total) return;
  p.LastCells = cells;
  std::string bar(static_cast<size_t>(cells), '#');
  bar.append(static_cast<size_t>(Cells - cells), '.');
  std::fprintf(stderr, "\rsending %s [%s] %3u%%", p.Name.c_str(), bar.c_str(),
               static_cast<unsigned>(static_cast<uint64_t>(p.Done) * 100 / p.Total));
  std::fflush(stderr);
}

void EndProgress(Progress& p) {
  // Ends the bar's line, so the next message starts on its own. Nothing is written if no bar was
  // drawn, and the reset keeps a second call from adding another line.
  if (p.Shown && p.LastCells >= 0) std::fputc('\n', stderr);
  p.LastCells = -1;
}

// The sender's output waits here until it goes over the cable.  The largest
// burst is the acknowledgement and the data packet together.
constexpr size_t OutCapacity = 4 + (LinkVariableSizeMax + 4) + 8 + 64;
uint8_t Out[OutCapacity];
// Bytes waiting in Out: OutWrite adds to them, Flush sends them and sets this back to 0.
size_t OutCount = 0;

void OutWrite(void*, const uint8_t* bytes, int count) {
  // Checked before the copy. A packet cut short would be useless to the calculator, so the program
  // stops instead.
  if (OutCount + static_cast<size_t>(count) > OutCapacity) Fail("internal error: the packet buffer overflowed");
  std::memcpy(Out + OutCount, bytes, static_cast<size_t>(count));
  OutCount += static_cast<size_t>(count);
}

// Puts what the sender wrote on the cable, in pieces so the bar moves.
int Flush(CableHandle* cable, Progress& progress) {
  constexpr size_t Piece = 1024;
  for (size_t at = 0; at < OutCount;) {
    const size_t n = OutCount - at < Piece ? OutCount - at : Piece;
    const int err = ticables_cable_send(cable, Out + at, static_cast<uint32_t>(n));
    if (err) return err;
    at += n;
    progress.Done += static_cast<uint32_t>(n);
    // The total is worked out beforehand; if more bytes than that go out, the bar stays at 100%.
    if (progress.Done > progress.Total) progress.Done = progress.Total;
    DrawProgress(progress);
  }
  // Reached only when every piece went out; after an error the count is left as it was.
  OutCount = 0;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  // One handler for each library's log domain. The fatal flag is in the mask so that messages
  // marked fatal go to Quiet as well.
  for (const char* domain : {"ticables", "ticalcs", "tifiles", "ticonv"})
    g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL), Quiet, nullptr);

  const std::vector<uint8_t> image = ReadTrackFile(o.File);
  CheckTrackFile(o, image);
  uint8_t fullName[LinkFullNameBytes];
  LinkVariable variable;
  const FileVariableFault fault =
      FileVariable(image.data(), static_cast<uint32_t>(image.size()), fullName, variable);
  if (fault == FileVariableFault::TooLarge)
    Fail(Shown(o.File) + ": " + FileVariableFaultText(fault) + " (this one has " +
         std::to_string(variable.Size) + ")");
  if (fault != FileVariableFault::None) Fail(Shown(o.File) + ": " + FileVariableFaultText(fault));
  const std::string shown = ShownName(variable);

  ticables_library_init();
  CableHandle* cable = ticables_handle_new(o.Cable, static_cast<CablePort>(o.Port));
  if (!cable) Fail(std::string("the ") + o.CableName + " cable is not supported here");
  // The libraries count in tenths of a second.
  ticables_options_set_timeout(cable, (o.WaitMs + 99) / 100);
  if (o.Device && ticables_cable_set_device(cable, o.Device) != 0)
    Fail(std::string("cannot use the device ") + o.Device);
  int err = ticables_cable_open(cable);
  if (err) {
    // Worded before the handle and library are given up, since it may ask the library which USB
    // cables are plugged in.
    const std::string text = OpenFailureText(o, err);
    ticables_handle_del(cable);
    ticables_library_exit();
    Fail(text);
  }

  Progress progress;
  progress.Shown = isatty(STDERR_FILENO) == 1;
  progress.Total = LinkSendTotalBytes(o.Calculator, variable);
  progress.Name = shown;

  LinkSender sender;
  ByteSink sink;
  sink.Write = OutWrite;
  // What the sender writes goes through the sink into Out, not straight to the cable; the loop's
  // first Flush sends it.
  LinkSendStart(sender, o.Calculator, variable, o.WaitMs, sink);
  LinkOutcome outcome = LinkOutcome::Sending;
  std::string cableFault;
  // Each round sends what is waiting, waits for one byte and gives it to the sender, which may
  // write more and decides whether the transfer goes on.
  while (outcome == LinkOutcome::Sending) {
    err = Flush(cable, progress);
    if (err) {
      // A write timeout leaves cableFault empty, so that the end reports the sender's outcome.
      // Other errors put the library's words there, and these are reported first.
      cableFault = err == CableWriteTimeout ? "" : CableText(cable, err);
      outcome = err == CableWriteTimeout ? LinkSendTimedOut(sender) : LinkOutcome::Garbled;
      break;
    }
    uint8_t byte = 0;
    // One byte at a time, because the length of the answer is not known here and asking for more
    // than comes would run into the timeout.
    err = ticables_cable_recv(cable, &byte, 1);
    if (err == CableReadTimeout) {
      // Silence is not a cable fault: the sender judges it, and the loop goes on if the outcome is
      // still Sending.
      outcome = LinkSendTimedOut(sender);
    } else if (err) {
      cableFault = CableText(cable, err);
      break;
    } else {
      outcome = LinkSendReceive(sender, &byte, 1, sink);
    }
  }
  // A refusal is acknowledged before the cable closes.
  if (OutCount > 0) Flush(cable, progress);
  EndProgress(progress);
  // The handle is closed, then deleted, and the library left last. It is done before any result is
  // reported, as the paths below leave the program.
  ticables_cable_close(cable);
  ticables_handle_del(cable);
  ticables_library_exit();

  if (!cableFault.empty()) Fail("the cable failed: " + cableFault);
  switch (outcome) {
    case LinkOutcome::Sent:
      std::fprintf(stderr, "sent %s (%u bytes) to the %s\n", shown.c_str(), variable.Size, o.CalculatorName);
      return StatusSent;
    case LinkOutcome::Refused:
      std::fprintf(stderr, "%s: %s not sent: %s\n", Program, shown.c_str(), LinkOutcomeText(outcome));
      return StatusRefused;
    default:
      std::fprintf(stderr, "%s: %s not sent: %s\n", Program, shown.c_str(), LinkOutcomeText(outcome));
      return StatusTrouble;
  }
}
