/*
 * Passes input events on to the one installed watcher. Only the pointer is kept, so the watcher
 * must stay alive while installed; installing null turns every call into a no-op.
 */
#include "machine/InputWatch.h"

namespace {

const InputWatcher* Watcher = nullptr;

}  // namespace

void SetInputWatcher(const InputWatcher* watcher) { Watcher = watcher; }

void WatchButtons(uint8_t buttons) {
  if (Watcher) Watcher->Buttons(buttons);
}

void WatchRequestEnd(InputRead kind, int16_t x, int16_t y) {
  if (Watcher) Watcher->RequestEnd(kind, x, y);
}

void WatchKeyPosted(const Key& key) {
  if (Watcher) Watcher->KeyPosted(key);
}

void WatchAnswerBytes(const char* text, int length) {
  if (Watcher) Watcher->AnswerBytes(text, length);
}

void WatchDisplayClosed() {
  if (Watcher) Watcher->DisplayClosed();
}
