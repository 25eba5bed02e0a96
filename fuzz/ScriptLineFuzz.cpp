// The scripted host's event parser on arbitrary bytes: at most three events,
// each well formed, and a malformed line refused rather than half taken.
#include <cstdint>
#include <cstdlib>

#include "events/Script.h"
#include "machine/MouseDriver.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  ScriptEvent events[3];
  const int count = ParseScriptLine(reinterpret_cast<const char*>(data), static_cast<int>(size), events);
  Check(count >= -1 && count <= 3 && count != 2);
  for (int i = 0; i < count; ++i) {
    const ScriptEvent& event = events[i];
    switch (event.Kind) {
      case ScriptEventKind::Down:
      case ScriptEventKind::Up:
        Check(event.Button == ButtonLeft || event.Button == ButtonRight || event.Button == ButtonMiddle);
        break;
      case ScriptEventKind::Press:
        Check(event.Pressed.Length <= 4);
        break;
      case ScriptEventKind::Move:
      case ScriptEventKind::Break:
      case ScriptEventKind::Close:
        break;
      default:
        Check(false);
    }
  }
  if (count == 3) Check(events[0].Kind == ScriptEventKind::Move && events[1].Kind == ScriptEventKind::Down &&
                        events[2].Kind == ScriptEventKind::Up);
  return 0;
}
