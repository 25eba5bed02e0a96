// The editor's entry point.  The host (window or script) is chosen when the
// program is linked; it takes its own arguments first.
#include "editor/Editor.h"
#include "machine/Host.h"

int main(int argc, char** argv) {
  HostStart(argc, argv);
  EditTrack();
}
