// The name rules, directly: the typed name cut to its first 8 characters
// (characters, not bytes), and a name holding a path separator refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/Editor.h"

namespace {

TEST(TrackName, CutToEightCharactersAndRefusedWithAPathSeparator) {
  struct Case {
    std::string Typed;
    bool Accepted;
    std::string Name;  // what is kept when accepted
  };
  std::string accents9, accents8, cars9, cars8;
  for (int i = 0; i < 9; ++i) accents9 += "\xC3\xA9", cars9 += "\xF0\x9F\x9A\x97";
  for (int i = 0; i < 8; ++i) accents8 += "\xC3\xA9", cars8 += "\xF0\x9F\x9A\x97";
  const Case cases[] = {
      {"OVAL", true, "OVAL"},
      {"", true, ""},                              // the file is then ".92s"
      {"ABCDEFGH", true, "ABCDEFGH"},
      {"ABCDEFGHIJ", true, "ABCDEFGH"},            // cut without a message
      {"my track", true, "my track"},              // blanks stay
      {accents9, true, accents8},                  // 8 characters of 2 bytes
      {cars9, true, cars8},                        // 8 of 4 bytes: the most a name holds
      {"\xE2\x82\xAC" "ABCDEFGH", true, "\xE2\x82\xAC" "ABCDEFG"},
      {"../evil", false, ""},
      {"sub\\dir", false, ""},
      {"OVAL/", false, ""},
      {"/", false, ""},
      {"ABCDEFGH/x", true, "ABCDEFGH"},            // the separator is cut off first
      {"ABCDEFG\\", false, ""},                    // the eighth character
      {"ab\xC3", true, "ab\xC3"},                  // a character cut short is kept to the line's end
  };
  for (const Case& c : cases) {
    char name[TrackNameMaxBytes + 1];
    std::memset(name, 'Z', sizeof name);
    const bool accepted = AcceptTrackName(c.Typed.data(), static_cast<int>(c.Typed.size()), name);
    EXPECT_EQ(accepted, c.Accepted) << c.Typed;
    if (accepted && c.Accepted) {
      EXPECT_EQ(std::string(name), c.Name) << c.Typed;
    }
  }
}

}  // namespace
