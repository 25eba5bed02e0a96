// velmora-conformance-check FILE NAME: the libtifiles conformance check of
// tests/Conformance.h on a track file made outside the test binary (the web
// page's download).  Exit status 0 when the file conforms.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/Conformance.h"

namespace {

std::string Path;
std::string Name;

TEST(DownloadedTrack, ConformsWithTheCalculatorsFileLibrary) {
  struct stat info;
  ASSERT_EQ(stat(Path.c_str(), &info), 0) << Path << ": no such file";
  ExpectConformingTrackFile(Path, Name, static_cast<uint32_t>(info.st_size));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE NAME\n", argv[0]);
    return 2;
  }
  Path = argv[1];
  Name = argv[2];
  return RUN_ALL_TESTS();
}
