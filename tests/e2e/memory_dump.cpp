// Reads the memory of a running process the way a core dump of it would:
// every mapping the kernel would write into one, by its rules (mappings
// marked "dd" are left out, and the process's coredump_filter says which
// kinds of the others go in), and counts how often each given text occurs
// in it. With --all it reads every readable mapping instead, to show that a
// text is in the process at all. The process is stopped while it is read.
//
//   veradozi_memory_dump [--all | --filter HEX] PID TEXT...
//
// --filter reads as if the process's coredump_filter were HEX.
//
// Prints "TEXT COUNT" for each text and the bytes read; with --all,
// "TEXT COUNT LOCKED", LOCKED counting the times it is found in memory that
// is locked (a mapping marked "lo"). A mapping larger
// than 1 GiB (the reserved address space of a sanitizer) is left out, and
// said so on standard error. Exits 77 when the
// process's memory may not be read here (ptrace not permitted), 2 on misuse.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Mapping {
  std::uint64_t start = 0, end = 0, offset = 0;
  std::string permissions, path;
  std::vector<std::string> flags;
  std::uint64_t anonymousKb = 0;

  bool has(const std::string& flag) const { return std::find(flags.begin(), flags.end(), flag) != flags.end(); }
};

std::vector<Mapping> mappingsOf(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::vector<Mapping> found;
  std::string line;
  while (std::getline(smaps, line)) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first == "VmFlags:" && !found.empty()) {
      for (std::string flag; fields >> flag;) found.back().flags.push_back(flag);
    } else if (first == "Anonymous:" && !found.empty()) {
      fields >> found.back().anonymousKb;
    } else if (std::size_t dash = first.find('-'); dash != std::string::npos && first.back() != ':') {
      Mapping mapping;
      mapping.start = std::stoull(first.substr(0, dash), nullptr, 16);
      mapping.end = std::stoull(first.substr(dash + 1), nullptr, 16);
      std::string offset, device, inode;
      fields >> mapping.permissions >> offset >> device >> inode;
      mapping.offset = std::stoull(offset, nullptr, 16);
      std::getline(fields >> std::ws, mapping.path);
      found.push_back(mapping);
    }
  }
  return found;
}

unsigned dumpFilterOf(pid_t pid) {
  std::ifstream filter("/proc/" + std::to_string(pid) + "/coredump_filter");
  std::string text;
  filter >> text;
  return text.empty() ? 0x33u : static_cast<unsigned>(std::stoul(text, nullptr, 16));
}

// How many bytes from a mapping's start a core dump holds, by the kernel's
// rules: bit 0 of the filter anonymous private memory (and written pages of
// file mappings), bit 1 anonymous shared, bit 2 file-backed private, bit 3
// file-backed shared, bit 4 the first page of a mapped file.
std::uint64_t dumpedSize(const Mapping& m, unsigned filter) {
  const std::uint64_t whole = m.end - m.start;
  if (m.path == "[vdso]" || m.path == "[vsyscall]") return whole;
  if (m.has("dd") || m.has("io")) return 0;
  const bool file = !m.path.empty() && m.path.front() != '[';
  if (m.permissions.size() > 3 && m.permissions[3] == 's') {
    const bool anonymous =
        !file || m.path.ends_with("(deleted)") || m.path.starts_with("/dev/zero") || m.path.starts_with("/SYSV");
    return (filter & (anonymous ? 2u : 8u)) != 0 ? whole : 0;
  }
  if ((!file || m.anonymousKb > 0) && (filter & 1u) != 0) return whole;
  if (!file) return 0;
  if ((filter & 4u) != 0) return whole;
  if ((filter & 16u) != 0 && m.offset == 0 && m.permissions[0] == 'r') return std::min<std::uint64_t>(whole, 4096);
  return 0;
}

std::size_t countIn(const std::string& haystack, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++count;
  return count;
}

bool stopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');
  return close != std::string::npos && text.size() > close + 2 && text[close + 2] == 'T';
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  bool all = false;
  long forcedFilter = -1;
  if (argc > 1 && std::strcmp(argv[1], "--all") == 0) {
    all = true;
    first = 2;
  } else if (argc > 2 && std::strcmp(argv[1], "--filter") == 0) {
    forcedFilter = std::stol(argv[2], nullptr, 16);
    first = 3;
  }
  if (argc < first + 2) {
    std::fprintf(stderr, "usage: %s [--all | --filter HEX] PID TEXT...\n", argv[0]);
    return 2;
  }
  const pid_t pid = static_cast<pid_t>(std::stol(argv[first]));
  std::vector<std::string> needles(argv + first + 1, argv + argc);

  const int memory = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
  if (memory < 0) {
    std::fprintf(stderr, "cannot read the memory of process %d: %s\n", static_cast<int>(pid), std::strerror(errno));
    return errno == EACCES || errno == EPERM ? 77 : 1;
  }
  kill(pid, SIGSTOP);
  for (int i = 0; i < 200 && !stopped(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  const unsigned filter = forcedFilter >= 0 ? static_cast<unsigned>(forcedFilter) : dumpFilterOf(pid);
  std::vector<std::size_t> counts(needles.size(), 0);
  std::vector<std::size_t> lockedCounts(needles.size(), 0);
  std::uint64_t bytesRead = 0;
  constexpr std::uint64_t kLargest = 1ull << 30;  // reserved address space of a sanitizer
  for (const Mapping& m : mappingsOf(pid)) {
    std::uint64_t size = all ? m.end - m.start : dumpedSize(m, filter);
    const bool locked = m.has("lo");
    if (all && (m.permissions.empty() || m.permissions[0] != 'r' || m.path == "[vvar]")) size = 0;
    if (size > kLargest) {
      std::fprintf(stderr, "left out: a mapping of %llu bytes at %llx\n", static_cast<unsigned long long>(size),
                   static_cast<unsigned long long>(m.start));
      size = 0;
    }
    if (size == 0) continue;
    std::string bytes(size, '\0');
    // Page by page: a page that cannot be read (a guard page) leaves zeros.
    for (std::uint64_t at = 0; at < size; at += 4096) {
      const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(4096, size - at));
      if (pread(memory, bytes.data() + at, length, static_cast<off_t>(m.start + at)) > 0) bytesRead += length;
    }
    for (std::size_t i = 0; i < needles.size(); ++i) {
      const std::size_t found = countIn(bytes, needles[i]);
      counts[i] += found;
      if (locked) lockedCounts[i] += found;
    }
  }
  kill(pid, SIGCONT);
  close(memory);

  for (std::size_t i = 0; i < needles.size(); ++i) {
    if (all) {
      std::printf("%s %zu %zu\n", needles[i].c_str(), counts[i], lockedCounts[i]);
    } else {
      std::printf("%s %zu\n", needles[i].c_str(), counts[i]);
    }
  }
  std::printf("read %llu\n", static_cast<unsigned long long>(bytesRead));
  return 0;
}
