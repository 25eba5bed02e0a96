/*
 * Checks a variable file's image and describes its one variable for the link without copying the
 * data. The length and size field are tested first, then the name, then the data's size, and the
 * first failure decides the fault. The result points into the image and the caller's name buffer,
 * so both must outlive it.
 */
#include "link/FileVariable.h"

#include "trackfile/Layout.h"  // the header's offsets, and the checksum every variable file ends with

namespace {

// The fields of a TI-92 single-variable file's header, as the layout names
// them: the variable's data runs from its length field to the checksum.
constexpr uint32_t FolderAt = OffsetFolderName;
constexpr uint32_t NameAt = OffsetVariableName;
constexpr uint32_t TypeAt = OffsetVariableType;
constexpr uint32_t SizeAt = OffsetFileSize;
constexpr uint32_t DataAt = OffsetDataLength;
constexpr uint32_t FieldBytes = NameFieldBytes;
static_assert(OffsetHeaderComment - OffsetFolderName == FieldBytes, "the folder's field is as long as the name's");

// A name that fills its whole field has no zero behind it, so the field's width must end the scan
// too.
int FieldLength(const uint8_t* field) {
  int n = 0;
  while (n < static_cast<int>(FieldBytes) && field[n] != 0) ++n;
  return n;
}

}  // namespace

FileVariableFault FileVariable(const uint8_t* image, uint32_t length, uint8_t fullName[LinkFullNameBytes],
                               LinkVariable& variable) {
  variable = LinkVariable{};
  // Keeps the subtraction that gives Size below from wrapping around.
  if (length < DataAt + ChecksumBytes) return FileVariableFault::NotAFile;
  const uint32_t stored = image[SizeAt] | image[SizeAt + 1] << 8 | image[SizeAt + 2] << 16 |
                          static_cast<uint32_t>(image[SizeAt + 3]) << 24;
  if (stored != length) return FileVariableFault::NotAFile;
  const int folder = FieldLength(image + FolderAt);
  const int name = FieldLength(image + NameAt);
  if (name == 0) return FileVariableFault::NoName;
  int used = 0;
  for (int i = 0; i < folder; ++i) fullName[used++] = image[FolderAt + i];
  // Folder main and name oval give main\oval, 9 bytes; without a folder the name stands alone,
  // with no backslash.
  if (folder > 0) fullName[used++] = '\\';
  for (int i = 0; i < name; ++i) fullName[used++] = image[NameAt + i];
  variable.FullName = fullName;
  variable.FullNameLength = used;
  variable.Type = image[TypeAt];
  variable.Data = image + DataAt;
  variable.Size = length - DataAt - ChecksumBytes;
  // Tested last, so on TooLarge the variable is already filled in and its Size can be reported;
  // the earlier faults leave it empty.
  if (variable.Size > LinkVariableSizeMax) return FileVariableFault::TooLarge;
  return FileVariableFault::None;
}

const char* FileVariableFaultText(FileVariableFault fault) {
  switch (fault) {
    case FileVariableFault::None:
      return "";
    case FileVariableFault::NotAFile:
      return "this is no TI-92 variable file";
    case FileVariableFault::NoName:
      return "the track has no name, and the calculator needs one: write it again with a name";
    case FileVariableFault::TooLarge:
      return "the track is too large to send: one link packet carries at most 65,531 bytes of "
             "variable; draw a smaller or simpler track";
  }
  return "";
}
