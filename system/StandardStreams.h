// Standard input, output and error as every program of the project needs
// them before it opens any file: open.  A descriptor among 0, 1 and 2 that
// the program was started without (`prog >&-`) would otherwise be the
// number the next open returns, and the dialogue, a report or a message
// would be written into that file (a track file, a record, a picture).
#pragma once

// Opens the null device on each of descriptors 0, 1 and 2 that is not open
// (0 for reading, 1 and 2 for writing), so that what goes there is
// dropped.  Call it first in main.  False when one cannot be opened; the
// program should then end at once, writing nothing.
bool OpenStandardStreams();
