// Writes the page's constants (web/page.js) from the C++ tables they mirror:
// the display's size and offered actions, the protocol with the web host and
// its run folder, the control keys and the two-code keys' scan codes, the
// largest track file, the sender's outcomes and wait, the questions' prompts
// and the program's title.  The web build runs it and assembles the result
// into the page, so the page has no copy of its own to keep in step.
//   page-constants > page-constants.js
//   page-constants title > title.txt     the title alone (a line), for the HTML and the manifest
#include <cstdio>
#include <cstring>

#include "editor/Prompts.h"
#include "hosts/PageProtocol.h"
#include "link/Send.h"
#include "machine/Display.h"
#include "machine/Key.h"
#include "machine/WindowTitle.h"
#include "trackfile/Layout.h"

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

// `text` as a JavaScript string in double quotes.
void WriteString(FILE* out, const char* text) {
  std::fputc('"', out);
  for (const char* c = text; *c; ++c) {
    if (*c == '"' || *c == '\\') std::fputc('\\', out);
    std::fputc(*c, out);
  }
  std::fputc('"', out);
}

struct NamedText {
  const char* Name;
  const char* Text;
};
constexpr NamedText Prompts[] = {
    {"Name", PromptName}, {"Width", PromptWidth}, {"Height", PromptHeight},
    {"Laps", PromptLaps}, {"Angle", PromptAngle}, {"Comment", PromptComment},
};

struct NamedOutcome {
  const char* Name;
  LinkOutcome Outcome;
};
constexpr NamedOutcome Outcomes[] = {
    {"Sending", LinkOutcome::Sending},   {"Sent", LinkOutcome::Sent},       {"Refused", LinkOutcome::Refused},
    {"NoAnswer", LinkOutcome::NoAnswer}, {"Garbled", LinkOutcome::Garbled},
};

}  // namespace

int main(int argc, char** argv) {
  FILE* out = stdout;
  if (argc == 2 && std::strcmp(argv[1], "title") == 0) {
    std::fprintf(out, "%s\n", ProgramTitle);
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
  }
  std::fprintf(out,
               "  // Written by web/PageConstants.cpp from hosts/PageProtocol.h, machine/Key.h,\n"
               "  // machine/Display.h, trackfile/Layout.h, link/Send.h, editor/Prompts.h and\n"
               "  // machine/WindowTitle.h: change them there.\n");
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
  std::fprintf(out, "  // The run's working folder in the program's memory (hosts/PageProtocol.h).\n  const RunFolder = ");
  WriteString(out, PageRunFolder);
  std::fprintf(out, ";\n  // The largest track file, and the bytes the inspector is handed at most.\n");
  std::fprintf(out, "  const TrackFileSizeMax = %u;\n", static_cast<unsigned>(TrackFileSizeMax));
  std::fprintf(out, "  // What a send came to, and how long the sender waits for each answer (link/Send.h).\n");
  std::fprintf(out, "  const LinkOutcomes = {");
  for (const NamedOutcome& outcome : Outcomes)
    std::fprintf(out, " %s: %d,", outcome.Name, static_cast<int>(outcome.Outcome));
  std::fprintf(out, " };\n  const LinkWaitMs = %u;\n", static_cast<unsigned>(LinkWaitMsDefault));
  std::fprintf(out, "  // The questions' prompts as the console writes them.\n  const Prompts = {\n");
  for (const NamedText& prompt : Prompts) {
    std::fprintf(out, "    %s: ", prompt.Name);
    WriteString(out, prompt.Text);
    std::fprintf(out, ",\n");
  }
  std::fprintf(out, "  };\n  const ProgramTitle = ");
  WriteString(out, ProgramTitle);
  std::fprintf(out, ";\n");
  return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
}
