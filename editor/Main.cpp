// The editor's entry point.  The host (window or script) is chosen when the
// program is linked; it takes its own arguments, after the editor's --open.
#include "editor/Editor.h"
#include "editor/Opened.h"
#include "machine/Host.h"
#include "system/StandardStreams.h"

int main(int argc, char** argv) {
  // Before any file is opened: a closed standard output must never make the
  // track file (or a record) the place where the dialogue goes.
  if (!OpenStandardStreams()) return 2;
  TakeOpenOption(argc, argv);  // --open OLD.92s is the editor's, for every host
  HostStart(argc, argv);
  EditTrack();
}
