// The keyboard queue: whole keys, taken once, and what is left over for the
// console's next line.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/ScriptHost.h"
#include "machine/Console.h"
#include "machine/Keyboard.h"

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptHostLoad("");
    ClearKeyboard();
  }
};

TEST_F(KeyboardTest, KeyWaitingNeverWaitsAndTakeKeyTakesOneWholeKey) {
  EXPECT_FALSE(KeyWaiting());
  PostKey(TwoCodeKey(0x3B));  // F1
  PostKey(CharacterKey("a", 1));
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(TakeKey(), 0);    // the first code of a two-code key...
  EXPECT_EQ(TakeKey(), 'a');  // ...and its second never comes after it
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, KeysLeftInTheQueueBeginTheNextLineAndTwoCodeKeysDoNotEnterIt) {
  for (const char* c : {"4", "2"}) PostKey(CharacterKey(c, 1));
  PostKey(TwoCodeKey(0x48));  // Up
  PostKey(ControlKey(KeyEnter));
  PostKey(CharacterKey("x", 1));
  Line line;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(TakeQueuedLine(line));
  EXPECT_EQ(std::string(line.Text, line.Length), "42");
  Line rest;
  EXPECT_FALSE(TakeQueuedLine(rest));  // no Enter: the line goes on at the terminal
  EXPECT_EQ(std::string(rest.Text, rest.Length), "x");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "42\nx");  // echoed, since the terminal never saw them
}

TEST_F(KeyboardTest, EditsAmongQueuedKeysAreEchoedAsTheyAreStored) {
  for (const char* c : {"5", "\b", "3", "\x1b", "4", "2"}) PostKey(CharacterKey(c, 1));
  PostKey(ControlKey(KeyEnter));
  Line line;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(TakeQueuedLine(line));
  EXPECT_EQ(std::string(line.Text, line.Length), "42");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "5\b \b3\b \b42\n");
}

TEST_F(KeyboardTest, ScriptKeyNamesGiveTheirCodes) {
  struct Case { const char* Name; uint8_t Code; uint8_t Scan; };
  const Case cases[] = {
      {"a", 'a', 0}, {"#", '#', 0}, {"Enter", 13, 0}, {"Esc", 27, 0}, {"Backspace", 8, 0},
      {"Tab", 9, 0}, {"Space", ' ', 0}, {"F1", 0, 0x3B}, {"F10", 0, 0x44}, {"F12", 0, 0x86},
      {"Left", 0, 0x4B}, {"PgDn", 0, 0x51}, {"Del", 0, 0x53},
  };
  for (const Case& c : cases) {
    Key key;
    ASSERT_TRUE(KeyByName(c.Name, key)) << c.Name;
    EXPECT_EQ(key.Code, c.Code) << c.Name;
    EXPECT_EQ(key.Scan, c.Scan) << c.Name;
  }
  Key key;
  for (const char* bad : {"", "ab", "F13", "enter", "CtrlBreak"}) EXPECT_FALSE(KeyByName(bad, key)) << bad;
}

// Every name of the scripted editor's table gives a key whose name it is,
// and the function and cursor keys among them are two-code keys (first code
// 0, no character).
TEST_F(KeyboardTest, EveryKeyNameGivesAKeyOfThatNameAndFunctionAndCursorKeysHaveTwoCodes) {
  const char* const characterKeys[] = {"Enter", "Esc", "Backspace", "Tab", "Space"};
  const char* const twoCodeKeys[] = {"F1",  "F2",    "F3", "F4", "F5",   "F6",  "F7",   "F8",   "F9",
                                     "F10", "F11",   "F12", "Left", "Right", "Up", "Down", "Home", "End",
                                     "PgUp", "PgDn", "Ins", "Del"};
  std::vector<std::string> names(std::begin(characterKeys), std::end(characterKeys));
  names.insert(names.end(), std::begin(twoCodeKeys), std::end(twoCodeKeys));
  for (char c = '!'; c <= '~'; ++c) names.emplace_back(1, c);
  std::vector<uint8_t> scans;
  for (const std::string& n : names) {
    Key key;
    ASSERT_TRUE(KeyByName(n.c_str(), key)) << n;
    char back[16] = {};
    ASSERT_TRUE(KeyName(key, back, sizeof back)) << n;
    EXPECT_EQ(std::string(back), n);
    const bool twoCode = std::find(std::begin(twoCodeKeys), std::end(twoCodeKeys), n) != std::end(twoCodeKeys);
    EXPECT_EQ(key.Length == 0 && key.Code == 0 && key.Scan != 0, twoCode) << n;
    if (twoCode) {
      EXPECT_EQ(std::find(scans.begin(), scans.end(), key.Scan), scans.end()) << n << ": a scan code of its own";
      scans.push_back(key.Scan);
    }
  }
}

// "U+" and one to six hexadecimal digits name one character, as UTF-8 of
// one to four bytes; anything else is no name.
TEST_F(KeyboardTest, CodePointNamesGiveTheCharactersUtf8AndMalformedOnesAreRefused) {
  struct Case {
    const char* Name;
    const char* Text;
  };
  const Case cases[] = {
      {"U+41", "A"},
      {"U+007F", "\x7F"},
      {"U+0080", "\xC2\x80"},
      {"U+07FF", "\xDF\xBF"},
      {"U+0800", "\xE0\xA0\x80"},
      {"U+FFFF", "\xEF\xBF\xBF"},
      {"U+10000", "\xF0\x90\x80\x80"},
      {"U+1F697", "\xF0\x9F\x9A\x97"},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF"},
      {"U+00010000", nullptr},  // seven digits or more
      {"UX41", nullptr},
      {"U-41", nullptr},
      {"u+41", nullptr},
      {"U+", nullptr},
      {"U+0", nullptr},
      {"U+DFFF", nullptr},
      {"U+110000", nullptr},
      {"U+4G", nullptr},
  };
  for (const Case& c : cases) {
    Key key;
    const bool named = KeyByName(c.Name, key);
    ASSERT_EQ(named, c.Text != nullptr) << c.Name;
    if (!named) continue;
    EXPECT_EQ(std::string(key.Text, key.Length), std::string(c.Text)) << c.Name;
    EXPECT_EQ(key.Code, static_cast<uint8_t>(c.Text[0])) << c.Name;
  }
}

}  // namespace
