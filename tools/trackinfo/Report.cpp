// velmora-trackinfo's words: the summary as text and as JSON, faults and
// unreadable files, and the escaping of text from outside.
#include "tools/trackinfo/Report.h"

#include <cstdio>
#include <cstring>
#include <vector>

// The library's header uses C's `restrict`, which C++ spells __restrict.
#define restrict __restrict
#include <ticonv.h>
#undef restrict

#include "system/ShownText.h"
#include "system/Utf8.h"
#include "trackfile/Figures.h"
#include "trackfile/Layout.h"

namespace {

// --- Text from outside ------------------------------------------------------
//
// File names and the track's own texts come from outside and may hold any
// bytes.  They are shown as UTF-8 where they are valid UTF-8; control
// characters (C0, DEL, C1) never reach the terminal as they are, so a name
// holding escape sequences cannot drive it, and JSON stays valid whatever
// the bytes.

bool IsControl(uint32_t point) { return point < 0x20 || (point >= 0x7F && point <= 0x9F); }

}  // namespace

std::string TerminalText(const std::string& text) {
  std::string out(ShownTextCapacity(text.size()), '\0');
  ShownText(text.data(), text.size(), &out[0], out.size());
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    uint32_t point = 0;
    const int length = Utf8Character(bytes + i, text.size() - i, point);
    if (length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (point == '"' || point == '\\') {
      out += '\\';
      out += static_cast<char>(point);
    } else if (IsControl(point)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", point);
      out += escape;
    } else {
      out.append(text, i, static_cast<size_t>(length));
    }
    i += static_cast<size_t>(length);
  }
  return out + "\"";
}

// --- Text out ------------------------------------------------------------

