// The keyboard queue: whole keys, taken once, and what is left over for the
// console's next line.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
