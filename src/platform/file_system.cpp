#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

namespace veradozi {

namespace {

// The directory part of a path: "." when there is none, "/" for the root.
std::string directoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// For a name that could not be opened: whether it was a directory on the
// way that is missing, not the file itself.
bool directoryMissing(int error, const std::string& path) { return error == ENOENT && !isDirectory(directoryOf(path)); }

SystemFailure failureOf(int error, bool missingDirectory = false) {
  return describeSystemError(error, missingDirectory);
}

// The file a name finally stands for: a symbolic link is followed to its
// target, also to a target that does not exist yet, which the write then
// creates. Gives 0 or the system's error number.
int followLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    target.resize(static_cast<std::size_t>(length));
    if (target.empty() || target.front() != '/') target = directoryOf(path) + "/" + target;
    path = std::move(target);
  }
  return ELOOP;
}

// Permission bits for a file that replaces none: what the process's file
// creation mask leaves of read and write for all.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Gives a replacing file the owner and group of the file it replaces, as far
// as the system lets this process: the group alone when the owner cannot be
// given away, neither when the group cannot either. The permission bits are
// kept in any case.
void keepOwner(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
  if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return;
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }

  int get() const { return fd_; }
  // Closes now and gives the error number of the close, or 0.
  int close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Writes every byte, going on after a partial write; a write that places
// nothing means the disk is full.
int writeAll(const FileCalls& calls, int fd, std::string_view contents) {
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t placed = calls.write(fd, contents.data() + done, contents.size() - done);
    if (placed < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (placed == 0) return ENOSPC;
    done += static_cast<std::size_t>(placed);
  }
  return 0;
}

// Flushes a directory, so that a rename in it is on the disk.
int syncDirectory(const FileCalls& calls, const std::string& directory) {
  Descriptor fd{::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (fd.get() < 0) return errno;
  if (calls.fsync(fd.get()) != 0) return errno;
  return fd.close();
}

bool endsWithIgnoringCase(std::string_view name, std::string_view ending) {
  if (name.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), name.end() - static_cast<std::ptrdiff_t>(ending.size()),
                    [](char a, char b) {
                      auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
                      return lower(a) == lower(b);
                    });
}

}  // namespace

FileCalls FileCalls::system() {
  return FileCalls{[](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
                   [](int fd) { return ::fsync(fd); }};
}

PosixFileSystem::PosixFileSystem(std::string directory, FileCalls calls)
    : directory_(std::move(directory)), calls_(std::move(calls)) {}

std::string PosixFileSystem::pathOf(const std::string& name) const {
  if (directory_ == "." || (!name.empty() && name.front() == '/')) return name;
  return directory_ + "/" + name;
}

std::optional<SystemFailure> PosixFileSystem::replaceFile(const std::string& name, std::string_view contents) {
  std::string path = pathOf(name);
  if (const int error = followLinks(path); error != 0) return failureOf(error);
  const std::string directory = directoryOf(path);

  mode_t mode = newFileMode();
  struct stat old {};
  const bool replacing = ::stat(path.c_str(), &old) == 0;
  if (replacing) {
    if (S_ISDIR(old.st_mode)) return failureOf(EISDIR);
    // A device or a pipe is not a file to be replaced.
    if (!S_ISREG(old.st_mode)) return failureOf(EINVAL);
    mode = static_cast<mode_t>(old.st_mode & 07777);
  }

  std::string temporary = directory + "/" + std::string(kTemporaryPrefix) + "XXXXXX";
  Descriptor fd{::mkostemp(temporary.data(), O_CLOEXEC)};
  if (fd.get() < 0) {
    const int error = errno;
    return failureOf(error, error == ENOENT);
  }
  auto fail = [&](int error) {
    ::unlink(temporary.c_str());
    return failureOf(error);
  };
  if (replacing) keepOwner(fd.get(), old);
  if (::fchmod(fd.get(), mode) != 0) return fail(errno);
  if (const int error = writeAll(calls_, fd.get(), contents); error != 0) return fail(error);
  // A failed flush is not tried again: the pages it could not write may
  // already be marked clean, so a second try could wrongly succeed.
  if (calls_.fsync(fd.get()) != 0) return fail(errno);
  if (const int error = fd.close(); error != 0) return fail(error);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);
  if (const int error = syncDirectory(calls_, directory); error != 0) return failureOf(error);
  return std::nullopt;
}

std::optional<SystemFailure> PosixFileSystem::readFile(const std::string& name, std::string& contents) {
  const std::string path = pathOf(name);
  // Not blocked by a pipe that has no writer.
  Descriptor fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (fd.get() < 0) {
    const int error = errno;
    return failureOf(error, directoryMissing(error, path));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failureOf(errno);
  if (S_ISDIR(info.st_mode)) return failureOf(EISDIR);

  std::string text;
  char buffer[4096];
  while (text.size() < kReadLimit) {
    const ssize_t got = ::read(fd.get(), buffer, std::min(sizeof buffer, kReadLimit - text.size()));
    if (got < 0) {
      if (errno == EINTR) continue;
      return failureOf(errno);
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  if (const int error = fd.close(); error != 0) return failureOf(error);
  contents = std::move(text);
  return std::nullopt;
}

std::vector<std::string> PosixFileSystem::findFiles(std::string_view extension) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory_.c_str());
  if (dir == nullptr) return names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string_view entryName = entry->d_name;
    if (entryName.empty() || entryName.front() == '.') continue;
    if (entryName.size() <= extension.size() || !endsWithIgnoringCase(entryName, extension)) continue;
    struct stat info {};
    // A link to an ordinary file is listed like the file.
    if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
    names.emplace_back(entryName);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace veradozi
