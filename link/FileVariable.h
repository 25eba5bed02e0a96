// The one variable of a TI-92 single-variable file (such as a track file),
// as the link sends it: the full name "folder\name" from the file's folder
// and name fields, the type, and the data between the entry's four zero
// bytes and the file's checksum.
#pragma once
#include <cstdint>

#include "link/Send.h"

// Room for "folder\name": two fields of 8 bytes and the backslash.
constexpr int LinkFullNameBytes = 8 + 1 + 8;
static_assert(LinkFullNameBytes == LinkFullNameMax);

enum class FileVariableFault : uint8_t {
  None,
  NotAFile,   // shorter than the header and the checksum, or the size field disagrees
  NoName,     // the name field is empty
  TooLarge,   // more data than one packet carries
};

// Finds the variable in `image` (`length` bytes).  `fullName` receives the
// name bytes that `variable.FullName` then points to; `variable.Data` points
// into `image`.  Returns the fault, None when the variable can be sent.
FileVariableFault FileVariable(const uint8_t* image, uint32_t length, uint8_t fullName[LinkFullNameBytes],
                               LinkVariable& variable);

// The fault in words, one line without a line break; `size` is the
// variable's data size for TooLarge.
const char* FileVariableFaultText(FileVariableFault fault);
