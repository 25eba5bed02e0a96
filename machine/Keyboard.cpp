// The keyboard queue, filled by the host, emptied by KeyWaiting/TakeKey and
// by the console's line input.
#include "machine/Keyboard.h"

#include "machine/Host.h"
#include "machine/InputWatch.h"

namespace {

constexpr int QueueSize = 256;
Key Queue[QueueSize];
int Head = 0;   // next key to take
int Count = 0;  // keys waiting

}  // namespace

void PostKey(const Key& key) {
  if (Count == QueueSize) return;  // a full buffer drops the key, as a PC's does
  WatchKeyPosted(key);
  Queue[(Head + Count) % QueueSize] = key;
  ++Count;
}

bool KeyWaiting() {
  HostPump(InputRead::Keyboard);
  WatchRequestEnd(InputRead::Keyboard, 0, 0);
  return Count > 0;
}

char TakeKey() {
  while (Count == 0) {
    HostPump(InputRead::Keyboard);
    WatchRequestEnd(InputRead::Keyboard, 0, 0);
  }
  Key key;
  TakeQueuedKey(key);
  return static_cast<char>(key.Code);
}

bool TakeQueuedKey(Key& key) {
  if (Count == 0) return false;
  key = Queue[Head];
  Head = (Head + 1) % QueueSize;
  --Count;
  return true;
}

int KeysQueued() { return Count; }

void ClearKeyboard() {
  Head = 0;
  Count = 0;
}
