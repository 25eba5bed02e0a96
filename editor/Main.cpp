// The editor's entry point.  The host (window or script) is chosen when the
// program is linked; it takes its own arguments, after the editor's --open.
#include "editor/Editor.h"
#include "editor/Opened.h"
#include "machine/Host.h"

int main(int argc, char** argv) {
  TakeOpenOption(argc, argv);  // --open OLD.92s is the editor's, for every host
  HostStart(argc, argv);
  EditTrack();
}
