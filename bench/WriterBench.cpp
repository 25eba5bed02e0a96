// The track file writer as a run ends: one whole track file written (the
// area encoded, the three answers read, three writes and a read-back, the
// data put on the device, the name given, the folder put on the device), for
// the all-grass example (156 bytes) and the largest file the layout can
// describe (65,625 bytes).  Beside it, for scale: the area's encoding alone
// (the writer's own work apart from the file), one `write` of the same bytes
// into an open file, and the same followed by fsync.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/Editor.h"
#include "machine/Display.h"
#include "trackfile/Encode.h"
#include "trackfile/Layout.h"

namespace {

enum Track { AllGrass = 0, Largest = 1 };
constexpr size_t FileBytes[] = {156, 65625};

// A fresh folder for the files, the working folder while the writer runs.
std::string BenchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/velmora-bench-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

void RemoveFolder(const std::string& folder) {
  const std::string command = "rm -rf '" + folder + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot remove %s\n", folder.c_str());
}

// The area the writer encodes: all grass, or the one whose runs take 65,474
// bytes, the most an empty comment leaves room for.
void DrawArea(Track track) {
  OpenDisplay("");
  TrackState.WidthBytes = track == AllGrass ? 30 : 80;
  TrackState.HeightPixels = track == AllGrass ? 118 : 480;
  SetFill(FillSolid, ColourGrass);
  FillRectangle(0, 0, static_cast<int16_t>(WidthPixels() - 1), static_cast<int16_t>(TrackState.HeightPixels - 1));
  if (track == Largest) {
    for (int i = 1; i < 65458; i += 2)
      SetPixel(static_cast<int16_t>(i % 640), static_cast<int16_t>(i / 640), ColourRoad);
    SetPixel(639, 479, ColourRoad);
  }
}

// Standard input from a pipe holding each run's answers, standard output
// and the closing report on standard error thrown away, the working folder a
// fresh one; all put back afterwards.
struct WriterSurroundings {
  std::string Folder = BenchFolder();
  int SavedIn = dup(STDIN_FILENO), SavedOut = dup(STDOUT_FILENO), SavedErr = dup(STDERR_FILENO),
      SavedCwd = open(".", O_RDONLY | O_DIRECTORY);
  int Answers[2] = {-1, -1};
  WriterSurroundings() {
    std::fflush(stdout);
    if (pipe(Answers) != 0 || chdir(Folder.c_str()) != 0) std::abort();
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
    dup2(Answers[0], STDIN_FILENO);
  }
  ~WriterSurroundings() {
    std::fflush(stdout);
    dup2(SavedIn, STDIN_FILENO);
    dup2(SavedOut, STDOUT_FILENO);
    dup2(SavedErr, STDERR_FILENO);
    if (fchdir(SavedCwd) != 0) std::abort();
    for (int fd : {SavedIn, SavedOut, SavedErr, SavedCwd, Answers[0], Answers[1]}) close(fd);
    RemoveFolder(Folder);
  }
};

void BM_WriteTrackFile(benchmark::State& state) {
  const Track track = static_cast<Track>(state.range(0));
  const std::string answers = track == AllGrass ? "3\n90\nhi\n" : "3\n90\n\n";
  WriterSurroundings around;
  std::snprintf(TrackState.TrackName, sizeof TrackState.TrackName, "OVAL");
  TrackState.StartPosition = {100, 50};
  for (auto _ : state) {
    state.PauseTiming();
    DrawArea(track);
    if (write(around.Answers[1], answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) std::abort();
    state.ResumeTiming();
    WriteTrackFile();
  }
  struct stat written;
  if (stat("OVAL.92s", &written) != 0 || static_cast<size_t>(written.st_size) != FileBytes[track]) {
    state.SkipWithError("the writer did not write the expected file");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileBytes[track]));
}

void CountBytes(void* context, const uint8_t*, int count) { *static_cast<uint32_t*>(context) += static_cast<uint32_t>(count); }

void BM_EncodeAreaAlone(benchmark::State& state) {
  DrawArea(static_cast<Track>(state.range(0)));
  uint32_t bytes = 0;
  ByteSink sink = {CountBytes, &bytes};
  for (auto _ : state) benchmark::DoNotOptimize(EncodeArea(DisplayTrackArea(), WidthPixels(), TrackState.HeightPixels, sink));
  CloseDisplay();
}

// One write of a file's bytes at the start of an open file, with or
// without fsync after it.
void OneWrite(benchmark::State& state, bool sync) {
  const size_t bytes = FileBytes[state.range(0)];
  const std::string folder = BenchFolder();
  const std::vector<uint8_t> image(bytes, 0x5A);
  const int fd = open((folder + "/one.92s").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) std::abort();
  for (auto _ : state) {
    if (pwrite(fd, image.data(), image.size(), 0) != static_cast<ssize_t>(image.size())) std::abort();
    if (sync && fsync(fd) != 0) std::abort();
  }
  close(fd);
  RemoveFolder(folder);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_OneWrite(benchmark::State& state) { OneWrite(state, false); }
void BM_OneWriteAndFsync(benchmark::State& state) { OneWrite(state, true); }

void TrackSizes(benchmark::internal::Benchmark* bench) {
  bench->ArgName("largest")->Arg(AllGrass)->Arg(Largest);
  bench->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

}  // namespace

BENCHMARK(BM_WriteTrackFile)->Apply(TrackSizes);
BENCHMARK(BM_EncodeAreaAlone)->Apply(TrackSizes);
BENCHMARK(BM_OneWrite)->Apply(TrackSizes);
BENCHMARK(BM_OneWriteAndFsync)->Apply(TrackSizes);
