// The scripted host's own entry for tests: replaces the events with those of
// `text` (script syntax) and starts the pacing afresh.  False for a
// malformed script.
#pragma once

bool ScriptHostLoad(const char* text);
