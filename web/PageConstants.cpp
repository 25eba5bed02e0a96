// Writes the page's constants (web/page.js) from the C++ tables they mirror:
// the display's size and offered actions, the protocol with the web host,
// the control keys and the two-code keys' scan codes.  The web build runs it
// and assembles the result into the page, so the page has no copy of its own
// to keep in step.
//   page-constants > page-constants.js
#include <cstdio>
#include <cstring>

#include "hosts/PageProtocol.h"
#include "machine/Display.h"
#include "machine/Key.h"

namespace {

// The browser's name (KeyboardEvent.key) for each two-code key of the
// keyboard's table.
struct BrowserName {
  const char* Key;
  const char* Browser;
};
constexpr BrowserName BrowserNames[] = {
    {"F1", "F1"},         {"F2", "F2"},          {"F3", "F3"},         {"F4", "F4"},           {"F5", "F5"},
    {"F6", "F6"},         {"F7", "F7"},          {"F8", "F8"},         {"F9", "F9"},           {"F10", "F10"},
    {"F11", "F11"},       {"F12", "F12"},        {"Left", "ArrowLeft"}, {"Right", "ArrowRight"}, {"Up", "ArrowUp"},
    {"Down", "ArrowDown"}, {"Home", "Home"},     {"End", "End"},       {"PgUp", "PageUp"},     {"PgDn", "PageDown"},
    {"Ins", "Insert"},    {"Del", "Delete"},
};

const char* BrowserNameOf(const char* key) {
  for (const BrowserName& name : BrowserNames)
    if (std::strcmp(name.Key, key) == 0) return name.Browser;
  return nullptr;
}

}  // namespace

int main() {
  FILE* out = stdout;
  std::fprintf(out,
               "  // Written by web/PageConstants.cpp from hosts/PageProtocol.h, machine/Key.h and\n"
               "  // machine/Display.h: change them there.\n");
  std::fprintf(out, "  const DisplayWidth = %d;\n  const DisplayHeight = %d;\n", DisplayWidth, DisplayHeight);
  std::fprintf(out, "  // Records handed to the program: kind and three values (hosts/PageProtocol.h).\n");
  std::fprintf(out,
               "  const EventPointer = %d, EventButtons = %d, EventCharacter = %d, EventTwoCode = %d, EventBreak = %d, "
               "EventClose = %d;\n",
               EventPointer, EventButtons, EventCharacter, EventTwoCode, EventBreak, EventClose);
  std::fprintf(out, "  const RecordInts = %d;\n", PageRecordInts);
  std::fprintf(out, "  // What the program offers besides clicking (machine/Display.h).\n");
  std::fprintf(out, "  const ActionUndo = %d, ActionKeep = %d;\n", DisplayActionUndo, DisplayActionKeep);
  std::fprintf(out, "  // The second codes of the two-code keys (PC scan codes), by DOM key name.\n");
  std::fprintf(out, "  const TwoCodeKeys = {\n");
  for (const TwoCodeKeyName& key : TwoCodeKeys) {
    const char* browser = BrowserNameOf(key.Name);
    if (!browser) {
      std::fprintf(stderr, "page-constants: the two-code key %s has no browser name\n", key.Name);
      return 1;
    }
    std::fprintf(out, "    %s: 0x%02X,\n", browser, key.Scan);
  }
  std::fprintf(out, "  };\n");
  std::fprintf(out, "  const ControlKeys = { Enter: %d, Escape: %d, Backspace: %d, Tab: %d };\n", PageEnter, KeyEscape,
               KeyBackspace, KeyTab);
  return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
}
