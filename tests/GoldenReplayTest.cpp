// Regression by replay: each tests/golden/NAME.events with its NAME.answers
// is played through the scripted editor, and the track file must equal
// tests/golden/NAME.92s byte for byte.  A change that moves one pixel of the
// road or one byte of the layout shows here.
//
// With UPDATE_GOLDEN=1 in the environment the replay writes each produced
// file over its tests/golden/NAME.92s instead (a new NAME.events with its
// NAME.answers gets its first one): for a change that moves the track on
// purpose.  The files are still checked against libtifiles.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/Conformance.h"
#include "tests/RunProgram.h"

namespace {

const std::string GoldenDir = std::string(VELMORA_SOURCE_DIR) + "/tests/golden";

bool UpdatingGolden() {
  const char* update = std::getenv("UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}

TEST(GoldenReplay, EveryRecordedRunGivesItsTrackFileByteForByte) {
  int replayed = 0;
  for (const std::string& entry : ListDir(GoldenDir)) {
    const std::string suffix = ".events";
    if (entry.size() <= suffix.size() || entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string name = entry.substr(0, entry.size() - suffix.size());
    const std::string golden = ReadFileBytes(GoldenDir + "/" + name + ".92s");
    if (!UpdatingGolden()) {
      ASSERT_FALSE(golden.empty()) << name << ": no golden file";
    }
    const std::string dir = FreshDir();
    const RunResult run = RunScripted(dir, ReadFileBytes(GoldenDir + "/" + entry),
                                      ReadFileBytes(GoldenDir + "/" + name + ".answers"));
    ASSERT_EQ(run.Status, 0) << name << "\n" << run.Out << run.Err;
    // The track's name is the first answer.
    const std::string answers = ReadFileBytes(GoldenDir + "/" + name + ".answers");
    const std::string track = answers.substr(0, answers.find('\n'));
    const std::string produced = ReadFileBytes(dir + "/" + track + ".92s");
    ASSERT_FALSE(produced.empty()) << name << ": no track file " << track << ".92s";
    if (UpdatingGolden()) {
      if (produced != golden) {
        std::ofstream out(GoldenDir + "/" + name + ".92s", std::ios::binary | std::ios::trunc);
        out.write(produced.data(), static_cast<std::streamsize>(produced.size()));
        ASSERT_TRUE(out.good()) << name << ": the golden file could not be written";
        std::printf("%s.92s written anew (%zu bytes)\n", name.c_str(), produced.size());
      }
    } else {
      EXPECT_EQ(produced.size(), golden.size()) << name;
      EXPECT_TRUE(produced == golden) << name << ": the track file differs from the recorded one";
    }
    ExpectConformingTrackFile(dir + "/" + track + ".92s", track, produced.size());
    ++replayed;
  }
  EXPECT_GE(replayed, 1) << "no recorded runs in " << GoldenDir;
}

}  // namespace
