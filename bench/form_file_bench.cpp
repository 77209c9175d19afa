// The form file: its text made from a form and read back, in memory and
// through the real file system (a save's replace and a load's read).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "files/form_file.h"
#include "form/form.h"
#include "platform/file_system.h"
#include "support/temp_directory.h"

namespace veradozi {
namespace {

Form sampleForm() {
  Form form;
  for (int line = 0; line < kFormLines; ++line) {
    for (int column = 1; column <= kFormColumns; ++column) {
      form.cell(line, column) = static_cast<char>('0' + (line * 7 + column) % 10);
    }
    form.label(line) = "label" + std::to_string(line);
  }
  return form;
}

void BM_FormFileInMemory(benchmark::State& state) {
  const Form form = sampleForm();
  for (auto _ : state) {
    Form back = readFormFile(formFileText(form));
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_FormFileInMemory);

void BM_FormFileOnDisk(benchmark::State& state) {
  testing::TempDirectory directory;
  PosixFileSystem files(directory.path().string());
  const Form form = sampleForm();
  std::string bytes;
  for (auto _ : state) {
    if (files.replaceFile("form.pin", formFileText(form)) || files.readFile("form.pin", bytes)) {
      state.SkipWithError("the file system refused the round trip");
      break;
    }
    Form back = readFormFile(bytes);
    benchmark::DoNotOptimize(back);
  }
  if (readFormFile(bytes) != form) state.SkipWithError("the form came back changed");
}
BENCHMARK(BM_FormFileOnDisk)->Unit(benchmark::kMicrosecond);

// A save of both files in a directory that holds `range(0)` other files:
// the first save of a run reads the directory for leftovers of crashed
// saves, the later ones of the same run do not.
void fillDirectory(const testing::TempDirectory& directory, long count) {
  for (long n = 0; n < count; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "other%07ld.dat", n);
    std::ofstream(directory.path() / name).put('x');
  }
}

void BM_LaterSaveOfARun(benchmark::State& state) {
  testing::TempDirectory directory;
  fillDirectory(directory, state.range(0));
  PosixFileSystem files(directory.path().string());
  const std::string text = formFileText(sampleForm());
  for (auto _ : state) {
    SaveBatch batch;
    if (files.placeFile(batch, "form.pin", text) || files.placeFile(batch, "form.txt", text) ||
        files.finishSave(batch)) {
      state.SkipWithError("the file system refused the save");
      break;
    }
  }
}
BENCHMARK(BM_LaterSaveOfARun)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FirstSaveOfARun(benchmark::State& state) {
  testing::TempDirectory directory;
  fillDirectory(directory, state.range(0));
  const std::string text = formFileText(sampleForm());
  for (auto _ : state) {
    PosixFileSystem files(directory.path().string());
    SaveBatch batch;
    if (files.placeFile(batch, "form.pin", text) || files.placeFile(batch, "form.txt", text) ||
        files.finishSave(batch)) {
      state.SkipWithError("the file system refused the save");
      break;
    }
  }
}
BENCHMARK(BM_FirstSaveOfARun)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veradozi
