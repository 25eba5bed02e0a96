// The number syntax and the line editing of the console.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>

#include "machine/ConsoleEcho.h"
#include "machine/ConsoleLine.h"
#include "machine/NumberSyntax.h"
#include "machine/TerminalKeys.h"
#include "system/Charset.h"
#include "system/Utf8.h"

namespace {

Line Typed(const std::string& bytes) {
  Line line;
  // Bytes grouped into characters as the console reads them: a lead byte and
  // the bytes that may follow it, up to its length.
  for (size_t at = 0; at < bytes.size();) {
    const uint8_t lead = static_cast<uint8_t>(bytes[at]);
    const int length = Utf8Length(lead);
    int have = 1;
    while (have < length && at + have < bytes.size() && Utf8Follows(lead, have, static_cast<uint8_t>(bytes[at + have]))) ++have;
    LineEdit(line, bytes.data() + at, have);
    at += static_cast<size_t>(have);
  }
  return line;
}

struct NumberCase {
  const char* Typed;
  bool Valid;
  int32_t Value;
};

TEST(ReadNumberSyntax, AcceptsSignedDecimalAndHexadecimalTokensOnly) {
  const NumberCase cases[] = {
      {"15", true, 15},
      {"+15", true, 15},
      {"-20", true, -20},
      {"  42", true, 42},
      {"1 2", true, 1},             // one token, the rest of the line discarded
      {"-$10", true, -16},
      {"$0F", true, 15},
      {"$29", true, 41},
      {"$ff", true, 255},
      {"$FFFFFFFF", true, -1},      // hexadecimal uses all 32 bits
      {"$80000000", true, INT32_MIN},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"00000000000000000000000000000015", true, 15},
      {"2147483648", false, 0},     // decimal must fit 32 bits signed
      {"-2147483649", false, 0},
      {"$100000000", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"+$", false, 0},
      {"12x", false, 0},
      {"abc", false, 0},
      {"1.5", false, 0},
      {"$1G", false, 0},
      {"--1", false, 0},
      {"1-", false, 0},
  };
  for (const NumberCase& c : cases) {
    Line line = Typed(c.Typed);
    int32_t value = 0;
    bool blank = true;
    const bool valid = ParseNumberLine(line, value, blank);
    EXPECT_EQ(valid, c.Valid) << c.Typed;
    EXPECT_FALSE(blank) << c.Typed;
    if (c.Valid && valid) {
      EXPECT_EQ(value, c.Value) << c.Typed;
    }
  }
}

TEST(ReadNumberSyntax, TokenIsCutAt32Characters) {
  // 32 digits of a valid number, then more: the token ends at 32 characters.
  Line line = Typed("0000000000000000000000000000001599");
  int32_t value = 0;
  bool blank = false;
  ASSERT_TRUE(ParseNumberLine(line, value, blank));
  EXPECT_EQ(value, 15);
}

TEST(ReadNumberSyntax, BlankLineIsNotANumberButWaitsForTheNext) {
  for (const char* typed : {"", "   "}) {
    Line line = Typed(typed);
    int32_t value = 7;
    bool blank = false;
    EXPECT_FALSE(ParseNumberLine(line, value, blank));
    EXPECT_TRUE(blank);
  }
}

struct LineCase {
  std::string Typed;
  std::string Kept;
};

TEST(ReadLineEditing, BackspaceEscapeAndControlCharacters) {
  const LineCase cases[] = {
      {"OVAL", "OVAL"},
      {"OVAX\bL", "OVAL"},                 // Backspace removes the character before it
      {"OVAX\x7FL", "OVAL"},               // so does DEL, as terminals send it
      {"\b\bAB", "AB"},                     // nothing to remove
      {"junk\x1BOVAL", "OVAL"},            // Esc drops what stands before it
      {"O\tV\rA\x01L", "OVAL"},            // control characters are not stored
      {"my track", "my track"},            // blanks stay
      {"caf\xC3\xA9\b!", "caf!"},          // Backspace removes a whole UTF-8 character
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"a\x80\x80\b", "a?"},             // broken UTF-8 is kept as "?", one character each
      {"\xC3(", "?("},
  };
  for (const LineCase& c : cases) {
    Line line = Typed(c.Typed);
    EXPECT_EQ(std::string(line.Text, line.Length), c.Kept) << c.Typed;
  }
}

