#include "platform/secret_memory.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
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

// The secrets' region: blocks of one size, each in use or not. The run
// holds a few secrets at a time (the code word, the line being typed, a
// passcode); the region has room for many more.
constexpr std::size_t kSecretBlock = 512;
constexpr std::size_t kSecretBlocks = 32;
constexpr std::size_t kSecretRegionSize = kSecretBlock * kSecretBlocks;  // 16 KiB

// The dump filter the process started with, for the programs it starts.
char gStartFilter[32] = {};
ssize_t gStartFilterLength = 0;

struct SecretRegion {
  char* start = nullptr;
  bool tried = false;
  std::uint32_t inUse = 0;  // one bit a block
};
SecretRegion gSecrets;
static_assert(kSecretBlocks <= 32, "one bit a block");

char* secretStart() {
  if (!gSecrets.tried) {
    gSecrets.tried = true;
    void* region = mmap(nullptr, kSecretRegionSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region != MAP_FAILED) {
      madvise(region, kSecretRegionSize, MADV_DONTDUMP);
      madvise(region, kSecretRegionSize, MADV_WIPEONFORK);  // a child holds none of it
      gSecrets.start = static_cast<char*>(region);
    }
  }
  return gSecrets.start;
}

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
};

// The process's mappings as one read of /proc/self/maps gives them: the
// size of them all, and the writable private ones (the heap, the stack, the
// data segments and anonymous memory; everything data can live in), with
// neighbours joined into one. Read through the C library: the C++ streams
// would set up their locale machinery at every start for this alone.
struct MemoryMap {
  bool read = false;
  std::uint64_t total = 0;
  std::vector<Mapping> writable;
};

// One line of the list, "START-END PERMISSIONS ...", the addresses in
// hexadecimal: its span, and whether it is writable and private.
struct MapLine {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  bool writablePrivate = false;
};
std::optional<MapLine> readMapLine(std::string_view line) {
  const char* const stop = line.data() + line.size();
  MapLine entry;
  const auto [startEnd, startError] = std::from_chars(line.data(), stop, entry.start, 16);
  if (startError != std::errc() || startEnd == stop || *startEnd != '-') return std::nullopt;
  const auto [endEnd, endError] = std::from_chars(startEnd + 1, stop, entry.end, 16);
  constexpr std::ptrdiff_t kPermissions = 4;
  if (endError != std::errc() || stop - endEnd <= kPermissions || *endEnd != ' ') return std::nullopt;
  entry.writablePrivate = endEnd[2] == 'w' && endEnd[4] == 'p';
  return entry;
}

MemoryMap readMemoryMap() {
  MemoryMap map;
  FILE* file = std::fopen("/proc/self/maps", "re");
  if (file == nullptr) return map;
  // The whole list in a read or two, not a kilobyte at a time.
  char buffer[16384];
  std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
  map.read = true;
  char* line = nullptr;
  std::size_t capacity = 0;
  for (ssize_t length = 0; (length = ::getline(&line, &capacity, file)) >= 0;) {
    const std::optional<MapLine> entry = readMapLine({line, static_cast<std::size_t>(length)});
    if (!entry) continue;
    map.total += entry->end - entry->start;
    if (!entry->writablePrivate) continue;
    if (!map.writable.empty() && map.writable.back().end == entry->start) {
      map.writable.back().end = entry->end;
    } else {
      map.writable.push_back({entry->start, entry->end});
    }
  }
  std::free(line);
  std::fclose(file);
  return map;
}

bool mayLockWithoutLimit() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  return ((data[0].effective >> kLockCapability) & 1u) != 0;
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

// The limit on locked memory, raised to the most allowed; 0 when unknown.
std::uint64_t lockLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_MEMLOCK, &limit) != 0) return 0;
  if (limit.rlim_cur != limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_MEMLOCK, &limit);
  }
  return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : limit.rlim_cur;
}

// Pages are locked as they are first used: nothing is read in or reserved
// early, and memory that is mapped but never used costs nothing.
void lockMemory(MemoryMap& map) {
  if (char* secrets = secretStart()) mlock(secrets, kSecretRegionSize);
  const std::uint64_t limit = lockLimit();
  const auto lockAll = [] { return mlockall(MCL_CURRENT | MCL_FUTURE | MCL_ONFAULT) == 0; };
  if ((limit == UINT64_MAX || mayLockWithoutLimit()) && lockAll()) return;
  map = readMemoryMap();
  if (map.read && map.total + kLockHeadroom <= limit && lockAll()) return;
  // Less is allowed: the memory the data lives in, as far as the limit goes.
  std::uint64_t budget = limit > kSecretRegionSize ? limit - kSecretRegionSize : 0;
  for (const Mapping& mapping : map.writable) {
    const std::uint64_t size = mapping.end - mapping.start;
    if (size > budget) continue;
    if (mlock2(reinterpret_cast<void*>(mapping.start), size, MLOCK_ONFAULT) == 0) budget -= size;
  }
}

// Leaves the memory out of dumps: the filter, whose bits name the kinds of
// memory a dump holds, is set to none, whatever is mapped later; and what is
// mapped now is marked as well, in one call over the span of the writable
// mappings (the gaps in it are passed over), for a dump by the filter a
// program started from here gets back.
void excludeFromDumps(MemoryMap& map) {
  if (!map.read) map = readMemoryMap();
  if (!map.writable.empty()) {
    const std::uintptr_t start = map.writable.front().start;
    madvise(reinterpret_cast<void*>(start), map.writable.back().end - start, MADV_DONTDUMP);
  }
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
  MemoryMap map;
  lockMemory(map);
  excludeFromDumps(map);
}

void* takeSecretBlock(std::size_t size) {
  char* region = size <= kSecretBlock ? secretStart() : nullptr;
  for (std::size_t i = 0; region != nullptr && i < kSecretBlocks; ++i) {
    const std::uint32_t bit = 1u << i;
    if ((gSecrets.inUse & bit) != 0) continue;
    gSecrets.inUse |= bit;
    return region + i * kSecretBlock;
  }
  return ::operator new(size);
}

void giveBackSecretBlock(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  wipe(block, size);
  char* const start = gSecrets.start;
  char* const at = static_cast<char*>(block);
  if (start != nullptr && at >= start && at < start + kSecretRegionSize) {
    gSecrets.inUse &= ~(1u << static_cast<unsigned>((at - start) / static_cast<std::ptrdiff_t>(kSecretBlock)));
    return;
  }
  ::operator delete(block);
}

const void* secretRegion() { return gSecrets.start; }

std::size_t secretRegionSize() { return kSecretRegionSize; }

void wipeSecretsNow() noexcept {
  if (gSecrets.start != nullptr) explicit_bzero(gSecrets.start, kSecretRegionSize);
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

bool sameSecret(std::string_view typed, std::string_view secret) {
  unsigned difference = typed.size() == secret.size() ? 0u : 1u;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char other = i < secret.size() ? secret[i] : '\0';
    difference |= static_cast<unsigned char>(typed[i] ^ other);
  }
  return difference == 0;
}

}  // namespace veradozi
