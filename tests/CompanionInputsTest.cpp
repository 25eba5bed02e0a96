// What the companion programs take from outside: the scripted editor's
// events file and command line, and the file names the inspector prints.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "system/ShownText.h"
#include "tests/RunProgram.h"
#include "tests/TrackFileTestSupport.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

RunResult RunIn(const std::string& dir, const std::vector<std::string>& argv, const std::string& input = "") {
  RunOptions options;
  options.WorkDir = dir;
  options.Stdin = input;
  options.TimeoutSeconds = 20;  // a read without end stops here, as a failure
  return RunProgram(argv, options);
}

// A sparse file of `size` zero bytes.
std::string SparseFile(const std::string& dir, off_t size) {
  const std::string path = dir + "/big.txt";
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(ftruncate(fd, size), 0);
  close(fd);
  return path;
}

constexpr off_t EventsLimit = 64L * 1024 * 1024;

struct EventsCase {
  const char* Rule;
  std::function<std::string(const std::string& dir)> Make;  // returns the events path
  const char* Message;
};

// An events file that could block or never end is refused at once, before
// the first question; one within the limit is read (and here found
// malformed: it is all zero bytes).
TEST(ScriptedEditorEvents, FileThatIsNoRegularFileOrTooLargeIsRefusedWithStatusTwo) {
  const EventsCase cases[] = {
      {"FIFO without a writer",
       [](const std::string& dir) {
         mkfifo((dir + "/fifo.txt").c_str(), 0644);
         return dir + "/fifo.txt";
       },
       "cannot read "},
      {"endless device", [](const std::string&) { return std::string("/dev/zero"); }, "is not a regular file"},
      {"folder",
       [](const std::string& dir) {
         mkdir((dir + "/folder.txt").c_str(), 0755);
         return dir + "/folder.txt";
       },
       "is a folder"},
      {"one byte past 64 MiB", [](const std::string& dir) { return SparseFile(dir, EventsLimit + 1); },
       "larger than 64 MiB"},
      {"exactly 64 MiB", [](const std::string& dir) { return SparseFile(dir, EventsLimit); }, "malformed event"},
  };
  for (const EventsCase& c : cases) {
    const std::string dir = FreshDir();
    const std::string events = c.Make(dir);
    const RunResult run = RunIn(dir, {ScriptedEditor(), events}, "OVAL\n15\n118\n");
    EXPECT_EQ(run.Status, 2) << c.Rule << ": " << run.Err;
    EXPECT_EQ(run.Out, "") << c.Rule << ": refused before the first question";
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.Rule << ": " << run.Err;
    unlink((dir + "/big.txt").c_str());
  }
}

TEST(ScriptedEditorEvents, HelpPrintsTheUsageAndExitsWithZero) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               std::vector<std::string>{"events.txt", "--help"}}) {
    const std::string dir = FreshDir();
    std::vector<std::string> argv{ScriptedEditor()};
    argv.insert(argv.end(), args.begin(), args.end());
    const RunResult run = RunIn(dir, argv);
    EXPECT_EQ(run.Status, 0) << args.back() << run.Err;
    EXPECT_EQ(run.Out.rfind("usage: velmora-trackedit-scripted EVENTS", 0), 0u) << run.Out;
    EXPECT_NE(run.Out.find("--screenshot"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err, "");
  }
}

// The window editor too: --help is no usage error.  It is answered before
// any display is looked for, and an unknown option still is an error (2).
TEST(WindowEditorOptions, HelpPrintsTheUsageAndExitsWithZero) {
  const std::string dir = FreshDir();
  const RunResult help = RunIn(dir, {WindowEditor(), "--help"});
  EXPECT_EQ(help.Status, 0) << help.Err;
  EXPECT_NE(help.Out.find("usage: "), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("--record BASE"), std::string::npos) << help.Out;
  EXPECT_EQ(help.Err, "");
  const RunResult wrong = RunIn(dir, {WindowEditor(), "--frobnicate"});
  EXPECT_EQ(wrong.Status, 2);
  EXPECT_EQ(wrong.Out, "");
  EXPECT_NE(wrong.Err.find("usage: "), std::string::npos) << wrong.Err;
}

struct NameCase {
  const char* Rule;
  std::string Name;      // the file's name as bytes
  std::string Json;      // the name as python's json.dumps gives it back (ASCII)
  std::string Terminal;  // the name as the text output shows it
};

