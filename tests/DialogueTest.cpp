// Full runs of the scripted editor for the opening dialogue: the exact bytes
// of its prompts and re-asks, and how a bad answer or the end of input ends it;
// and the number questions of an opened track, which all ask the same way.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "tests/Dialogue.h"
#include "tests/PngRead.h"
#include "tests/RunProgram.h"

namespace {

// The answers after the opening ones, for whatever the closing questions are.
const std::string ClosingAnswers = "3\n90\nhi\n";

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

bool EndsWithRunError(const std::string& out, int code) {
  char pattern[64];
  std::snprintf(pattern, sizeof pattern, "Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\\.\n$", code);
  return std::regex_search(out, std::regex(pattern));
}

TEST(OpeningDialogue, OutOfRangeSizesAskAgainWithTheSamePrompt) {
  const std::string dir = FreshDir();
  // Width: 14, 41, -20, 100000 and $29 (41) are refused, $0F (15) is taken;
  // height: 117 and 481 refused, 118 taken.
  const RunResult run = RunScripted(dir, EndDrawing, "OVAL\n14\n41\n-20\n100000\n$29\n$0F\n117\n481\n118\n" + ClosingAnswers);
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(run.Out.substr(0, NamePrompt.size() + 6 * WidthPrompt.size() + 3 * HeightPrompt.size()),
            NamePrompt + Repeat(WidthPrompt, 6) + Repeat(HeightPrompt, 3));
}

TEST(OpeningDialogue, LimitsOfTheRangesAreTaken) {
  for (const char* sizes : {"15\n118\n", "40\n480\n"}) {
    const std::string dir = FreshDir();
    const RunResult run = RunScripted(dir, EndDrawing, std::string("T\n") + sizes + ClosingAnswers);
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    EXPECT_EQ(run.Out.substr(0, NamePrompt.size() + WidthPrompt.size() + HeightPrompt.size()),
              NamePrompt + WidthPrompt + HeightPrompt);
  }
}

TEST(OpeningDialogue, EmptyLinesAtANumberQuestionWaitWithoutAskingAgain) {
  const std::string dir = FreshDir();
  const RunResult run = RunScripted(dir, EndDrawing, "OVAL\n\n   \n15\n\n118\n" + ClosingAnswers);
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(run.Out.substr(0, NamePrompt.size() + WidthPrompt.size() + HeightPrompt.size() + 1),
            NamePrompt + WidthPrompt + HeightPrompt + run.Out[NamePrompt.size() + WidthPrompt.size() + HeightPrompt.size()]);
  EXPECT_EQ(run.Out.find(WidthPrompt + WidthPrompt), std::string::npos);
  EXPECT_EQ(run.Out.find(HeightPrompt + HeightPrompt), std::string::npos);
}

TEST(OpeningDialogue, ANonNumberEndsTheRunWithError106BeforeTheDisplayOpens) {
  struct Case { std::string Input; std::string Out; };
  const Case cases[] = {
      {"OVAL\nabc\n", NamePrompt + WidthPrompt},
      {"OVAL\n12x\n", NamePrompt + WidthPrompt},
      {"OVAL\n2147483648\n", NamePrompt + WidthPrompt},
      {"OVAL\n+\n", NamePrompt + WidthPrompt},
      {"OVAL\n15\n$\n", NamePrompt + WidthPrompt + HeightPrompt},
  };
  for (const Case& c : cases) {
    const std::string dir = FreshDir();
    const RunResult run = RunScripted(dir, EndDrawing, c.Input, {"--screenshot", dir + "/shot.png"});
    EXPECT_EQ(run.Status, 106) << c.Input;
    EXPECT_EQ(run.Out.substr(0, c.Out.size()), c.Out) << c.Input;
    EXPECT_EQ(run.Out, c.Out + "Runtime error 106 at 0000:0106.\n") << "the report, byte for byte";
    EXPECT_TRUE(LeftBehind(dir).empty()) << "the display never opened, nothing was written";
  }
}

// With a track opened, every number question shows the old value, which an
// empty answer keeps; a reply that is no number still ends the run at a size
// question and is still asked again at the laps and the angle.
TEST(OpenedTrackDialogue, ANonNumberEndsTheRunAtASizeQuestionAndIsAskedAgainAtTheLapsAndTheAngle) {
  const std::string oval = std::string(VELMORA_SOURCE_DIR) + "/tests/golden/oval.92s";
  const std::string name = NamePrompt + "[OVAL] ", width = WidthPrompt + "[30] ", height = HeightPrompt + "[240] ";
  const std::string laps = LapsPrompt + "[3] ", angle = AnglePrompt + "[90] ";
  const std::string comment = CommentPrompt + "[A test oval] ";
  struct Case { std::string Answers; int Status; std::string Out; };
  const Case cases[] = {
      {"\nabc\n", 106, name + width + "Runtime error 106 at 0000:0106.\n"},
      {"\n  \n$\n", 106, name + width + height + "Runtime error 106 at 0000:0106.\n"},
      {"\n\n\nabc\n7\n\n\n", 0, name + width + height + laps + laps + angle + comment},
      {"\n\n\n\n1.5\n-45\n\n", 0, name + width + height + laps + angle + angle + comment},
  };
  for (const Case& c : cases) {
    const std::string dir = FreshDir();
    const RunResult run = RunScripted(dir, "key Enter\ndown middle\nup middle\n", c.Answers, {"--open", oval});
    EXPECT_EQ(run.Status, c.Status) << c.Answers << run.Err;
    EXPECT_EQ(run.Out, c.Out) << c.Answers;
  }
}

TEST(OpeningDialogue, EndOfInputAtAnyOpeningQuestionIsAFailedRead) {
  for (const char* input : {"", "OVAL\n", "OVAL\n\n\n", "OVAL\n15\n"}) {
    const std::string dir = FreshDir();
    const RunResult run = RunScripted(dir, EndDrawing, input);
    EXPECT_EQ(run.Status, 100) << input;
    EXPECT_TRUE(EndsWithRunError(run.Out, 100)) << run.Out;
    EXPECT_TRUE(LeftBehind(dir).empty());
  }
}

TEST(OpeningDialogue, LongNameIsCutToEightCharactersWithoutAMessage) {
  const std::string dir = FreshDir();
  const RunResult run = RunScripted(dir, EndDrawing, "ABCDEFGHIJ\n15\n118\n" + ClosingAnswers, {"--log-titles"});
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(run.Out.substr(0, NamePrompt.size() + WidthPrompt.size()), NamePrompt + WidthPrompt);
  EXPECT_NE(run.Err.find("title: Velmora track editor - ABCDEFGH"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find("ABCDEFGHI"), std::string::npos) << run.Err;
}

TEST(OpeningDialogue, NameWithAPathSeparatorIsAskedAgain) {
  const std::string dir = FreshDir();
  const RunResult run = RunScripted(dir, EndDrawing, "../evil\nsub\\dir\nOVAL\n15\n118\n" + ClosingAnswers, {"--log-titles"});
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(run.Out.substr(0, 3 * NamePrompt.size() + WidthPrompt.size()), Repeat(NamePrompt, 3) + WidthPrompt);
  EXPECT_NE(run.Err.find("title: Velmora track editor - OVAL"), std::string::npos);
  for (const std::string& name : LeftBehind(dir)) EXPECT_EQ(name.find("evil"), std::string::npos);
}

TEST(OpeningDialogue, TheGreenAreaHasTheChosenSizeAndTheRestStaysBlack) {
  const std::string dir = FreshDir();
  const RunResult run = RunScripted(dir, EndDrawing, "OVAL\n20\n300\n" + ClosingAnswers, {"--screenshot", dir + "/shot.png"});
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  Picture shot;
  ASSERT_TRUE(ReadPng(dir + "/shot.png", shot));
  ASSERT_EQ(shot.Width, 640);
  ASSERT_EQ(shot.Height, 480);
  const uint32_t green = 0x00AA00, black = 0x000000;
  EXPECT_EQ(shot.At(0, 0), green);
  EXPECT_EQ(shot.At(319, 299), green);
  EXPECT_EQ(shot.At(320, 0), black);
  EXPECT_EQ(shot.At(0, 300), black);
  EXPECT_EQ(shot.At(639, 479), black);
}

TEST(PipedInput, EscIsAlwaysTheEscKeyAndTheSameBytesGiveTheSameNameWhereverReadsSplitThem) {
  // From a pipe no escape sequence is guessed: ESC clears what stands before
  // it, and what follows is text.  Each name line is fed once whole and once
  // cut at every position (a pause between the pieces, so that the program's
  // reads end there), and must give the same file every time.
  struct Case {
    std::string Line;
    std::string File;
  };
  const Case cases[] = {
      {"N\x1bOVAL", "OVAL.92s"},
      {"junk\x1bOVAL", "OVAL.92s"},
      {"AB\x1b[CDE", "[CDE.92s"},              // what a terminal sends for Right is Esc and text here
      {"caf\xC3\xA9", "caf\xC3\xA9.92s"},
      {"\xE2\x82\xAC\xF0\x9F\x9A\x97", "\xE2\x82\xAC\xF0\x9F\x9A\x97.92s"},  // three and four bytes
      {"a\xC0\xAF" "b", "a??b.92s"},          // an overlong "/" is two broken bytes, never a separator
      {"s\xED\xA0\x80", "s???.92s"},          // a surrogate
      {"\xF4\x90\x80\x80", "????.92s"},       // above U+10FFFF
  };
  for (const Case& c : cases) {
    std::vector<std::vector<size_t>> splits = {{}};
    for (size_t at = 1; at <= c.Line.size(); ++at) splits.push_back({at});
    for (const std::vector<size_t>& split : splits) {
      const std::string dir = FreshDir();
      {
        std::ofstream script(dir + "/events.txt", std::ios::binary);
        script << EndDrawing;
      }
      RunOptions options;
      options.Stdin = c.Line + "\n15\n118\n" + ClosingAnswers;
      options.StdinSplits = split;
      options.WorkDir = dir;
      const RunResult run = RunProgram({ScriptedEditor(), dir + "/events.txt"}, options);
      const std::string where = split.empty() ? "whole" : "cut at " + std::to_string(split[0]);
      EXPECT_EQ(run.Status, 0) << where << run.Out << run.Err;
      EXPECT_EQ(LeftBehind(dir), std::vector<std::string>{c.File}) << c.Line << ", " << where;
      // Nothing of it is echoed: a pipe's content is not the dialogue's to show.
      EXPECT_EQ(run.Out.substr(0, NamePrompt.size() + WidthPrompt.size()), NamePrompt + WidthPrompt) << where;
    }
  }
}

TEST(PipedInput, ReturnAndReturnLineFeedEndALineLikeALineFeed) {
  for (const char* breakBytes : {"\n", "\r", "\r\n"}) {
    const std::string dir = FreshDir();
    std::string input = std::string("OVAL\n15\n118\n3\n90\nhi\n");
    std::string replaced;
    for (char ch : input) replaced += ch == '\n' ? std::string(breakBytes) : std::string(1, ch);
    const RunResult run = RunScripted(dir, EndDrawing, replaced);
    EXPECT_EQ(run.Status, 0) << breakBytes << run.Out << run.Err;
    const std::string file = ReadFileBytes(dir + "/OVAL.92s");
    ASSERT_GT(file.size(), 6u) << breakBytes;
    // ... 00, "hi", 00, 2D, then the checksum.
    EXPECT_EQ(file.substr(file.size() - 7, 5), std::string("\0hi\0\x2D", 5)) << breakBytes;
  }
}

TEST(ScriptedHost, KeysAfterTheOneThatEndsTheLineBeginTheLapsAnswer) {
  const std::string dir = FreshDir();
  // "x" ends the centre line; "1" and "2" are typed during the later steps.
  const std::string events =
      "key x\nkey 1\n"
      "click 10 10\nclick 20 20\nclick 30 30\nclick 40 40\n"
      "key 2\n"
      "click 50 50\nclick 60 60\nclick 70 70\nclick 80 80\n"
      "click 100 50\n";
  const RunResult run = RunScripted(dir, events, "OVAL\n15\n118\n\n90\nhi\n");
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  // The queued keys are echoed after the laps prompt; the line goes on at
  // the terminal, whose empty line ends it.
  EXPECT_NE(run.Out.find("Number of lap in a race : 12"), std::string::npos) << run.Out;
  const std::string file = ReadFileBytes(dir + "/OVAL.92s");
  ASSERT_EQ(file.size(), 156u);
  EXPECT_EQ(static_cast<uint8_t>(file[106]), 0x00);
  EXPECT_EQ(static_cast<uint8_t>(file[107]), 12);  // laps 12
}

TEST(ScriptedHost, MalformedScriptLineIsRefusedBeforeAnythingRuns) {
  const std::string dir = FreshDir();
  const RunResult run = RunScripted(dir, "key Enter\n# fine\n\nclick 10\n", "OVAL\n15\n118\n");
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find(":4:"), std::string::npos) << run.Err;
}

TEST(ScriptedHost, AProgramAskingWithNothingLeftIsEndedAsAfterAClosedWindow) {
  const std::string dir = FreshDir();
  const RunResult run = RunScripted(dir, "", "OVAL\n15\n118\n");
  EXPECT_EQ(run.Status, 255);
  EXPECT_NE(run.Err.find("input script ended"), std::string::npos);
  EXPECT_EQ(run.Out, NamePrompt + WidthPrompt + HeightPrompt);
  EXPECT_TRUE(LeftBehind(dir).empty());
}

TEST(ScriptedHost, CtrlBreakWritesCaretCAndEndsWith255AndClosingEndsSilently) {
  const std::string dir = FreshDir();
  RunResult run = RunScripted(dir, "key CtrlBreak\n", "OVAL\n15\n118\n");
  EXPECT_EQ(run.Status, 255);
  EXPECT_EQ(run.Out, NamePrompt + WidthPrompt + HeightPrompt + "^C\n");
  run = RunScripted(dir, "close\n", "OVAL\n15\n118\n");
  EXPECT_EQ(run.Status, 255);
  EXPECT_EQ(run.Out, NamePrompt + WidthPrompt + HeightPrompt);
  EXPECT_TRUE(LeftBehind(dir).empty());
}

// Ctrl+Break left in the script after the start click is typed before the
// display closes, as in the window: "^C", status 255, no file, and the keys
// behind it are never typed.
TEST(ScriptedHost, CtrlBreakAfterTheStartClickEndsTheRunWithoutAFile) {
  for (const char* after : {"key CtrlBreak\n", "key 5\nkey CtrlBreak\nkey 7\n"}) {
    const std::string dir = FreshDir();
    const RunResult run = RunScripted(dir, EndDrawing + after, "OVAL\n15\n118\n" + ClosingAnswers);
    EXPECT_EQ(run.Status, 255) << after << run.Err;
    EXPECT_EQ(run.Out, NamePrompt + WidthPrompt + HeightPrompt + "^C\n") << after;
    EXPECT_TRUE(LeftBehind(dir).empty()) << after;
  }
}

TEST(Console, InterruptKeyAtAQuestionWritesCaretCAndEndsWith255) {
  const std::string dir = FreshDir();
  {
    FILE* f = std::fopen((dir + "/events.txt").c_str(), "w");
    std::fclose(f);
  }
  RunOptions options;
  options.WorkDir = dir;
  options.Stdin = "OVAL\n";
  options.KeepStdinOpen = true;  // the user has not answered the width yet
  options.InterruptOnText = WidthPrompt;
  const RunResult run = RunProgram({ScriptedEditor(), dir + "/events.txt"}, options);
  EXPECT_EQ(run.Status, 255);
  EXPECT_EQ(run.Out, NamePrompt + WidthPrompt + "^C\n");
}

}  // namespace