TEST(ReadLineEditing, OnlyWellFormedUtf8IsStoredAndEveryOtherByteIsAQuestionMark) {
  const LineCase cases[] = {
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // U+1F600
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the last code point
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},          // U+D7FF, just below the surrogates
      {"\xEE\x80\x80", "\xEE\x80\x80"},          // U+E000, just above them
      {"\xC0\xAF", "??"},                         // overlong "/"
      {"\xC1\xBF", "??"},
      {"\xE0\x80\xAF", "???"},                    // overlong "/" in three bytes
      {"\xE0\x9F\xBF", "???"},                    // overlong U+07FF
      {"\xF0\x8F\xBF\xBF", "????"},               // overlong U+FFFF
      {"\xED\xA0\x80", "???"},                    // surrogate U+D800
      {"\xED\xBF\xBF", "???"},                    // surrogate U+DFFF
      {"\xF4\x90\x80\x80", "????"},               // U+110000
      {"\xF5\x80\x80\x80", "????"},
      {"\xFF", "?"},
      {"\xE2\x82", "?"},                          // cut short at the end
      {"\xE2\x82" "A", "?A"},                        // cut short by a character
      {"\xED\xA0\x80\b", "??"},                   // one Backspace, one "?"
  };
  for (const LineCase& c : cases) {
    Line line = Typed(c.Typed);
    EXPECT_EQ(std::string(line.Text, line.Length), c.Kept) << c.Typed;
  }
}

TEST(Utf8Check, DecodesWellFormedCharactersOnly) {
  struct Case { const char* Bytes; int32_t Point; };
  const Case cases[] = {
      {"A", 0x41},
      {"\xC2\x80", 0x80},
      {"\xDF\xBF", 0x7FF},
      {"\xE0\xA0\x80", 0x800},
      {"\xEF\xBF\xBF", 0xFFFF},
      {"\xF0\x90\x80\x80", 0x10000},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},
      {"\xC0\x80", -1},
      {"\xE0\x9F\xBF", -1},
      {"\xED\xA0\x80", -1},
      {"\xF0\x8F\xBF\xBF", -1},
      {"\xF4\x90\x80\x80", -1},
      {"\x80", -1},
      {"\xC3", -1},
      {"\xC3\xA9\xA9", -1},
  };
  for (const Case& c : cases) {
    const int length = static_cast<int>(std::strlen(c.Bytes));
    EXPECT_EQ(Utf8Decode(reinterpret_cast<const uint8_t*>(c.Bytes), length), c.Point) << c.Bytes;
  }
}

// Every code point's encoding decodes back to it, at the length the lead
// byte gives, and nothing shorter passes as a character.
TEST(Utf8Check, EncodingAndDecodingAreInverseForEveryCodePoint) {
  for (uint32_t point = 0; point <= 0x10FFFF; ++point) {
    if (point >= 0xD800 && point <= 0xDFFF) continue;
    uint8_t bytes[4];
    const int length = Utf8Encode(point, bytes);
    ASSERT_EQ(length, point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4) << point;
    ASSERT_EQ(Utf8Length(bytes[0]), length) << point;
    ASSERT_EQ(Utf8Decode(bytes, length), static_cast<int32_t>(point)) << point;
    uint32_t found = 0;
    ASSERT_EQ(Utf8Character(bytes, static_cast<size_t>(length), found), length) << point;
    ASSERT_EQ(found, point);
    if (length > 1) {
      ASSERT_EQ(Utf8Character(bytes, static_cast<size_t>(length - 1), found), 0) << point;
    }
  }
}

