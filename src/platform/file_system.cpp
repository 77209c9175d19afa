#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>

#include "platform/descriptor.h"
#include "platform/failure.h"
#include "platform/file_names.h"

namespace veradozi {

namespace {

// The directory part of a path: "." when there is none, "/" for the root.
std::string directoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The last part of a path, the name within its directory.
std::string baseOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// For a name that could not be opened: whether it was a directory on the
// way that is missing, not the file itself.
bool directoryMissing(int error, const std::string& path) { return error == ENOENT && !isDirectory(directoryOf(path)); }

Refusal failureOf(int error, bool missingDirectory = false) { return describeSystemError(error, missingDirectory); }

// A pipe, a device or a socket: the program reads and replaces only files
// that hold their bytes.
Refusal notAnOrdinaryFile() { return Refusal{failure_code::kAccessDenied, "Not an ordinary file"}; }

// The errors of opening a file without a name that mean the file system, or
// the kernel, has no such files.
bool unnamedFilesUnsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// The system follows a link that stands in a directory everyone may write
// and that keeps its files to their owners (the sticky bit, as /tmp) only
// when the link belongs to the user or to the directory's owner: a link
// planted there by someone else could aim a save at any of the user's
// files.
bool mayFollow(const struct stat& link, const struct stat& directory) {
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == directory.st_uid;
}

// The file a name finally stands for: a symbolic link is followed to its
// target, also to a target that does not exist yet, which the write then
// creates. Every link on the way must pass mayFollow. Gives 0 or the
// system's error number.
int followLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    struct stat directory {};
    if (::stat(directoryOf(path).c_str(), &directory) != 0) return errno;
    if (!mayFollow(info, directory)) return EACCES;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    target.resize(static_cast<std::size_t>(length));
    if (target.empty() || target.front() != '/') target = directoryOf(path) + "/" + target;
    path = std::move(target);
  }
  return ELOOP;
}

// Permission bits for a file that replaces none: read and write for the
// owner alone, less what the process's file creation mask takes away.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0600 & ~mask);
}

// Gives a replacing file the owner and group of the file it replaces, as far
// as the system lets this process: the group alone when the owner cannot be
// given away, neither when the group cannot either. The permission bits are
// set afterwards in any case.
void keepOwner(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
  if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return;
}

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

char lowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerCase(x) == lowerCase(y); });
}

bool endsWithIgnoringCase(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() && equalIgnoringCase(name.substr(name.size() - ending.size()), ending);
}

// A hidden name for a new file: the prefix and six random letters or digits.
std::string temporaryName() {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // Without the system's random bytes the name is only less surprising;
    // a name already taken is refused and another one tried.
    static unsigned counter = 0;
    for (unsigned char& r : random) r = static_cast<unsigned char>(static_cast<unsigned>(::getpid()) + counter++ * 37);
  }
  std::string name(PosixFileSystem::kTemporaryPrefix);
  for (const unsigned char r : random) name.push_back(kLetters[r % kLetters.size()]);
  return name;
}

bool isTemporaryName(std::string_view name) {
  return name.size() == PosixFileSystem::kTemporaryPrefix.size() + 6 &&
         name.substr(0, PosixFileSystem::kTemporaryPrefix.size()) == PosixFileSystem::kTemporaryPrefix;
}

