// The directory search of the load command over a directory of many form
// files, through the real file system.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "support/temp_directory.h"

namespace veradozi {
namespace {

// One directory per size, made once: `count` empty form files, with one
// other file for every ten so the search has names to pass over.
const testing::TempDirectory& directoryOf(long count) {
  static std::map<long, std::unique_ptr<testing::TempDirectory>> made;
  auto& directory = made[count];
  if (!directory) {
    directory = std::make_unique<testing::TempDirectory>();
    char name[32];
    for (long i = 0; i < count + count / 10; ++i) {
      std::snprintf(name, sizeof name, i < count ? "f%07ld.pin" : "f%07ld.txt", i);
      const int fd = ::open((*directory / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd >= 0) ::close(fd);
    }
  }
  return *directory;
}

void BM_FindFiles(benchmark::State& state) {
  const long count = state.range(0);
  PosixFileSystem files(directoryOf(count).path().string());
  std::size_t found = 0;
  for (auto _ : state) {
    found = files.findFiles(".pin").size();
    benchmark::DoNotOptimize(found);
  }
  if (found != static_cast<std::size_t>(count)) state.SkipWithError("the search did not find every form file");
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FindFiles)->ArgName("files")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veradozi