// Walking through text of any bytes: the length of the character in front,
// or 0 for bytes that begin none.
TEST(Utf8Check, CharacterInFrontOfAnyBytes) {
  struct Case { const char* Bytes; int Length; uint32_t Point; };
  const Case cases[] = {
      {"A\xC3", 1, 'A'},
      {"\x7F", 1, 0x7F},
      {"\xC3\xA9!", 2, 0xE9},
      {"\xE2\x82\xAC", 3, 0x20AC},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\x80", 0, 0},          // a stray continuation byte
      {"\xC0\x80", 0, 0},      // an overlong form
      {"\xED\xA0\x80", 0, 0},  // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},  // no lead byte
      {"\xE2\x82", 0, 0},      // cut short
      {"\xE2\x82" "A", 0, 0},   // a continuation missing
  };
  for (const Case& c : cases) {
    uint32_t point = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.Bytes);
    EXPECT_EQ(Utf8Character(bytes, std::strlen(c.Bytes), point), c.Length) << c.Bytes;
    if (c.Length > 0) {
      EXPECT_EQ(point, c.Point) << c.Bytes;
    }
  }
}

TEST(ReadLineEditing, KeepsAt126CharactersCountingCharactersNotBytes) {
  Line ascii = Typed(std::string(130, 'a'));
  EXPECT_EQ(ascii.Chars, 126);
  EXPECT_EQ(ascii.Length, 126);
  std::string accents;
  for (int i = 0; i < 130; ++i) accents += "\xC3\xA9";
  Line wide = Typed(accents);
  EXPECT_EQ(wide.Chars, 126);
  EXPECT_EQ(wide.Length, 252);
  // After the limit a Backspace still works, and one more character fits.
  Line edited = Typed(std::string(130, 'a') + "\bz");
  EXPECT_EQ(edited.Chars, 126);
  EXPECT_EQ(edited.Text[125], 'z');
}

TEST(TerminalKeys, CursorAndFunctionKeySequencesAreRecognisedWholeAndALoneEscIsNot) {
  // Length when whole, 0 while it may still become one, -1 when it cannot.
  struct Case { const char* Bytes; int Length; };
  const Case cases[] = {
      {"\x1b[D", 3},     // Left
      {"\x1b[C20", 3},   // Right, then text
      {"\x1b[3~", 4},    // Del
      {"\x1b[15~", 5},   // F5
      {"\x1b[1;5C", 6},  // Ctrl+Right
      {"\x1bOP", 3},     // F1
      {"\x1b", 0},       // Esc so far: the rest may come
      {"\x1b[", 0},
      {"\x1b[12", 0},
      {"\x1bO", 0},
      {"\x1bx", -1},     // Esc, then a key of its own
      {"\x1b\x1b", -1},
      {"\x1b[1\r", -1},  // broken by a control character
      {"\x1bO\x7f", -1},
      {"A", -1},
  };
  for (const Case& c : cases) {
    const std::string bytes = c.Bytes;
    EXPECT_EQ(TerminalKeyLength(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size())), c.Length)
        << bytes.substr(1);
  }
}

// The echo shows every character as the calculator stores it, in the
// columns a terminal gives what is shown: the characters of its set as they
// are, with libc's width for them, anything else as one "?".
TEST(ConsoleEcho, ShowsEachCharacterAsTheCalculatorStoresItInTheColumnsATerminalGivesIt) {
  const bool widths = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  int kept = 0;
  for (uint32_t point = 0x20; point <= 0x10FFFF; ++point) {
    if (point >= 0xD800 && point <= 0xDFFF) continue;
    char text[4];
    int length;
    if (point < 0x80) text[0] = static_cast<char>(point), length = 1;
    else if (point < 0x800) text[0] = static_cast<char>(0xC0 | (point >> 6)), length = 2;
    else if (point < 0x10000) text[0] = static_cast<char>(0xE0 | (point >> 12)), length = 3;
    else text[0] = static_cast<char>(0xF0 | (point >> 18)), length = 4;
    for (int i = 1; i < length; ++i) text[i] = static_cast<char>(0x80 | ((point >> (6 * (length - 1 - i))) & 0x3F));
    int columns = 0;
    const int shown = EchoOf(text, length, columns);
    if (Ti92Character(text, length) != '?' || point == '?') {
      ++kept;
      EXPECT_EQ(shown, length) << std::hex << point;
      if (widths) {
        EXPECT_EQ(columns, wcwidth(static_cast<wchar_t>(point))) << std::hex << point;
      }
    } else {
      ASSERT_EQ(shown, 1) << std::hex << point;  // the "?"
      ASSERT_EQ(columns, 1) << std::hex << point;
    }
  }
  EXPECT_GT(kept, 95 + 100);  // plain ASCII and the calculator's own characters
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
