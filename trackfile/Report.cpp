// The inspector: reading and checking a track file into an inspection, and
// its words.  Text from outside (file names, the track's name and comment)
// may hold any bytes: on the terminal control characters never reach it as
// they are (system/ShownText.h), so a name holding escape sequences cannot
// drive it, and JSON stays valid whatever the bytes.  Written in pieces
// into the sink, without heap.
#include "trackfile/Report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "machine/Display.h"
#include "system/Charset.h"
#include "system/FileRead.h"
#include "system/ShownText.h"
#include "system/Utf8.h"
#include "trackfile/Figures.h"

namespace {

// The attribute has the compiler check the arguments from the fifth on against the format, the
// fourth.
void Fault(TrackInspection& inspection, uint32_t offset, const char* field, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Makes the inspection Faulty. The message is copied, and cut if it is too long for its array;
// `field` is kept as a pointer, so it must be static text or null.
void Fault(TrackInspection& inspection, uint32_t offset, const char* field, const char* format, ...) {
  inspection.Outcome = TrackOutcome::Faulty;
  inspection.FaultOffset = offset;
  inspection.FaultField = field;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(inspection.Message, sizeof inspection.Message, format, arguments);
  va_end(arguments);
}

}  // namespace

// Starts from a fresh inspection, so one object can serve file after file, and ends either Faulty
// or Sound. The comment in Fields points into `bytes`, which must therefore stay in place until
// the report is written.
void InspectTrackBytes(const uint8_t* bytes, uint64_t size, uint8_t* colours, TrackInspection& inspection) {
  inspection = TrackInspection();
  inspection.Bytes = size;
  // Checked before the size is narrowed to 32 bits: 4294967296 bytes would otherwise pass for 0.
  // The offset reported, 65625, is the first one no track file can have.
  if (size > TrackFileSizeMax) {
    Fault(inspection, TrackFileSizeMax, nullptr, "the file is %llu bytes, larger than any track file (at most %lu)",
          static_cast<unsigned long long>(size), static_cast<unsigned long>(TrackFileSizeMax));
    return;
  }
  const uint32_t length = static_cast<uint32_t>(size);
  DecodeError error;
  if (!ParseTrackFile(bytes, length, inspection.Fields, colours, error)) {
    // A fault found where the file ends is no field's.
    Fault(inspection, error.Offset, error.Offset < length ? FixedFieldName(error.Offset) : nullptr, "%s",
          error.Message);
    return;
  }
  inspection.Outcome = TrackOutcome::Sound;
}

// Reads the file into `image` and inspects it there, so `image` has to outlive the inspection's
// use.
void InspectTrackFile(const char* path, uint8_t* image, uint8_t* colours, TrackInspection& inspection) {
  uint64_t size = 0;
  const char* reason = nullptr;
  if (ReadSmallFile(path, image, TrackFileSizeMax, size, reason) == SmallFileRead::Failed) {
    // Outcome keeps the value a fresh TrackInspection starts with: in this file only Fault and the
    // end of InspectTrackBytes set it.
    inspection = TrackInspection();
    std::snprintf(inspection.Message, sizeof inspection.Message, "cannot read: %s", reason);
    return;
  }
  InspectTrackBytes(image, size, colours, inspection);
}

// The second step, after inspection and before a report: it supplies the pixel counts and warnings
// that the summaries of a sound track print. `colours` must be the array the area was decoded
// into, so not null here. Any other outcome is left as it is.
void CheckInspectedTrack(const uint8_t* colours, TrackInspection& inspection) {
  if (inspection.Outcome != TrackOutcome::Sound) return;
  const TrackInfoFields& info = inspection.Fields.Info;
  const int32_t width = WidthPixelsFor(info.WidthBytes);
  // At the smallest size, 30 width bytes and 118 rows, this is 240 * 118 = 28320; at the largest,
  // 640 * 480 = 307200.
  inspection.Pixels = static_cast<uint32_t>(width) * info.HeightPixels;
  // Set back first, so that a second call does not add to the old count.
  inspection.RoadPixels = 0;
  for (uint32_t i = 0; i < inspection.Pixels; ++i) inspection.RoadPixels += colours[i] == ColourRoad;
  // Decoded rows lie without gaps, so the stride is the width.
  inspection.WarningCount = CheckTrack(TrackArea{colours, width, info.HeightPixels, width}, info, inspection.Warnings);
}

// --- The words --------------------------------------------------------------

namespace {

void Put(ByteSink& sink, const char* text) {
  PutBytes(sink, reinterpret_cast<const uint8_t*>(text), static_cast<int>(std::strlen(text)));
}

void PutFormat(ByteSink& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
// One piece holds at most 255 bytes and a longer one is cut; `n` is then the uncut length, used
// only to skip errors and empty results. File names and the track's own texts can be longer or
// hold odd bytes, so they go through PutShown or PutJson instead.
void PutFormat(ByteSink& sink, const char* format, ...) {
  char text[256];
  va_list arguments;
  va_start(arguments, format);
  const int n = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (n > 0) Put(sink, text);
}

// The bytes of the well-formed character at the start of `text` (its code
// point into `point`), or 0 for a byte that begins none.
int CharacterAt(const char* text, size_t available, uint32_t& point) {
  return Utf8Character(reinterpret_cast<const uint8_t*>(text), available, point);
}

// Text as a message shows it: a character at a time through ShownText,
// which decides for each on its own.
void PutShown(ByteSink& sink, const char* text, size_t length) {
  for (size_t i = 0; i < length;) {
    uint32_t point = 0;
    const int character = CharacterAt(text + i, length - i, point);
    // A byte that begins no character is taken alone, so the loop moves on by at least one byte
    // and finds the next good character.
    const size_t piece = character > 0 ? static_cast<size_t>(character) : 1;
    // Room for a piece of 4 bytes, the longest UTF-8 character.
    char shown[ShownTextCapacity(4)];
    ShownText(text + i, piece, shown, sizeof shown);
    Put(sink, shown);
    i += piece;
  }
}

// The control characters below the space, delete, and U+0080 to U+009F. JSON demands escapes only
// for the first group; the others are included because a terminal may act on them.
bool IsControl(uint32_t point) { return point < 0x20 || (point >= 0x7F && point <= 0x9F); }

void PutJson(ByteSink& sink, const char* text, size_t length) {
  Put(sink, "\"");
  for (size_t i = 0; i < length;) {
    uint32_t point = 0;
    const int character = CharacterAt(text + i, length - i, point);
    const size_t piece = character > 0 ? static_cast<size_t>(character) : 1;
    // Has to come first: without a character, `point` says nothing about the text.
    if (character == 0) Put(sink, "\\ufffd");
    else if (point == '"' || point == '\\') PutFormat(sink, "\\%c", static_cast<char>(point));
    else if (IsControl(point)) PutFormat(sink, "\\u%04x", static_cast<unsigned>(point));
    else PutBytes(sink, reinterpret_cast<const uint8_t*>(text + i), character);
    i += piece;
  }
  Put(sink, "\"");
}

void PutJson(ByteSink& sink, const char* text) { PutJson(sink, text, std::strlen(text)); }

// The track's own texts, as the calculator shows them.
struct TrackTexts {
  // Both arrays have room for the longest stored text once converted; their lengths are kept
  // beside them and used in place of a search for a zero.
  char Name[Ti92TextCapacity(NameFieldBytes)];
  int NameLength;
  char Comment[Ti92TextCapacity(CommentMaxChars)];
  int CommentLength;
};

// Converts both texts into arrays of its own, so the result no longer needs the file image. A name
// of full length has no 00, which is why the count also stops at the field's size.
TrackTexts TextsOf(const TrackFileFields& fields) {
  TrackTexts texts;
  int name = 0;  // the name field up to its first 00
  while (name < NameFieldBytes && fields.Name[name] != 0) ++name;
  texts.NameLength = Ti92TextUtf8(fields.Name, name, texts.Name);
  texts.CommentLength = Ti92TextUtf8(fields.Comment, fields.CommentLength, texts.Comment);
  return texts;
}

// An array wrapped in a struct can be returned by value. The temporary lives to the end of the
// full expression, so its Text can go straight into a PutFormat call, but a pointer to it must not
// be kept beyond that statement.
struct Figure {
  char Text[FigureTextSize];
};

// A stored coordinate times StartScale divided back: whole when the product was.
Figure Sixty4ths(uint16_t stored) {
  Figure figure;
  Sixty4thsText(stored, figure.Text);
  return figure;
}

// Means something only after CheckInspectedTrack has counted the pixels; with none counted it
// gives 0.0.
Figure RoadPercent(const TrackInspection& inspection) {
  Figure figure;
  PercentText(inspection.RoadPixels, inspection.Pixels, figure.Text);
  return figure;
}

// The width in words: two bytes a word.
Figure Words(uint16_t widthBytes) {
  Figure figure;
  // 30 bytes give "15" and 31 give "15.5". The point is part of the format, so the locale cannot
  // change it and the text is a valid JSON number too.
  std::snprintf(figure.Text, sizeof figure.Text, widthBytes % 2 ? "%u.5" : "%u", widthBytes / 2u);
  return figure;
}

// Returned by value like Figure, with the same limit on keeping its Text.
struct WarningLine {
  char Text[160];
};

WarningLine WarningOf(const TrackInspection& inspection, int i) {
  WarningLine line;
  TrackWarningText(inspection.Warnings[i], inspection.Fields.Info, line.Text, sizeof line.Text);
  return line;
}

// The summary for people, for a sound track that CheckInspectedTrack has been through.
void PutSummaryText(ByteSink& sink, const char* file, const TrackInspection& s) {
  const TrackInfoFields& info = s.Fields.Info;
  const TrackTexts texts = TextsOf(s.Fields);
  PutShown(sink, file, std::strlen(file));
  PutFormat(sink, ": sound track, %u bytes\n", static_cast<unsigned>(s.Bytes));
  Put(sink, "  name:     ");
  PutShown(sink, texts.Name, static_cast<size_t>(texts.NameLength));
  PutFormat(sink, "\n  width:    %s words, %u pixels\n", Words(info.WidthBytes).Text, 8u * info.WidthBytes);
  PutFormat(sink, "  height:   %u pixels\n", info.HeightPixels);
  PutFormat(sink, "  laps:     %u\n", info.Laps);
  // The start point is shown unsigned, the angle signed: a stored 65446 reads as -90.
  PutFormat(sink, "  start:    (%s, %s), angle %d degrees\n", Sixty4ths(info.StartX64).Text,
            Sixty4ths(info.StartY64).Text, Signed(info.Angle));
  for (int m = 0; m < 4; ++m) {
    const uint16_t* p = info.Markers + 4 * m;
    // Signed, as points may lie left of or above the area: a stored 65531 reads as -5.
    PutFormat(sink, "  marker %d: (%d, %d) to (%d, %d)\n", m + 1, Signed(p[0]), Signed(p[1]), Signed(p[2]),
              Signed(p[3]));
  }
  Put(sink, "  comment:  ");
  PutShown(sink, texts.Comment, static_cast<size_t>(texts.CommentLength));
  PutFormat(sink, "\n  runs:     %u in %u bytes, road %s %% of %u pixels\n", s.Fields.Runs, s.Fields.AreaBytes,
            RoadPercent(s).Text, s.Pixels);
  for (int i = 0; i < s.WarningCount; ++i) PutFormat(sink, "  warning: %s\n", WarningOf(s, i).Text);
}

// The same facts as one JSON object on one line: line breaks inside texts are escaped, so the only
// real one ends the object. The figures from Words, Sixty4ths and RoadPercent stand without
// quotes, as numbers.
void PutSummaryJson(ByteSink& sink, const char* file, const TrackInspection& s) {
  const TrackInfoFields& info = s.Fields.Info;
  const TrackTexts texts = TextsOf(s.Fields);
  Put(sink, "{\"file\":");
  PutJson(sink, file);
  PutFormat(sink, ",\"status\":\"sound\",\"bytes\":%u,\"name\":", static_cast<unsigned>(s.Bytes));
  PutJson(sink, texts.Name, static_cast<size_t>(texts.NameLength));
  PutFormat(sink, ",\"width_words\":%s,\"width_bytes\":%u,\"width_pixels\":%u,\"height_pixels\":%u,\"laps\":%u,",
            Words(info.WidthBytes).Text, info.WidthBytes, 8u * info.WidthBytes, info.HeightPixels, info.Laps);
  PutFormat(sink, "\"start\":{\"x\":%s,\"y\":%s,\"angle\":%d},\"markers\":[", Sixty4ths(info.StartX64).Text,
            Sixty4ths(info.StartY64).Text, Signed(info.Angle));
  for (int m = 0; m < 4; ++m) {
    const uint16_t* p = info.Markers + 4 * m;
    // The comma goes in front of each marker but the first, so none is left over at the end.
    PutFormat(sink, "%s{\"x1\":%d,\"y1\":%d,\"x2\":%d,\"y2\":%d}", m ? "," : "", Signed(p[0]), Signed(p[1]),
              Signed(p[2]), Signed(p[3]));
  }
  Put(sink, "],\"comment\":");
  PutJson(sink, texts.Comment, static_cast<size_t>(texts.CommentLength));
  PutFormat(sink, ",\"runs\":%u,\"area_bytes\":%u,\"pixels\":%u,\"road_pixels\":%u,\"road_percent\":%s,\"warnings\":[",
            s.Fields.Runs, s.Fields.AreaBytes, s.Pixels, s.RoadPixels, RoadPercent(s).Text);
  // Without warnings the array stays empty, but the key is still there.
  for (int i = 0; i < s.WarningCount; ++i) {
    if (i) Put(sink, ",");
    PutJson(sink, WarningOf(s, i).Text);
  }
  Put(sink, "]}\n");
}

}  // namespace

// `program` is named only when the file could not be read; the other two outcomes begin with the
// file's name.
void WriteReportText(ByteSink& sink, const char* program, const char* file, const TrackInspection& inspection) {
  switch (inspection.Outcome) {
    case TrackOutcome::Sound:
      PutSummaryText(sink, file, inspection);
      break;
    case TrackOutcome::Faulty:
      PutShown(sink, file, std::strlen(file));
      // The offset in decimal and hexadecimal, such as 86 (0x56).
      PutFormat(sink, ": faulty at offset %u (0x%X)", inspection.FaultOffset, inspection.FaultOffset);
      // Null for a file that is too large and for a fault at or past the file's end.
      if (inspection.FaultField) PutFormat(sink, ", %s", inspection.FaultField);
      PutFormat(sink, ": %s\n", inspection.Message);
      break;
    case TrackOutcome::Unreadable:
      PutFormat(sink, "%s: ", program);
      PutShown(sink, file, std::strlen(file));
      PutFormat(sink, ": %s\n", inspection.Message);
      break;
  }
}

// "status" tells a reader which keys to expect: "offset" and "field" come only with "faulty", and
// "message" with "faulty" and "unreadable".
void WriteReportJson(ByteSink& sink, const char* file, const TrackInspection& inspection) {
  switch (inspection.Outcome) {
    case TrackOutcome::Sound:
      PutSummaryJson(sink, file, inspection);
      break;
    case TrackOutcome::Faulty:
      Put(sink, "{\"file\":");
      PutJson(sink, file);
      PutFormat(sink, ",\"status\":\"faulty\",\"offset\":%u,\"field\":", inspection.FaultOffset);
      // A bare null, not a quoted word, so that a missing field cannot be taken for a field's
      // name.
      if (inspection.FaultField) PutJson(sink, inspection.FaultField);
      else Put(sink, "null");
      Put(sink, ",\"message\":");
      PutJson(sink, inspection.Message);
      Put(sink, "}\n");
      break;
    case TrackOutcome::Unreadable:
      Put(sink, "{\"file\":");
      PutJson(sink, file);
      Put(sink, ",\"status\":\"unreadable\",\"message\":");
      PutJson(sink, inspection.Message);
      Put(sink, "}\n");
      break;
  }
}

namespace {

// A report on its way to a stream: one write of the whole report, or of
// each block of a longer one (a very long file name).
struct Gathered {
  // Borrowed: the stream is neither opened nor closed here.
  std::FILE* Stream;
  // Bytes waiting in the array, from 0 to 4096.
  int Count;
  uint8_t Bytes[4096];
};

// Empties the array into the stream. Gather calls it for a full block, and the two functions at
// the end call it once more for what is left.
void HandOver(Gathered& gathered) {
  std::fwrite(gathered.Bytes, 1, static_cast<size_t>(gathered.Count), gathered.Stream);
  gathered.Count = 0;
}

// The sink's write function; `context` is the Gathered. With 4000 bytes waiting and 300 coming, 96
// fill the block, it is handed over, and 204 begin the next.
void Gather(void* context, const uint8_t* bytes, int count) {
  Gathered& gathered = *static_cast<Gathered*>(context);
  while (count > 0) {
    // Asked before copying, so a full block waits until another byte comes: a report of exactly
    // 4096 bytes is still one write.
    if (gathered.Count == static_cast<int>(sizeof gathered.Bytes)) HandOver(gathered);
    const int room = static_cast<int>(sizeof gathered.Bytes) - gathered.Count;
    const int n = count < room ? count : room;
    std::memcpy(gathered.Bytes + gathered.Count, bytes, static_cast<size_t>(n));
    gathered.Count += n;
    bytes += n;
    count -= n;
  }
}

}  // namespace

void WriteReportTextTo(std::FILE* stream, const char* program, const char* file, const TrackInspection& inspection) {
  Gathered gathered{stream, 0, {}};
  ByteSink sink{Gather, &gathered};
  WriteReportText(sink, program, file, inspection);
  // Needed for the report to appear at all when it is short: up to 4096 bytes are still waiting
  // here.
  HandOver(gathered);
}

void WriteReportJsonTo(std::FILE* stream, const char* file, const TrackInspection& inspection) {
  Gathered gathered{stream, 0, {}};
  ByteSink sink{Gather, &gathered};
  WriteReportJson(sink, file, inspection);
  HandOver(gathered);
}
