// Recording a run: the pointer, the buttons and the keys into BASE.events
// in the scripted editor's format, and the answers typed at the console into
// BASE.answers, so that
//   velmora-trackedit-scripted BASE.events < BASE.answers
// makes the same track file.  The recorder is the machine's input watcher
// (machine/InputWatch.h): input is recorded where the shared code folds it
// in (the mouse driver's requests, the keyboard queue, the console's line
// input), so every host records the same way.  Recording never changes the
// run: a file that cannot be written is reported once on standard error and
// the run goes on without it.
#pragma once
#include <cstdint>

#include "machine/Host.h"
#include "machine/Key.h"

// Starts recording into `base` + ".events" and `base` + ".answers", with
// the recorder as the machine's input watcher.  `program` names the
// reporter of a failure.  The files are written unseen as the run goes and
// put in place by RecordFinish, each replacing what is there (a link is
// replaced itself, never written through); a signal that ends the run drops
// them.  An earlier record is named on standard error, once, at the start.
// False, with a message and nothing started, when a record file would
// replace what the run replays: the events file `replayed` (null: none) or
// standard input; the caller then ends before the run.
bool RecordStart(const char* program, const char* base, const char* replayed = nullptr);
bool Recording();
// The end of the run (the host's HostEnd, at every end through EndProcess):
// what is held back is written and both files are put in place.
void RecordFinish();

// What the watcher is told.
// The mouse driver: a button state folded in, and the end of a reading
// request with the pointer position it answers (kind Pointer) or none.
void RecordButtons(uint8_t buttons);
void RecordRequestEnd(InputRead kind, int16_t x, int16_t y);
// The keyboard queue: a key the host handed over.
void RecordKey(const Key& key);
// The console: characters from standard input as they reach the line being
// read (`length` bytes of one character), and "\n" for the Enter that ends it.
void RecordAnswerBytes(const char* text, int length);
// The display closed: what is still held back is written.
void RecordFlush();

// Back to no recording and no watcher, the files closed (tests).
void RecordStopForTests();