// Removes the hidden new files that a crashed save left in a directory.
// One that a running save holds locked is that save's and stays; the name is
// removed only while it still stands for the very file that was locked.
void sweepLeftovers(int directory) {
  Descriptor listing{::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (listing.get() < 0) return;
  DIR* dir = ::fdopendir(listing.get());
  if (dir == nullptr) return;
  listing.release();  // closed with the directory stream
  while (const dirent* entry = ::readdir(dir)) {
    if (!isTemporaryName(entry->d_name)) continue;
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    Descriptor fd{::openat(directory, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (fd.get() < 0) continue;
    struct stat held {};
    if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    struct stat named {};
    if (::fstatat(directory, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (named.st_dev == held.st_dev && named.st_ino == held.st_ino) ::unlinkat(directory, entry->d_name, 0);
  }
  ::closedir(dir);
}

// Opens a new file without a name in the directory, locked, or gives -1 and
// the error number in errno.
int openUnnamedLocked(const FileCalls& calls, int directory, mode_t mode) {
  const int fd = calls.openUnnamed(directory, mode);
  if (fd >= 0) ::flock(fd, LOCK_EX);
  return fd;
}

// Creates a new file of a fresh hidden name, locked; gives -1 and errno when
// it cannot. A sweep of another save may take the name away between the
// creation and the lock: then the file has no name left, and another is
// made.
int createNamedLocked(int directory, mode_t mode, std::string& name) {
  for (int tries = 0; tries < 100; ++tries) {
    name = temporaryName();
    Descriptor fd{::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode)};
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    struct stat info {};
    if (::flock(fd.get(), LOCK_EX) != 0 || ::fstat(fd.get(), &info) != 0) {
      const int error = errno;
      ::unlinkat(directory, name.c_str(), 0);
      errno = error;
      return -1;
    }
    if (info.st_nlink == 0) continue;
    return fd.release();
  }
  errno = EEXIST;
  return -1;
}

// Gives the unnamed file `fd` the hidden name `name`. Without the right to
// link a descriptor directly, the link goes through the process's own view
// of its descriptors. Gives 0 or the error number.
int linkUnnamed(int fd, int directory, std::string& name) {
  for (int tries = 0; tries < 100; ++tries) {
    name = temporaryName();
    if (::linkat(fd, "", directory, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) continue;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// The one name in the directory of `path` that differs from its own only in
// letter case; nothing when there is none or more than one.
std::optional<std::string> nameIgnoringCase(const std::string& path) {
  const std::string directory = directoryOf(path);
  const std::string base = baseOf(path);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  int matches = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (equalIgnoringCase(entry->d_name, base) && ++matches == 1) found = entry->d_name;
  }
  ::closedir(dir);
  if (matches != 1) return std::nullopt;
  return directory + "/" + *found;
}

}  // namespace

std::optional<Refusal> FileSystem::replaceFile(const std::string& name, std::string_view contents) {
  SaveBatch batch;
  auto failure = placeFile(batch, name, contents);
  auto flushed = finishSave(batch);
  if (failure) return failure;
  if (flushed) return flushed->failure;
  return std::nullopt;
}

std::optional<Refusal> FileSystem::createFile(const std::string&, std::string_view) { return failureOf(EOPNOTSUPP); }

FileCalls FileCalls::system() {
  return FileCalls{
      [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
      [](int fd) { return ::fsync(fd); },
      [](int directory, const char* from, const char* to) { return ::renameat(directory, from, directory, to); },
      [](int directory, mode_t mode) { return ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); }};
}

PosixFileSystem::PosixFileSystem(std::string directory, FileCalls calls, Names names)
    : directory_(std::move(directory)), calls_(std::move(calls)), names_(names) {}

std::string PosixFileSystem::shown(const std::string& disk) const {
  return names_ == Names::kCodePage437 ? shownName(disk) : disk;
}

std::string PosixFileSystem::pathOf(const std::string& name) const {
  std::string disk = names_ == Names::kCodePage437 ? diskName(name) : name;
  if (directory_ == "." || (!disk.empty() && disk.front() == '/')) return disk;
  return directory_ + "/" + disk;
}

std::optional<Refusal> PosixFileSystem::placeFile(SaveBatch& batch, const std::string& name,
                                                  std::string_view contents) {
  std::string path = pathOf(name);
  if (const int error = followLinks(path); error != 0) return failureOf(error);
  const std::string directoryPath = directoryOf(path);
  const std::string base = baseOf(path);

  mode_t mode = newFileMode();
  struct stat old {};
  const bool replacing = ::stat(path.c_str(), &old) == 0;
  if (replacing) {
    if (S_ISDIR(old.st_mode)) return failureOf(EISDIR);
    if (!S_ISREG(old.st_mode)) return notAnOrdinaryFile();
    // The rename would replace a file whatever its own permissions say; a
    // file the user may not write is left as it is.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return failureOf(errno);
    mode = static_cast<mode_t>(old.st_mode & 07777);
  }

  Descriptor directory{::open(directoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (directory.get() < 0) {
    const int error = errno;
    return failureOf(error, error == ENOENT);
  }
  if (std::find(batch.swept.begin(), batch.swept.end(), directoryPath) == batch.swept.end()) {
    sweepLeftovers(directory.get());
    batch.swept.push_back(directoryPath);
  }

  // The new file, written in full and flushed; it is given a hidden name
  // only now, if it had none, and then renamed into place.
  struct stat written {};
  std::string temporary;
  auto fill = [&](int fd) -> int {
    if (replacing) keepOwner(fd, old);
    if (::fchmod(fd, mode) != 0) return errno;
    if (const int error = writeAll(calls_, fd, contents); error != 0) return error;
    // A failed flush is not tried again: the pages it could not write may
    // already be marked clean, so a second try could wrongly succeed.
    if (calls_.fsync(fd) != 0) return errno;
    if (::fstat(fd, &written) != 0) return errno;
    return 0;
  };

  Descriptor fd{openUnnamedLocked(calls_, directory.get(), mode)};
  if (fd.get() >= 0) {
    if (const int error = fill(fd.get()); error != 0) return failureOf(error);
    // A system that cannot name the file after all gets a named one.
    if (const int error = linkUnnamed(fd.get(), directory.get(), temporary); error != 0) {
      if (error != EPERM && error != ENOENT && error != EOPNOTSUPP) return failureOf(error);
      temporary.clear();
      fd = Descriptor{};
    }
  } else if (!unnamedFilesUnsupported(errno)) {
    return failureOf(errno);
  }
  if (fd.get() < 0) {
    fd = Descriptor{createNamedLocked(directory.get(), mode, temporary)};
    if (fd.get() < 0) return failureOf(errno);
    if (const int error = fill(fd.get()); error != 0) {
      ::unlinkat(directory.get(), temporary.c_str(), 0);
      return failureOf(error);
    }
  }
  if (calls_.rename(directory.get(), temporary.c_str(), base.c_str()) != 0) {
    const int error = errno;
    ::unlinkat(directory.get(), temporary.c_str(), 0);
    return failureOf(error);
  }
  // The contents are on the disk since the flush; the close gives up the
  // lock, now that the hidden name is gone.
  fd.close();

  batch.placed.push_back(FileIdentity{written.st_dev, written.st_ino});
  const bool known = std::any_of(batch.unflushed.begin(), batch.unflushed.end(),
                                 [&](const SaveBatch::Directory& d) { return d.path == directoryPath; });
  if (!known) batch.unflushed.push_back({directoryPath, name});
  return std::nullopt;
}

bool PosixFileSystem::replacesPlaced(const SaveBatch& batch, const std::string& name) {
  std::string path = pathOf(name);
  if (followLinks(path) != 0) return false;  // the save itself then says why
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  return std::find(batch.placed.begin(), batch.placed.end(), FileIdentity{info.st_dev, info.st_ino}) !=
         batch.placed.end();
}

std::optional<Refusal> PosixFileSystem::createFile(const std::string& name, std::string_view contents) {
  const std::string path = pathOf(name);
  Descriptor directory{::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (directory.get() < 0) {
    const int error = errno;
    return failureOf(error, error == ENOENT);
  }
  const std::string base = baseOf(path);
  struct stat existing {};
  if (::fstatat(directory.get(), base.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return failureOf(EEXIST);

  std::string temporary;
  Descriptor fd{createNamedLocked(directory.get(), newFileMode(), temporary)};
  if (fd.get() < 0) return failureOf(errno);
  int error = writeAll(calls_, fd.get(), contents);
  if (error == 0 && calls_.fsync(fd.get()) != 0) error = errno;
  // The name is taken only if nothing has it, even now: a file or a link
  // put there since the look above stays as it is.
  if (error == 0 &&
      ::renameat2(directory.get(), temporary.c_str(), directory.get(), base.c_str(), RENAME_NOREPLACE) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlinkat(directory.get(), temporary.c_str(), 0);
    return failureOf(error);
  }
  fd.close();
  if (const int flushed = syncDirectory(calls_, directoryOf(path)); flushed != 0) return failureOf(flushed);
  return std::nullopt;
}

std::optional<FileFailure> PosixFileSystem::finishSave(SaveBatch& batch) {
  std::optional<FileFailure> first;
  for (const SaveBatch::Directory& directory : batch.unflushed) {
    if (const int error = syncDirectory(calls_, directory.path); error != 0 && !first) {
      first = FileFailure{directory.firstName, failureOf(error)};
    }
  }
  batch.unflushed.clear();
  return first;
}

std::optional<Refusal> PosixFileSystem::readFile(const std::string& name, std::string& contents) {
  const std::string path = pathOf(name);
  std::string opened = path;
  struct stat info {};
  bool found = ::stat(opened.c_str(), &info) == 0;
  if (!found && errno == ENOENT) {
    if (auto other = nameIgnoringCase(path)) {
      opened = *other;
      found = ::stat(opened.c_str(), &info) == 0;
    }
  }
  // What is not an ordinary file is not even opened: opening a pipe wakes
  // whoever waits to write into it, and opening some devices does things.
  if (found && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    return notAnOrdinaryFile();
  }
  // Not blocked by a pipe that has no writer, should one take the file's
  // place meanwhile.
  Descriptor fd{::open(opened.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (fd.get() < 0) {
    const int error = errno;
    return failureOf(error, directoryMissing(error, path));
  }
  if (::fstat(fd.get(), &info) != 0) return failureOf(errno);
  if (S_ISDIR(info.st_mode)) return failureOf(EISDIR);
  if (!S_ISREG(info.st_mode)) return notAnOrdinaryFile();

  // The size says how much there is to read; a file that shrinks meanwhile
  // gives what it still holds.
  std::string text(std::min(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), kReadLimit), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t placed = ::read(fd.get(), text.data() + got, text.size() - got);
    if (placed < 0) {
      if (errno == EINTR) continue;
      return failureOf(errno);
    }
    if (placed == 0) break;
    got += static_cast<std::size_t>(placed);
  }
  text.resize(got);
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
    // The entry says what it is; only a link, listed like the file it leads
    // to, and an entry of a file system that does not say, need a look.
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
    } else if (entry->d_type != DT_REG) {
      continue;
    }
    names.emplace_back(entryName);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name = shown(name);
  return names;
}

}  // namespace veradozi
