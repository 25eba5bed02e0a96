// The number questions.
#include "editor/Ask.h"

#include "editor/Opened.h"
#include "machine/Console.h"

bool AskNumber(const char* prompt, const int32_t* old, int32_t& value) {
  WritePrompt(prompt);
  // `old` is null when no track was opened, so test it before dereferencing.
  if (old) ShowOldNumber(*old);
  return TryReadNumber(value, old);
}
