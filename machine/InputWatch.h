// A watcher of the input the program reads, told at the points where the
// shared code folds input in (the mouse driver's requests, the keyboard
// queue, the console's line input) and when the display closes, so that every
// host is watched the same way.  The recorder is one (events/Record.h); it
// is installed by the host that records.  Without a watcher each point costs
// one test of a pointer.
#pragma once
#include <cstdint>

#include "machine/Host.h"
#include "machine/Key.h"

struct InputWatcher {
  void (*Buttons)(uint8_t buttons);                          // the mouse driver folded in this button state
  void (*RequestEnd)(InputRead kind, int16_t x, int16_t y);  // a reading request ends; x, y: the position a
                                                             // pointer request answers with
  void (*KeyPosted)(const Key& key);                         // the host handed over a key, now queued
  void (*AnswerBytes)(const char* text, int length);         // one character reached the line being read,
                                                             // or "\n" for the Enter that ends it
  void (*DisplayClosed)();                                   // the display closed, keys handed over at the close
                                                             // included
};

// The one watcher, or none (null).  Every field of a watcher is set.
void SetInputWatcher(const InputWatcher* watcher);

// The machine's side: each tells the watcher, when there is one.
void WatchButtons(uint8_t buttons);
void WatchRequestEnd(InputRead kind, int16_t x, int16_t y);
void WatchKeyPosted(const Key& key);
void WatchAnswerBytes(const char* text, int length);
void WatchDisplayClosed();