const NameCase NameCases[] = {
    {"invalid UTF-8", "\xff\xfe.92s", "\"\\ufffd\\ufffd.92s\"", "\\xFF\\xFE.92s"},
    {"escape sequences", "\x1b[31mred\x1b[0m.92s", "\"\\u001b[31mred\\u001b[0m.92s\"",
     "\\x1B[31mred\\x1B[0m.92s"},
    {"line break and tab", "two\nlines\t.92s", "\"two\\nlines\\t.92s\"", "two\\x0Alines\\x09.92s"},
    {"C1 control (CSI)", "\xc2\x9b" "2J.92s", "\"\\u009b2J.92s\"", "\\u009B2J.92s"},
    {"quote and backslash", "a\"b\\c.92s", "\"a\\\"b\\\\c.92s\"", "a\"b\\c.92s"},
    {"cut UTF-8 sequence", "\xe2\x82.92s", "\"\\ufffd\\ufffd.92s\"", "\\xE2\\x82.92s"},
    {"overlong form", "\xc0\xaf.92s", "\"\\ufffd\\ufffd.92s\"", "\\xC0\\xAF.92s"},
    {"surrogate", "\xed\xa0\x80.92s", "\"\\ufffd\\ufffd\\ufffd.92s\"", "\\xED\\xA0\\x80.92s"},
    {"valid accents stay", "\xc3\xa9t\xc3\xa9.92s", "\"\\u00e9t\\u00e9.92s\"", "\xc3\xa9t\xc3\xa9.92s"},
};

// Each line of `json` through python's strict parser (and its strict UTF-8
// decoding); the "file" member of each back as ASCII JSON, one a line.
RunResult ParsedByPython(const std::string& json) {
  const std::string program =
      "import json, sys\n"
      "text = sys.stdin.buffer.read().decode('utf-8')\n"
      "for line in text.split('\\n')[:-1]:\n"
      "    print(json.dumps(json.loads(line)['file']))\n";
  RunOptions options;
  options.Stdin = json;
  options.TimeoutSeconds = 20;
  return RunProgram({"/usr/bin/python3", "-c", program}, options);
}

// Sound, faulty and unreadable files alike, whatever bytes their names hold.
TEST(TrackInfoNames, JsonIsValidWhateverTheFileNameHolds) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3 to parse the JSON with";
  const Bytes track = AllGrassExampleFile();
  for (const char* kind : {"sound", "faulty", "unreadable"}) {
    const std::string dir = FreshDir();
    std::vector<std::string> argv{Inspector(), "--json"};
    std::string expected;
    for (const NameCase& c : NameCases) {
      if (std::string(kind) != "unreadable") {
        Bytes bytes = track;
        if (std::string(kind) == "faulty") bytes[0] = 'X';
        WriteFile(dir + "/" + c.Name, std::string(bytes.begin(), bytes.end()));
      }
      argv.push_back(c.Name);
      expected += c.Json + "\n";
    }
    const RunResult run = RunIn(dir, argv);
    const RunResult parsed = ParsedByPython(run.Out);
    EXPECT_EQ(parsed.Status, 0) << kind << ": " << parsed.Err << "\n" << run.Out;
    EXPECT_EQ(parsed.Out, expected) << kind;
  }
}

// The text output and the messages show a name's control characters and
// stray bytes escaped: nothing of the name drives the terminal.
TEST(TrackInfoNames, TextOutputShowsControlCharactersOfANameEscaped) {
  const Bytes track = AllGrassExampleFile();
  for (const NameCase& c : NameCases) {
    const std::string dir = FreshDir();
    WriteFile(dir + "/" + c.Name, std::string(track.begin(), track.end()));
    const RunResult sound = RunIn(dir, {Inspector(), c.Name});
    EXPECT_EQ(sound.Status, 0) << c.Rule << sound.Err;
    EXPECT_EQ(sound.Out.rfind(c.Terminal + ": sound track", 0), 0u) << c.Rule << ": " << sound.Out;
    const RunResult missing = RunIn(dir, {Inspector(), "missing-" + c.Name});
    EXPECT_EQ(missing.Err.rfind("velmora-trackinfo: missing-" + c.Terminal + ": cannot read", 0), 0u)
        << c.Rule << ": " << missing.Err;
    for (const std::string& shown : {sound.Out, missing.Err}) {
      for (size_t i = 0; i < shown.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(shown[i]);
        EXPECT_FALSE((byte < 0x20 && byte != '\n') || byte == 0x7F) << c.Rule << ": byte " << int(byte) << " shown";
        EXPECT_FALSE(byte == 0xC2 && i + 1 < shown.size() && (shown[i + 1] & 0xE0) == 0x80) << c.Rule << ": C1 shown";
      }
    }
  }
}