namespace {

// TI-92 characters (no 00 among them) as UTF-8, converted by libticonv.
std::string Ti92ToUtf8(const uint8_t* bytes, int count) {
  std::string ti(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  std::vector<unsigned short> units(4 * static_cast<size_t>(count) + 4, 0);
  ticonv_charset_ti_to_utf16_s(CALC_TI92, ti.c_str(), units.data());
  std::string utf8;
  for (size_t i = 0; i < units.size() && units[i] != 0; ++i) {
    uint32_t point = units[i];
    if (point >= 0xD800 && point <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      point = 0x10000 + ((point - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (point >= 0xD800 && point <= 0xDFFF) {
      point = 0xFFFD;  // a lone surrogate
    }
    uint8_t bytes[4];
    utf8.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(Utf8Encode(point, bytes)));
  }
  return utf8;
}

// The name field up to its first 00.
std::string NameText(const uint8_t name[NameFieldBytes]) {
  int length = 0;
  while (length < NameFieldBytes && name[length] != 0) ++length;
  return Ti92ToUtf8(name, length);
}

// A stored coordinate times StartScale divided back: whole when the product was.
std::string Sixty4ths(uint16_t stored) {
  char text[FigureTextSize];
  Sixty4thsText(stored, text);
  return text;
}

// The width in words: two bytes a word.
std::string Words(uint16_t widthBytes) {
  char text[16];
  std::snprintf(text, sizeof text, widthBytes % 2 ? "%u.5" : "%u", widthBytes / 2u);
  return text;
}


std::string WarningText(const Summary& s, int i) {
  char text[160];
  TrackWarningText(s.Warnings[i], s.Fields.Info, text, sizeof text);
  return text;
}

std::string RoadPercent(const Summary& summary) {
  char text[FigureTextSize];
  PercentText(summary.RoadPixels, summary.Pixels, text);
  return text;
}

}  // namespace

void PrintSummary(const Summary& s) {
  const TrackInfoFields& info = s.Fields.Info;
  const auto c = [](uint16_t v) { return static_cast<int16_t>(v); };  // pointer coordinates are signed
  std::printf("%s: sound track, %u bytes\n", TerminalText(s.File).c_str(), s.Bytes);
  std::printf("  name:     %s\n", TerminalText(NameText(s.Fields.Name)).c_str());
  std::printf("  width:    %s words, %u pixels\n", Words(info.WidthBytes).c_str(), 8u * info.WidthBytes);
  std::printf("  height:   %u pixels\n", info.HeightPixels);
  std::printf("  laps:     %u\n", info.Laps);
  std::printf("  start:    (%s, %s), angle %d degrees\n", Sixty4ths(info.StartX64).c_str(),
              Sixty4ths(info.StartY64).c_str(), c(info.Angle));
  for (int m = 0; m < 4; ++m) {
    const uint16_t* p = info.Markers + 4 * m;
    std::printf("  marker %d: (%d, %d) to (%d, %d)\n", m + 1, c(p[0]), c(p[1]), c(p[2]), c(p[3]));
  }
  std::printf("  comment:  %s\n", TerminalText(Ti92ToUtf8(s.Fields.Comment, s.Fields.CommentLength)).c_str());
  std::printf("  runs:     %u in %u bytes, road %s %% of %u pixels\n", s.Fields.Runs, s.Fields.AreaBytes,
              RoadPercent(s).c_str(), s.Pixels);
  for (int i = 0; i < s.WarningCount; ++i) std::printf("  warning: %s\n", WarningText(s, i).c_str());
}

void PrintSummaryJson(const Summary& s) {
  const TrackInfoFields& info = s.Fields.Info;
  const auto c = [](uint16_t v) { return static_cast<int16_t>(v); };
  std::string markers;
  for (int m = 0; m < 4; ++m) {
    const uint16_t* p = info.Markers + 4 * m;
    char text[96];
    std::snprintf(text, sizeof text, "%s{\"x1\":%d,\"y1\":%d,\"x2\":%d,\"y2\":%d}", m ? "," : "", c(p[0]),
                  c(p[1]), c(p[2]), c(p[3]));
    markers += text;
  }
  std::string warnings;
  for (int i = 0; i < s.WarningCount; ++i) warnings += (i ? "," : "") + JsonString(WarningText(s, i));
  std::printf(
      "{\"file\":%s,\"status\":\"sound\",\"bytes\":%u,\"name\":%s,\"width_words\":%s,"
      "\"width_bytes\":%u,\"width_pixels\":%u,\"height_pixels\":%u,\"laps\":%u,"
      "\"start\":{\"x\":%s,\"y\":%s,\"angle\":%d},\"markers\":[%s],\"comment\":%s,"
      "\"runs\":%u,\"area_bytes\":%u,\"pixels\":%u,\"road_pixels\":%u,\"road_percent\":%s,"
      "\"warnings\":[%s]}\n",
      JsonString(s.File).c_str(), s.Bytes, JsonString(NameText(s.Fields.Name)).c_str(),
      Words(info.WidthBytes).c_str(), info.WidthBytes, 8u * info.WidthBytes, info.HeightPixels, info.Laps,
      Sixty4ths(info.StartX64).c_str(), Sixty4ths(info.StartY64).c_str(), c(info.Angle), markers.c_str(),
      JsonString(Ti92ToUtf8(s.Fields.Comment, s.Fields.CommentLength)).c_str(), s.Fields.Runs,
      s.Fields.AreaBytes, s.Pixels, s.RoadPixels, RoadPercent(s).c_str(), warnings.c_str());
}

void PrintFault(bool json, const std::string& file, uint32_t offset, uint32_t length, const std::string& message) {
  // A fault found where the file ends is no field's.
  const char* field = offset < length ? FixedFieldName(offset) : nullptr;
  if (json) {
    std::printf("{\"file\":%s,\"status\":\"faulty\",\"offset\":%u,\"field\":%s,\"message\":%s}\n",
                JsonString(file).c_str(), offset, field ? JsonString(field).c_str() : "null",
                JsonString(message).c_str());
  } else {
    std::printf("%s: faulty at offset %u (0x%X)%s%s: %s\n", TerminalText(file).c_str(), offset, offset, field ? ", " : "",
                field ? field : "", message.c_str());
  }
}

void PrintTrouble(bool json, const std::string& file, const std::string& reason) {
  std::fprintf(stderr, "%s: %s: %s\n", Program, TerminalText(file).c_str(), reason.c_str());
  if (json)
    std::printf("{\"file\":%s,\"status\":\"unreadable\",\"message\":%s}\n", JsonString(file).c_str(),
                JsonString(reason).c_str());
}
