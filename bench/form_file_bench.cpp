// The form file: its text made from a form and read back, in memory and
// through the real file system (a save's replace and a load's read).
#include <benchmark/benchmark.h>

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

}  // namespace
}  // namespace veradozi