// The one rule, shared by every program: ShownText gives each name the
// inspector's text form.
TEST(ShownText, EscapesControlCharactersAndStrayBytesAsTheInspectorShowsThem) {
  for (const NameCase& c : NameCases) {
    char out[256];
    EXPECT_EQ(std::string(ShownText(c.Name.data(), c.Name.size(), out, sizeof out)), c.Terminal) << c.Rule;
  }
  // Too little room: cut before an escape or a character, never inside one.
  char small[6];
  EXPECT_EQ(std::string(ShownText("ab\x1b" "c", small, sizeof small)), "ab");
  EXPECT_EQ(std::string(ShownText("abcd\xc3\xa9", small, sizeof small)), "abcd");
}

// No byte of `text` is a control character (a line break aside), C1 included.
std::string FirstControl(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F ||
        (byte == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80))
      return "byte " + std::to_string(byte) + " at " + std::to_string(i);
  }
  return "";
}

// The editor's messages name folders, files, tracks, events files and
// records; each shows their control characters escaped, as the inspector does.
TEST(EditorMessages, EveryPathAndNameShowsItsControlCharactersEscaped) {
  const std::string events =
      "key Enter\nclick 10 10\nclick 20 20\nclick 30 30\nclick 40 40\n"
      "click 50 50\nclick 60 60\nclick 70 70\nclick 80 80\nclick 100 50\n";
  const std::string answers = "15\n118\n3\n90\nhi\n";
  const std::string title = "\x1b]2;owned\x07";  // sets a terminal's title
  const std::string csi = "\xc2\x9b" "2J";        // C1: clears a terminal's screen
  struct Case {
    const char* Rule;
    std::function<RunResult(const std::string& dir)> Run;
    std::vector<std::string> Shown;  // on standard error
  };
  const Case cases[] = {
      {"the folder in the wrote line",
       [&](const std::string& dir) {
         const std::string folder = dir + "/" + title;
         mkdir(folder.c_str(), 0755);
         WriteFile(folder + "/events.txt", events);
         return RunIn(folder, {ScriptedEditor(), "events.txt"}, "OVAL\n" + answers);
       },
       {"/\\x1B]2;owned\\x07/OVAL.92s, "}},
      {"the track's name in the wrote line, its backup and its warnings",
       [&](const std::string& dir) {
         WriteFile(dir + "/events.txt", events);
         WriteFile(dir + "/" + csi + ".92s", "earlier");
         return RunIn(dir, {ScriptedEditor(), "events.txt", "--log-titles"}, csi + "\n" + answers);
       },
       {"/\\u009B2J.92s, ", "(kept as \\u009B2J.92s~)", "\n\\u009B2J.92s: warning: ",
        "title: Velmora track editor - \\u009B2J - "}},
      {"a missing events file", [&](const std::string& dir) { return RunIn(dir, {ScriptedEditor(), title}); },
       {"cannot read \\x1B]2;owned\\x07: "}},
      {"a malformed events file",
       [&](const std::string& dir) {
         WriteFile(dir + "/" + title, "no such event\n");
         return RunIn(dir, {ScriptedEditor(), title});
       },
       {"\\x1B]2;owned\\x07:1: malformed event"}},
      {"a screenshot's place that cannot take one",
       [&](const std::string& dir) {
         WriteFile(dir + "/events.txt", events);
         mkdir((dir + "/" + title).c_str(), 0755);
         return RunIn(dir, {ScriptedEditor(), "events.txt", "--screenshot", title}, "OVAL\n" + answers);
       },
       {"--screenshot \\x1B]2;owned\\x07: "}},
      {"a record that cannot be written",
       [&](const std::string& dir) {
         WriteFile(dir + "/events.txt", events);
         return RunIn(dir, {ScriptedEditor(), "events.txt", "--record", "missing/" + title}, "OVAL\n" + answers);
       },
       {"missing/\\x1B]2;owned\\x07"}},
  };
  for (const Case& c : cases) {
    const std::string dir = FreshDir();
    const RunResult run = c.Run(dir);
    for (const std::string& shown : c.Shown)
      EXPECT_NE(run.Err.find(shown), std::string::npos) << c.Rule << ": no " << shown << " in\n" << run.Err;
    EXPECT_EQ(FirstControl(run.Err), "") << c.Rule << ":\n" << run.Err;
  }
}

}  // namespace
