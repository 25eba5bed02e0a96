// The conformance check itself: it accepts a sound track file and catches
// what libtifiles only warns about.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <fstream>
#include <string>

#include "tests/Conformance.h"
#include "tests/RunProgram.h"
#include "tests/TrackFileTestSupport.h"

namespace {

// The file WriteImage wrote last; each test calls WriteImage before checking it.
std::string CheckedPath;

void WriteImage(const Bytes& image) {
  CheckedPath = FreshDir() + "/OVAL.92s";
  std::ofstream file(CheckedPath, std::ios::binary);
  file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}

TEST(ConformingTrackFile, AllGrassExamplePasses) {
  WriteImage(AllGrassExampleFile());
  ExpectConformingTrackFile(CheckedPath, "OVAL", 156);
}

TEST(ConformingTrackFile, BadChecksumWarningFailsTheCheck) {
  Bytes image = AllGrassExampleFile();
  // The checksum fills the last two of the 156 bytes, so this flips one bit of its first byte and
  // leaves the track data alone.
  image[154] ^= 0x01;
  WriteImage(image);
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter catching(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    // Failures land in `failures` only within this block; after it, expectations count for the
    // test again.
    ExpectConformingTrackFile(CheckedPath, "OVAL", 156);
  }
  // Searches all the failures, since the check's own checksum comparison fails besides the logged
  // warning.
  bool warned = false;
  for (int i = 0; i < failures.size(); ++i)
    warned = warned || std::string(failures.GetTestPartResult(i).message()).find("Checksum mismatch") != std::string::npos;
  EXPECT_TRUE(warned) << "libtifiles' checksum warning was not caught";
}

TEST(ConformingTrackFile, WrongNameOrSizeFailsTheCheck) {
  WriteImage(AllGrassExampleFile());
  // Passes only on exactly one failure holding the given text, so the other expectations must
  // still hold.
  EXPECT_NONFATAL_FAILURE(ExpectConformingTrackFile(CheckedPath, "OVAK", 156), "OVAK");
  // One byte more asks for 69 bytes of data where the entry has 68.
  EXPECT_NONFATAL_FAILURE(ExpectConformingTrackFile(CheckedPath, "OVAL", 157), "entry->size");
}

}  // namespace
