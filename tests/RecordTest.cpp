// Recorded sessions: a run with --record BASE writes BASE.events and
// BASE.answers, and the scripted editor given them makes the same file; the
// record changes nothing of the run; one edited line redoes one click; a
// record that cannot be written is reported once and the run goes on.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editor/Phases.h"
#include "events/Record.h"
#include "hosts/ScriptHost.h"
#include "machine/Keyboard.h"
#include "machine/MouseDriver.h"
#include "mouse/Mouse.h"
#include "tests/Dialogue.h"
#include "tests/RunProgram.h"
#include "tests/Terminal.h"

namespace {

const char* const OvalEvents =
    "click 120 40\nclick 360 40\nclick 430 80\nclick 440 120\nclick 430 160\nclick 360 200\n"
    "click 120 200\nclick 50 160\nclick 40 120\nclick 50 80\nclick 121 41\nkey Enter\n"
    "click 240 15\nclick 240 70\nclick 460 110\nclick 410 110\nclick 240 225\nclick 240 170\n"
    "click 20 110\nclick 70 110\nclick 200 40\n";

struct RecordCase {
  const char* Rule;
  std::string Events;
  std::string Answers;
};

struct Recorded {
  RunResult Plain, Recording, Replay;
  std::string PlainFile, RecordedFile, ReplayFile, Events, Answers;
};

Recorded RecordAndReplay(const RecordCase& c) {
  Recorded r;
  const std::string plainDir = FreshDir(), recordDir = FreshDir(), replayDir = FreshDir();
  r.Plain = RunScripted(plainDir, c.Events, c.Answers);
  r.Recording = RunScripted(recordDir, c.Events, c.Answers, {"--record", recordDir + "/session"});
  r.Events = ReadFileBytes(recordDir + "/session.events");
  r.Answers = ReadFileBytes(recordDir + "/session.answers");
  r.Replay = RunScripted(replayDir, r.Events, r.Answers);
  r.PlainFile = ReadFileBytes(plainDir + "/OVAL.92s");
  r.RecordedFile = ReadFileBytes(recordDir + "/OVAL.92s");
  r.ReplayFile = ReadFileBytes(replayDir + "/OVAL.92s");
  return r;
}

TEST(Record, ARecordedRunReplaysThroughTheScriptedEditorToTheSameFileAndChangesNothing) {
  const RecordCase cases[] = {
      {"the oval", OvalEvents, "OVAL\n30\n240\n3\n90\nA test oval\n"},
      {"answers asked again and edited at the terminal", OvalEvents,
       "OVAL\n14\n30\n100\n240\nx3\b\n3\n-45\ncomment \x1b" "after Esc \xc3\xa9t\xc3\xa9\n"},
      {"keys typed in the window begin the laps answer",
       std::string("click 60 60\nclick 200 60\nclick 200 90\nclick 60 90\nclick 61 61\nkey x\nkey 1\n") +
           "move 10 10\ndown left\nmove 11 12\nup left\nclick 20 20\nkey Backspace\nkey 4\n"
           "click 30 30\nclick 40 40\nclick 50 50\nclick 60 60\ndown right\nclick 70 70\nup right\n"
           "click 80 80\nkey U+00E9\nclick 90 90\nkey Backspace\nclick 100 50\nkey 2\n",
       "OVAL\n15\n118\n\n90\nhi\n"},
      {"two presses between two reads, the pointer moved in between",
       std::string("move 100 100\ndown left\nup left\nmove 150 100\ndown left\nup left\nmove 150 150\n") +
           "click 100 150\nkey Esc\n" + "click 10 10\nclick 20 20\nclick 30 30\nclick 40 40\n"
           "click 50 50\nclick 60 60\nclick 70 70\nclick 80 80\nclick 100 100\n",
       "OVAL\n15\n118\n3\n90\nhi\n"},
  };
  for (const RecordCase& c : cases) {
    const Recorded r = RecordAndReplay(c);
    ASSERT_EQ(r.Plain.Status, 0) << c.Rule << r.Plain.Out << r.Plain.Err;
    ASSERT_FALSE(r.PlainFile.empty()) << c.Rule;
    EXPECT_EQ(r.Recording.Status, 0) << c.Rule;
    EXPECT_EQ(r.Recording.Out, r.Plain.Out) << c.Rule << ": the dialogue is the same with a record";
    // The closing report names each run's own folder; what follows it must match.
    const auto afterReport = [](const std::string& err) { return err.substr(err.find('\n') + 1); };
    EXPECT_EQ(r.Recording.Err.rfind("wrote ", 0), 0u) << c.Rule << r.Recording.Err;
    EXPECT_EQ(afterReport(r.Recording.Err), afterReport(r.Plain.Err)) << c.Rule;
    EXPECT_TRUE(r.RecordedFile == r.PlainFile) << c.Rule << ": the record changed the file";
    EXPECT_EQ(r.Replay.Status, 0) << c.Rule << r.Replay.Out << r.Replay.Err;
    EXPECT_TRUE(r.ReplayFile == r.PlainFile) << c.Rule << ": the replay makes another file\n" << r.Events;
    EXPECT_EQ(r.Replay.Out, r.Plain.Out) << c.Rule;
  }
}

TEST(Record, EditingTheLineOfOneClickRedoesThatClickOnly) {
  const Recorded r = RecordAndReplay({"the oval", OvalEvents, "OVAL\n30\n240\n3\n90\nA test oval\n"});
  ASSERT_FALSE(r.PlainFile.empty());
  // Marker 1's first point is the first position read after the key.
  std::string events = r.Events;
  const size_t key = events.find("key Enter\n");
  ASSERT_NE(key, std::string::npos) << events;
  const size_t move = events.find("move 240 15\n", key);
  ASSERT_NE(move, std::string::npos) << events;
  events.replace(move, 12, "move 250 15\n");
  const std::string dir = FreshDir();
  const RunResult replay = RunScripted(dir, events, r.Answers);
  ASSERT_EQ(replay.Status, 0) << replay.Err;
  const std::string fixed = ReadFileBytes(dir + "/OVAL.92s");
  ASSERT_EQ(fixed.size(), r.PlainFile.size());
  std::vector<size_t> differing;
  for (size_t i = 0; i < fixed.size(); ++i)
    if (fixed[i] != r.PlainFile[i]) differing.push_back(i);
  // Marker 1's x1 (offset 114, BE16 240 -> 250) and the checksum.
  const size_t checksum = fixed.size() - 2;
  for (size_t at : differing) EXPECT_TRUE(at == 115 || at >= checksum) << "byte " << at << " changed";
  EXPECT_EQ(static_cast<uint8_t>(fixed[114]), 0x00);
  EXPECT_EQ(static_cast<uint8_t>(fixed[115]), 250);
}

TEST(Record, ARecordThatCannotBeWrittenIsReportedOnceAndTheRunGoesOn) {
  // An all-grass track: its file (156 bytes) fits under the size limit of
  // the last case, its record does not.
  const std::string events =
      "key Enter\nclick 10 10\nclick 20 20\nclick 30 30\nclick 40 40\nclick 50 50\nclick 60 60\n"
      "click 70 70\nclick 80 80\nclick 100 50\n";
  const std::string answers = "OVAL\n15\n118\n3\n90\nhi\n";
  struct FailureCase {
    const char* Rule;
    const char* Base;  // in the run's folder
    std::function<void(const std::string& base)> Prepare;
    long FileSizeLimit;
    const char* Reason;
  };
  const FailureCase cases[] = {
      {"a folder that does not exist", "no/such/folder/session", [](const std::string&) {}, -1,
       "No such file or directory"},
      {"a folder where the events go", "session",
       [](const std::string& base) { mkdir((base + ".events").c_str(), 0755); }, -1, "Is a directory"},
      {"a FIFO where the events go, no reader", "session",
       [](const std::string& base) { mkfifo((base + ".events").c_str(), 0644); }, -1, ""},
      {"the file grows beyond the size limit", "session", [](const std::string&) {}, 200, "File too large"},
  };
  const std::string plainDir = FreshDir();
  const RunResult plain = RunScripted(plainDir, events, answers);
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  for (const FailureCase& c : cases) {
    const std::string dir = FreshDir();
    const std::string base = dir + "/" + c.Base;
    c.Prepare(base);
    {
      std::ofstream script(dir + "/events.txt");
      script << events;
    }
    RunOptions options;
    options.Stdin = answers;
    options.WorkDir = dir;
    options.FileSizeLimit = c.FileSizeLimit;
    options.TimeoutSeconds = 20;
    const RunResult run = RunProgram({ScriptedEditor(), dir + "/events.txt", "--record", base}, options);
    EXPECT_EQ(run.Status, 0) << c.Rule << ": " << run.Err;
    EXPECT_EQ(run.Out, plain.Out) << c.Rule;
    const std::string line = "velmora-trackedit-scripted: cannot record to " + base + ".events: ";
    EXPECT_EQ(run.Err.rfind(line, 0), 0u) << c.Rule << ": " << run.Err;
    EXPECT_NE(run.Err.find(c.Reason), std::string::npos) << c.Rule << ": " << run.Err;
    // Then as without a record, the closing report naming this run's folder.
    std::string plainErr = plain.Err;
    plainErr.replace(plainErr.find(plainDir), plainDir.size(), dir);
    EXPECT_EQ(run.Err.substr(run.Err.find('\n') + 1), plainErr) << c.Rule << ": one line, then as without a record";
    EXPECT_TRUE(ReadFileBytes(dir + "/OVAL.92s") == ReadFileBytes(plainDir + "/OVAL.92s")) << c.Rule;
  }
}

TEST(Record, EveryKeyAHostHandsOverHasANameThatGivesItBack) {
  std::vector<Key> keys = {ControlKey(KeyEnter), ControlKey(KeyEscape), ControlKey(KeyBackspace), ControlKey(KeyTab),
                           ControlKey(3), ControlKey(0x7F), CharacterKey(" ", 1), CharacterKey("\xc3\xa9", 2),
                           CharacterKey("\xe2\x82\xac", 3), CharacterKey("\xf0\x9f\x98\x80", 4), TwoCodeKey(0x3B),
                           TwoCodeKey(0x86), TwoCodeKey(0x53)};
  for (char c = '!'; c <= '~'; ++c) keys.push_back(CharacterKey(&c, 1));
  for (const Key& key : keys) {
    char name[16];
    ASSERT_TRUE(KeyName(key, name, sizeof name)) << int(key.Code) << "/" << int(key.Scan);
    Key back;
    ASSERT_TRUE(KeyByName(name, back)) << name;
    EXPECT_EQ(back.Code, key.Code) << name;
    EXPECT_EQ(back.Scan, key.Scan) << name;
    EXPECT_EQ(std::string(back.Text, back.Length), std::string(key.Text, key.Length)) << name;
  }
  Key key;
  for (const char* bad : {"U+", "U+0", "U+D800", "U+110000", "U+1234567", "U+12G4"})
    EXPECT_FALSE(KeyByName(bad, key)) << bad;
  EXPECT_FALSE(KeyName(CharacterKey("\xc3", 1), key.Text, 16)) << "a broken character has no name";
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

const std::string GrassEvents =
    "key Enter\nclick 10 10\nclick 20 20\nclick 30 30\nclick 40 40\nclick 50 50\nclick 60 60\n"
    "click 70 70\nclick 80 80\nclick 100 50\n";
const std::string GrassAnswers = "OVAL\n15\n118\n3\n90\nhi\n";

// A record is written like a track file: unseen while the run goes, then
// put in place.  It never replaces what the run replays (refused with
// status 2 before the first question), never writes through a link (the
// link itself is replaced), says so when it replaces an earlier record, and
// a run ended by a signal leaves the earlier record as it was.
TEST(Record, ARecordIsPutInPlaceWholeAndNeverTakesAwayWhatTheRunReplays) {
  {
    // --record first while replaying first.events, and with first.answers
    // as standard input.
    const std::string dir = FreshDir();
    WriteText(dir + "/first.events", GrassEvents);
    WriteText(dir + "/first.answers", GrassAnswers);
    const RunResult events = RunScripted(dir, GrassEvents, GrassAnswers, {});
    ASSERT_EQ(events.Status, 0);
    RunOptions options;
    options.WorkDir = dir;
    const std::string editor = ScriptedEditor();
    const RunResult replayed = RunProgram({editor, dir + "/first.events", "--record", dir + "/first"}, options);
    EXPECT_EQ(replayed.Status, 2) << replayed.Err;
    EXPECT_EQ(replayed.Out, "");
    EXPECT_NE(replayed.Err.find("first.events is the events file being replayed"), std::string::npos) << replayed.Err;
    const RunResult answers = RunProgram(
        {"/bin/sh", "-c", "exec \"$0\" events.txt --record first <first.answers", editor}, options);
    EXPECT_EQ(answers.Status, 2) << answers.Err;
    EXPECT_EQ(answers.Out, "");
    EXPECT_NE(answers.Err.find("first.answers is the answers (standard input) being replayed"), std::string::npos)
        << answers.Err;
    EXPECT_EQ(ReadFileBytes(dir + "/first.events"), GrassEvents);
    EXPECT_EQ(ReadFileBytes(dir + "/first.answers"), GrassAnswers);
  }
  const std::string plainDir = FreshDir();
  const RunResult plain = RunScripted(plainDir, GrassEvents, GrassAnswers, {"--record", plainDir + "/run"});
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  const std::string record = ReadFileBytes(plainDir + "/run.events");
  ASSERT_FALSE(record.empty());
  {
    // Links at the record's places: replaced, their targets untouched.
    const std::string dir = FreshDir();
    WriteText(dir + "/elsewhere", "not a record");
    ASSERT_EQ(symlink("elsewhere", (dir + "/run.events").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (dir + "/run.answers").c_str()), 0);
    const RunResult run = RunScripted(dir, GrassEvents, GrassAnswers, {"--record", dir + "/run"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadFileBytes(dir + "/elsewhere"), "not a record");
    EXPECT_FALSE(FileExists(dir + "/nowhere"));
    struct stat info;
    ASSERT_EQ(lstat((dir + "/run.events").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadFileBytes(dir + "/run.events"), record);
    EXPECT_EQ(ReadFileBytes(dir + "/run.answers"), GrassAnswers);
  }
  {
    // An earlier record: named at the start, replaced at the end; a run
    // ended by a signal leaves it as it was, and nothing else.
    const std::string dir = FreshDir();
    WriteText(dir + "/run.events", "earlier events");
    WriteText(dir + "/run.answers", "earlier answers");
    const std::string said = "velmora-trackedit-scripted: the record replaces the earlier " + dir +
                             "/run.events and " + dir + "/run.answers when the run ends\n";
    WriteText(dir + "/events.txt", GrassEvents);
    RunOptions options;
    options.WorkDir = dir;
    options.Stdin = "OVAL\n15\n118\n";
    options.KeepStdinOpen = true;
    options.InterruptOnText = "Number of lap";
    const RunResult stopped =
        RunProgram({ScriptedEditor(), dir + "/events.txt", "--record", dir + "/run"}, options);
    EXPECT_EQ(stopped.Status, 255) << stopped.Err;
    EXPECT_EQ(stopped.Err, said);
    EXPECT_EQ(ReadFileBytes(dir + "/run.events"), "earlier events");
    EXPECT_EQ(ReadFileBytes(dir + "/run.answers"), "earlier answers");
    EXPECT_EQ(ListDir(dir), (std::vector<std::string>{"events.txt", "run.answers", "run.events"}));
    const RunResult run = RunScripted(dir, GrassEvents, GrassAnswers, {"--record", dir + "/run"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err.rfind(said, 0), 0u) << run.Err;
    EXPECT_EQ(ReadFileBytes(dir + "/run.events"), record);
    EXPECT_EQ(ReadFileBytes(dir + "/run.answers"), GrassAnswers);
  }
}

// A window hands input over whenever it comes, not at the scripted host's
// pace: a move may arrive at the very request after a click was seen.  The
// record must still replay to the positions the program used: a click
// awaited and its position read at once (a marker point), and a press
// counted after the pointer moved on since the position was read (a centre
// point).
TEST(Record, InputArrivingAtTheWindowsPaceReplaysToThePositionsTheProgramUsed) {
  const std::string base = FreshDir() + "/session";
  ResetMouseDriverForTests();
  ClearKeyboard();
  ASSERT_TRUE(ScriptHostLoad(""));
  RecordStart("test", base.c_str());
  MouseReset();
  MouseSetRange(0, 0, 632, 472);
  // A marker point: the press is seen with the pointer at (100, 50), and the
  // pointer has moved on to (105, 55) when the position is read.
  PostPointer(100, 50);
  PostButtons(ButtonLeft);
  ASSERT_EQ(MouseButtonCode(), 1);
  PostPointer(105, 55);
  int16_t markerX, markerY;
  MouseGetPosition(markerX, markerY);
  PostButtons(0);
  ASSERT_EQ(MouseButtonCode(), 0);
  uint8_t count = 0;
  MouseLeftPresses(1, count);  // the count starts afresh
  // A centre point: the position read is (200, 60); the pointer moves on
  // and is clicked before the press count is asked, so the press is counted
  // in the next pass, after the new position is read.
  PostPointer(200, 60);
  int16_t centreX, centreY;
  MouseGetPosition(centreX, centreY);
  PostPointer(210, 70);
  PostButtons(ButtonLeft);
  PostButtons(0);
  MouseLeftPresses(1, count);
  ASSERT_EQ(count, 0);
  MouseGetPosition(centreX, centreY);
  ASSERT_EQ(centreX, 210);
  MouseLeftPresses(1, count);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(MouseButtonCode(), 0);
  RecordFlush();
  RecordStopForTests();
  const std::string events = ReadFileBytes(base + ".events");

  // The replay, as the phases ask.
  ResetMouseDriverForTests();
  ASSERT_TRUE(ScriptHostLoad(events.c_str())) << events;
  MouseReset();
  MouseSetRange(0, 0, 632, 472);
  WaitLeftClick();
  int16_t x, y;
  MouseGetPosition(x, y);
  EXPECT_EQ(x, markerX) << events;
  EXPECT_EQ(y, markerY) << events;
  WaitRelease();
  MouseLeftPresses(1, count);
  bool counted = false;
  for (int pass = 0; pass < 100 && !counted; ++pass) {
    MouseGetPosition(x, y);
    MouseLeftPresses(1, count);
    counted = count != 0;
    KeyWaiting();
  }
  ASSERT_TRUE(counted) << events;
  EXPECT_EQ(x, centreX) << events;
  EXPECT_EQ(y, centreY) << events;
}

// At a terminal the console edits the line itself: cursor and function keys
// arrive as escape sequences and leave nothing, Backspace removes a
// character.  The record holds what reached the line, so that replayed
// from a file, where ESC is always the Esc key, it gives the same answers.
TEST(Record, AnswersTypedAtATerminalReplayFromAFileToTheSameTrack) {
  const std::string dir = FreshDir();
  {
    std::ofstream events(dir + "/events.txt");
    events << OvalEvents;
  }
  const std::vector<std::pair<std::string, std::string>> steps = {
      {NamePrompt, "OVA\x1b[DL\r"},
      {WidthPrompt, "3\x7f" "30\r"},
      {HeightPrompt, "240\r"},
      {LapsPrompt, "\x1bOP3\r"},
      {AnglePrompt, "-9\x7f" "90\r"},
      {CommentPrompt, "caf\xc3\xa9 \x1b[Aok\r"},
  };
  const auto [status, out] =
      RunOnTerminal({ScriptedEditor(), "events.txt", "--record", "session"}, dir, steps);
  ASSERT_EQ(status, 0) << out;
  const std::string file = ReadFileBytes(dir + "/OVAL.92s");
  ASSERT_FALSE(file.empty()) << out;
  const std::string answers = ReadFileBytes(dir + "/session.answers");
  EXPECT_EQ(answers.find("\x1b"), std::string::npos) << "a cursor key in the record: " << answers;

  const std::string replayDir = FreshDir();
  const RunResult replay = RunScripted(replayDir, OvalEvents, answers);
  ASSERT_EQ(replay.Status, 0) << replay.Out << replay.Err;
  EXPECT_TRUE(ReadFileBytes(replayDir + "/OVAL.92s") == file) << "answers recorded: " << answers;
  const std::string plainDir = FreshDir();
  const RunResult typed = RunScripted(plainDir, OvalEvents, "OVAL\n30\n240\n3\n-90\ncaf\xc3\xa9 ok\n");
  ASSERT_EQ(typed.Status, 0);
  EXPECT_TRUE(ReadFileBytes(plainDir + "/OVAL.92s") == file) << "the terminal's edits gave other answers: " << answers;
}

}  // namespace
