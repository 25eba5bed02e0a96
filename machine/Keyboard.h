// The keyboard queue: keys the host has handed over, taken one whole key at a
// time.  Shared by every host.
#pragma once
#include <cstdint>

#include "machine/Key.h"

// Host side: append a key to the queue.  A full queue drops the key.
void PostKey(const Key& key);

// True when a key is waiting; never waits.
bool KeyWaiting();
// One whole key, waiting for it if none is queued; returns its first code.
char TakeKey();
// Takes the next queued key without asking the host for more input: how the
// console's line input reads what was typed while the display was open.
bool TakeQueuedKey(Key& key);
// Keys waiting, without asking the host for more.
int KeysQueued();
// Empties the queue (a fresh run, in tests).
void ClearKeyboard();
