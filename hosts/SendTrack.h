// `--send [CABLE]` of the native editors: once the track file is written
// and checked, it goes to the calculator through velmora-tracksend, the
// program beside the editor (else the one on PATH).  The editor itself never
// links the cable libraries.
#pragma once

// Takes `--send` and a following CABLE (one of CableNames, optionally as
// CABLE:DEVICE) out of argv wherever they stand.  Returns the new argc.
int TakeSendOption(int argc, char** argv);
// Sends `path` when --send was given, showing the sender's own progress and
// result on standard error.  Returns 0 when sent or not asked for, else the
// sender's exit status (1 refused, 2 anything else).
int SendWrittenTrack(const char* path);
