#include "platform/secret_memory.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace veradozi {

namespace {

constexpr const char* kDumpFilter = "/proc/self/coredump_filter";
constexpr int kLockCapability = 14;  // CAP_IPC_LOCK: no limit on locked memory
// Room left under the limit for what the run maps after the lock: with the
// whole process locked, a mapping past the limit would fail.
constexpr std::uint64_t kLockHeadroom = 64ull << 20;
// What the heap is grown by beforehand; the run's data fits in it many
// times over.
constexpr std::size_t kHeapRoom = 1u << 20;

// The dump filter the process started with, for the programs it starts.
char gStartFilter[32] = {};
ssize_t gStartFilterLength = 0;

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
};

// Hands each line of a file under /proc, line end and all, to `each` until
// it says stop. Read through the C library: the C++ streams would set up
// their locale machinery at every start for this alone, and it stays in
// memory for the rest of the run.
template <typename Each>
void forEachLine(const char* path, Each&& each) {
  FILE* file = std::fopen(path, "re");
  if (file == nullptr) return;
  char* line = nullptr;
  std::size_t capacity = 0;
  while (::getline(&line, &capacity, file) >= 0 && each(static_cast<const char*>(line))) {
  }
  std::free(line);
  std::fclose(file);
}

// The writable private mappings: the heap, the stack, the data segments and
// anonymous memory; everything data can live in.
std::vector<Mapping> writableMappings() {
  std::vector<Mapping> found;
  forEachLine("/proc/self/maps", [&](const char* line) {
    unsigned long long start = 0;
    unsigned long long end = 0;
    char permissions[5] = {};
    if (std::sscanf(line, "%llx-%llx %4s", &start, &end, permissions) == 3 && permissions[1] == 'w' &&
        permissions[3] == 'p') {
      found.push_back({static_cast<std::uintptr_t>(start), static_cast<std::uintptr_t>(end)});
    }
    return true;
  });
  return found;
}

// A field of /proc/self/status, as its text.
std::string statusField(const std::string& name) {
  const std::string label = name + ":";
  std::string value;
  forEachLine("/proc/self/status", [&](const char* line) {
    if (std::strncmp(line, label.c_str(), label.size()) != 0) return true;
    value = line + label.size();
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return false;
  });
  return value;
}

bool mayLockWithoutLimit() {
  const std::string effective = statusField("CapEff");
  if (effective.empty()) return false;
  return ((std::stoull(effective, nullptr, 16) >> kLockCapability) & 1u) != 0;
}

std::uint64_t processSize() {
  const std::string size = statusField("VmSize");  // "   14564 kB"
  return size.empty() ? 0 : std::stoull(size) * 1024;
}

// Gives the heap room for the whole run now, to keep: what the run stores
// later lands in memory that is already locked and left out of dumps. No
// block of the run's size is given a mapping of its own.
void growHeap() {
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(4 * kHeapRoom));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(8 * kHeapRoom));
  mallopt(M_TOP_PAD, static_cast<int>(kHeapRoom));
  if (auto* room = static_cast<volatile char*>(std::malloc(kHeapRoom))) {
    room[kHeapRoom - 1] = 0;  // used, so the block is really taken from the heap
    std::free(const_cast<char*>(room));
  }
}

void lockMemory() {
  rlimit limit{};
  if (getrlimit(RLIMIT_MEMLOCK, &limit) != 0) return;
  if (limit.rlim_cur != limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_MEMLOCK, &limit);
  }
  // Pages are locked as they are first used: nothing is read in or reserved
  // early, and memory that is mapped but never used costs nothing.
  const bool unlimited = limit.rlim_cur == RLIM_INFINITY || mayLockWithoutLimit();
  if (unlimited || processSize() + kLockHeadroom <= limit.rlim_cur) {
    if (mlockall(MCL_CURRENT | MCL_FUTURE | MCL_ONFAULT) == 0) return;
  }
  // Less is allowed: the memory the data lives in, as far as the limit goes.
  std::uint64_t budget = limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : limit.rlim_cur;
  for (const Mapping& mapping : writableMappings()) {
    const std::uint64_t size = mapping.end - mapping.start;
    if (size > budget) continue;
    if (mlock2(reinterpret_cast<void*>(mapping.start), size, MLOCK_ONFAULT) == 0) budget -= size;
  }
}

void excludeFromDumps() {
  for (const Mapping& mapping : writableMappings()) {
    madvise(reinterpret_cast<void*>(mapping.start), mapping.end - mapping.start, MADV_DONTDUMP);
  }
  // Bits of the filter name the kinds of memory a dump holds; with none set
  // it holds none, whatever is mapped later.
  int filter = open(kDumpFilter, O_RDWR | O_CLOEXEC);
  if (filter < 0) return;
  gStartFilterLength = read(filter, gStartFilter, sizeof gStartFilter - 1);
  if (gStartFilterLength < 0) gStartFilterLength = 0;
  (void)!pwrite(filter, "0", 1, 0);
  close(filter);
}

}  // namespace

void guardSecretMemory() {
  growHeap();
  lockMemory();
  excludeFromDumps();
}

void restoreDumpFilterForExec() {
  if (gStartFilterLength <= 0) return;
  int filter = open(kDumpFilter, O_WRONLY | O_CLOEXEC);
  if (filter < 0) return;
  (void)!write(filter, gStartFilter, static_cast<std::size_t>(gStartFilterLength));
  close(filter);
}

void wipe(void* data, std::size_t size) {
  if (size != 0) explicit_bzero(data, size);
}

void wipe(std::string& text) {
  text.resize(text.capacity());  // the bytes past the end become part of it
  wipe(text.data(), text.size());
  text.clear();
}

void storeSecret(std::string& target, std::string_view value, std::size_t limit) {
  if (target.capacity() < limit) {
    wipe(target);
    target.reserve(limit);
  }
  target.assign(value.substr(0, limit));
}

bool sameSecret(std::string_view typed, std::string_view secret) {
  unsigned difference = typed.size() == secret.size() ? 0u : 1u;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char other = i < secret.size() ? secret[i] : '\0';
    difference |= static_cast<unsigned char>(typed[i] ^ other);
  }
  return difference == 0;
}

}  // namespace veradozi
