#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

#include "platform/descriptor.h"
#include "platform/failure.h"
#include "platform/file_names.h"

namespace veradozi {

namespace {

// The one owner of an open directory stream: it is closed when it goes.
struct CloseDirectory {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirectoryStream = std::unique_ptr<DIR, CloseDirectory>;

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

// A directory that everyone may write and that keeps its files to their
// owners (the sticky bit, as /tmp): there another user may plant a file or a
// link under any name.
bool isShared(const struct stat& directory) {
  return (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
}

// The system follows a link that stands in a shared directory only when the
// link belongs to the user or to the directory's owner: a link planted there
// by someone else could aim a save at any of the user's files.
bool mayFollow(const struct stat& link, const struct stat& directory) {
  return !isShared(directory) || link.st_uid == ::geteuid() || link.st_uid == directory.st_uid;
}

// A path as the parts between its slashes ("." parts left out), and whether
// it starts at the root.
struct PathParts {
  bool absolute = false;
  std::vector<std::string> parts;

  std::string joined() const {
    std::string path = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) path += (i == 0 ? "" : "/") + parts[i];
    return path.empty() ? "." : path;
  }
  // One directory up. The parts so far are real directories, never links,
  // so going up by name goes where the system would.
  void up() {
    if (!parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (!absolute) {
      parts.emplace_back("..");
    }
  }
};

std::vector<std::string> partsOf(std::string_view path) {
  std::vector<std::string> parts;
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, slash - at);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    at = slash + 1;
  }
  return parts;
}

// Goes through the link `link` found at the end of `done`: checks it may be
// followed from its directory, then puts the parts of its target before the
// parts still to go (`rest`, the next one last). Gives 0 or the error number.
int throughLink(const std::string& link, const struct stat& info, PathParts& done, std::vector<std::string>& rest) {
  struct stat directory {};
  if (::stat(done.joined().c_str(), &directory) != 0) return errno;
  if (!mayFollow(info, directory)) return EACCES;
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
  if (length < 0) return errno;
  if (length == 0) return ENOENT;
  target.resize(static_cast<std::size_t>(length));
  if (target.front() == '/') done = PathParts{true, {}};
  const std::vector<std::string> parts = partsOf(target);
  rest.insert(rest.end(), parts.rbegin(), parts.rend());
  return 0;
}

// The file a name finally stands for, with every symbolic link in every part
// of it followed, also a last one whose target does not exist yet (the
// write then creates it). Every link on the way must pass mayFollow. Where a
// part is missing or not a directory, the rest is left as written, for the
// system to refuse. Gives 0 or the system's error number.
int followLinks(std::string& path) {
  PathParts done{!path.empty() && path.front() == '/', {}};
  std::vector<std::string> rest = partsOf(path);
  std::reverse(rest.begin(), rest.end());
  for (int hops = 0; !rest.empty();) {
    std::string part = std::move(rest.back());
    rest.pop_back();
    if (part == "..") {
      done.up();
      continue;
    }
    done.parts.push_back(std::move(part));
    const std::string here = done.joined();
    struct stat info {};
    if (::lstat(here.c_str(), &info) != 0 || !(S_ISLNK(info.st_mode) || S_ISDIR(info.st_mode))) {
      done.parts.insert(done.parts.end(), rest.rbegin(), rest.rend());
      break;
    }
    if (!S_ISLNK(info.st_mode)) continue;
    done.parts.pop_back();
    if (++hops > 40) return ELOOP;
    if (const int error = throughLink(here, info, done, rest); error != 0) return error;
  }
  path = done.joined();
  return 0;
}

// Opens a path that followLinks has made free of links, refusing to follow
// one that appeared there since (ELOOP), where the kernel can tell. A kernel
// without the call says ENOSYS; a container's filter that blocks it says
// EPERM, which an open for reading never means otherwise.
int openWithoutLinks(const std::string& path, int flags) {
  open_how how{};
  how.flags = static_cast<__u64>(static_cast<unsigned>(flags | O_CLOEXEC));
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
  return ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW);
}

// The permission bits a new file is made with, less the process's file
// creation mask: read and write for its owner alone.
constexpr mode_t kNewFileMode = 0600;

// Gives a file that has just replaced another the owner, group and
// permission bits of the one it replaced, as far as the system lets this
// process and the file system holds them: the group alone when the owner
// cannot be given away. The set-user-ID and set-group-ID bits are not kept.
// A refusal leaves the file for its owner alone, so none is a failure.
void keepOwnerAndMode(const FileCalls& calls, int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Neither could be given: the file stays the user's own.
  }
  (void)calls.changeMode(fd, static_cast<mode_t>(old.st_mode & 01777));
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

// Removes the hidden file `name` if it is what a crashed save of this user
// left behind: an ordinary file of the user's that no running save holds
// locked. The name is removed only while it still stands for the very file
// that was locked. Gives whether it was removed.
bool removeLeftover(int directory, const char* name) {
  struct stat named {};
  if (::fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) return false;
  Descriptor fd{::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  if (fd.get() < 0) return false;
  struct stat held {};
  if (::fstat(fd.get(), &held) != 0 || held.st_dev != named.st_dev || held.st_ino != named.st_ino) return false;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  struct stat still {};
  if (::fstatat(directory, name, &still, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (still.st_dev != held.st_dev || still.st_ino != held.st_ino) return false;
  return ::unlinkat(directory, name, 0) == 0;
}

// Removes the hidden new files that crashed saves of this user left in a
// directory, at most kSweepLimit of them.
void sweepLeftovers(int directory) {
  Descriptor listing{::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (listing.get() < 0) return;
  const DirectoryStream dir{::fdopendir(listing.get())};
  if (dir == nullptr) return;
  listing.release();  // closed with the directory stream
  int removed = 0;
  while (removed < PosixFileSystem::kSweepLimit) {
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) break;
    if (!isTemporaryName(entry->d_name)) continue;
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    if (removeLeftover(directory, entry->d_name)) ++removed;
  }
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
int createNamedLocked(int directory, mode_t mode, std::string& made) {
  for (int tries = 0; tries < 100; ++tries) {
    const std::string name = temporaryName();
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
    made = name;
    return fd.release();
  }
  errno = EEXIST;
  return -1;
}

// Gives the unnamed file `fd` a hidden name, set in `made` once it has it.
// Without the right to link a descriptor directly, the link goes through
// the process's own view of its descriptors. Gives 0 or the error number.
int linkUnnamed(int fd, int directory, std::string& made) {
  for (int tries = 0; tries < 100; ++tries) {
    const std::string name = temporaryName();
    bool linked = ::linkat(fd, "", directory, name.c_str(), AT_EMPTY_PATH) == 0;
    if (!linked && errno == EEXIST) continue;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (!linked) linked = ::linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (linked) {
      made = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

Refusal ambiguousName() { return Refusal{failure_code::kFileNotFound, "Ambiguous file name"}; }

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
      [](int directory, mode_t mode) { return ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); },
      [](int fd, mode_t mode) { return ::fchmod(fd, mode); }};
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

// Where a file of a save goes: its directory, held open, its name there, and
// the file it replaces, if any.
struct PosixFileSystem::Target {
  std::string directoryPath;
  std::string base;
  Descriptor directory;
  bool replacing = false;
  struct stat old {};
};

// The new file of a save while it is written: its descriptor, and its hidden
// name once it has one.
struct PosixFileSystem::NewFile {
  Descriptor fd;
  std::string name;
};

namespace {

// Whether a path stands for a directory by the way it is written: it ends in
// '/', or its last part is "." or "..". Such a name is never a file to write,
// whatever the name before it is.
bool namesDirectory(const std::string& path) {
  const std::string base = baseOf(path);
  return base.empty() || base == "." || base == "..";
}

// Why a name that stands for a directory cannot be written, given the path
// it leads to: the directory that is there, a file that is no directory, or
// what the system says of the path.
int directoryNameError(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? EISDIR : ENOTDIR;
}

// Follows the links of the path of a file to read or write. A name that
// stands for a directory (it ends in '/', or its last part is "." or "..")
// is never the file before it, and is refused as what it leads to.
std::optional<Refusal> followToFile(std::string& path) {
  const bool directoryNamed = namesDirectory(path);
  if (const int error = followLinks(path); error != 0) return failureOf(error);
  if (!directoryNamed) return std::nullopt;
  const int error = directoryNameError(path);
  return failureOf(error, error == ENOENT);
}

// Whether the save may replace the file that `target` names.
std::optional<Refusal> mayReplace(const PosixFileSystem::Target& target) {
  const struct stat& old = target.old;
  if (S_ISDIR(old.st_mode)) return failureOf(EISDIR);
  if (!S_ISREG(old.st_mode)) return notAnOrdinaryFile();
  struct stat directory {};
  if (::fstat(target.directory.get(), &directory) != 0) return failureOf(errno);
  if (isShared(directory) && old.st_uid != ::geteuid()) return Refusal{1, "the file belongs to another user"};
  // The rename would replace a file whatever its own permissions say. A
  // file nobody may write is left as it is even by the superuser, as rm
  // asks before it removes one; one the user may not write is left too.
  if ((old.st_mode & 0222) == 0) return failureOf(EACCES);
  if (::faccessat(target.directory.get(), target.base.c_str(), W_OK, AT_EACCESS) != 0) return failureOf(errno);
  return std::nullopt;
}

// Writes the whole of `contents` to the new file and flushes it to the
// disk; `written` tells which file it is. Gives 0 or the error number.
int fill(const FileCalls& calls, int fd, std::string_view contents, struct stat& written) {
  if (const int error = writeAll(calls, fd, contents); error != 0) return error;
  // A failed flush is not tried again: the pages it could not write may
  // already be marked clean, so a second try could wrongly succeed.
  if (calls.fsync(fd) != 0) return errno;
  if (::fstat(fd, &written) != 0) return errno;
  return 0;
}

}  // namespace

std::optional<Refusal> PosixFileSystem::findTarget(const std::string& name, Target& target) const {
  std::string path = pathOf(name);
  if (auto refused = followToFile(path)) return refused;
  target.directoryPath = directoryOf(path);
  target.base = baseOf(path);
  target.directory = Descriptor{openWithoutLinks(target.directoryPath, O_RDONLY | O_DIRECTORY)};
  if (target.directory.get() < 0) {
    const int error = errno;
    return failureOf(error, error == ENOENT);
  }
  target.replacing = ::fstatat(target.directory.get(), target.base.c_str(), &target.old, AT_SYMLINK_NOFOLLOW) == 0;
  return target.replacing ? mayReplace(target) : std::nullopt;
}

// The first save of a run in a directory takes away what crashes left there;
// the later ones do not read the directory again.
void PosixFileSystem::sweepOnce(int directory) {
  struct stat info {};
  if (::fstat(directory, &info) != 0) return;
  const FileIdentity identity{info.st_dev, info.st_ino};
  if (std::find(swept_.begin(), swept_.end(), identity) != swept_.end()) return;
  swept_.push_back(identity);
  sweepLeftovers(directory);
}

// Makes the new file, written in full and flushed, with a hidden name in the
// target's directory: a file without a name is named only now; a system
// that cannot name it after all gets a named one, written again.
int PosixFileSystem::writeNewFile(const Target& target, std::string_view contents, NewFile& file,
                                  struct stat& written) const {
  const int directory = target.directory.get();
  file.fd = Descriptor{openUnnamedLocked(calls_, directory, kNewFileMode)};
  if (file.fd.get() >= 0) {
    if (const int error = fill(calls_, file.fd.get(), contents, written); error != 0) return error;
    const int error = linkUnnamed(file.fd.get(), directory, file.name);
    if (error != EPERM && error != ENOENT && error != EOPNOTSUPP) return error;
  } else if (!unnamedFilesUnsupported(errno)) {
    return errno;
  }
  file.fd = Descriptor{createNamedLocked(directory, kNewFileMode, file.name)};
  if (file.fd.get() < 0) return errno;
  const int error = fill(calls_, file.fd.get(), contents, written);
  if (error != 0) ::unlinkat(directory, file.name.c_str(), 0);
  return error;
}

// Renames the new file over the target. Only once it is in place does it
// take the old file's owner and mode, so that until then nobody else may
// read it by its hidden name.
int PosixFileSystem::putInPlace(const Target& target, NewFile& file) const {
  const int directory = target.directory.get();
  if (calls_.rename(directory, file.name.c_str(), target.base.c_str()) != 0) {
    const int error = errno;
    ::unlinkat(directory, file.name.c_str(), 0);
    return error;
  }
  if (target.replacing) keepOwnerAndMode(calls_, file.fd.get(), target.old);
  // The contents are on the disk since the flush; the close gives up the
  // lock, now that the hidden name is gone.
  file.fd.close();
  return 0;
}

std::optional<Refusal> PosixFileSystem::placeFile(SaveBatch& batch, const std::string& name,
                                                  std::string_view contents) {
  Target target;
  if (auto refusal = findTarget(name, target)) return refusal;
  sweepOnce(target.directory.get());
  NewFile file;
  struct stat written {};
  if (const int error = writeNewFile(target, contents, file, written); error != 0) return failureOf(error);
  if (const int error = putInPlace(target, file); error != 0) return failureOf(error);

  batch.placed.push_back(FileIdentity{written.st_dev, written.st_ino});
  const bool known = std::any_of(batch.unflushed.begin(), batch.unflushed.end(),
                                 [&](const SaveBatch::Directory& d) { return d.path == target.directoryPath; });
  if (!known) batch.unflushed.push_back({target.directoryPath, name});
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
  // The directory is reached as for a save, every link on the way judged;
  // the name itself is never followed.
  std::string directoryPath = directoryOf(path);
  if (const int error = followLinks(directoryPath); error != 0) return failureOf(error);
  Descriptor directory{openWithoutLinks(directoryPath, O_RDONLY | O_DIRECTORY)};
  if (directory.get() < 0) {
    const int error = errno;
    return failureOf(error, error == ENOENT);
  }
  // A name that ends in '/' names the directory just opened: it exists.
  const std::string base = baseOf(path);
  struct stat existing {};
  if (base.empty() || ::fstatat(directory.get(), base.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    return failureOf(EEXIST);
  }

  std::string temporary;
  Descriptor fd{createNamedLocked(directory.get(), kNewFileMode, temporary)};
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
  if (const int flushed = syncDirectory(calls_, directoryPath); flushed != 0) return failureOf(flushed);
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

// When no file has the name at the end of `path`: the one file of its
// directory whose name the directory search shows as that name, or else the
// one whose name differs from it only in letter case. In a shared directory
// only the user's own files count. On success `path` names that file.
std::optional<Refusal> PosixFileSystem::listedFileOf(std::string& path) const {
  const std::string directory = directoryOf(path);
  const std::string wanted = shown(baseOf(path));
  const DirectoryStream dir{::opendir(directory.c_str())};
  if (dir == nullptr) return failureOf(ENOENT, directoryMissing(ENOENT, path));
  struct stat info {};
  const bool shared = ::fstat(::dirfd(dir.get()), &info) == 0 && isShared(info);
  std::vector<std::string> asListed, otherCase;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string listed = shown(entry->d_name);
    if (!equalIgnoringCase(listed, wanted)) continue;
    struct stat file {};
    if (shared &&
        (::fstatat(::dirfd(dir.get()), entry->d_name, &file, AT_SYMLINK_NOFOLLOW) != 0 || file.st_uid != ::geteuid())) {
      continue;
    }
    (listed == wanted ? asListed : otherCase).emplace_back(entry->d_name);
  }
  const std::vector<std::string>& found = asListed.empty() ? otherCase : asListed;
  if (found.empty()) return failureOf(ENOENT);
  if (found.size() > 1) return ambiguousName();
  path = directory + "/" + found.front();
  return std::nullopt;
}

// The path of the ordinary file that `name` stands for, links followed.
std::optional<Refusal> PosixFileSystem::whichFile(const std::string& name, std::string& path) const {
  path = pathOf(name);
  if (auto refused = followToFile(path)) return refused;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return failureOf(errno, directoryMissing(errno, path));
    if (auto refusal = listedFileOf(path)) return refusal;
    if (const int error = followLinks(path); error != 0) return failureOf(error);
    if (::lstat(path.c_str(), &info) != 0) return failureOf(errno, directoryMissing(errno, path));
  }
  // What is not an ordinary file is not even opened: opening a pipe wakes
  // whoever waits to write into it, and opening some devices does things.
  if (S_ISDIR(info.st_mode)) return failureOf(EISDIR);
  if (!S_ISREG(info.st_mode)) return notAnOrdinaryFile();
  return std::nullopt;
}

std::optional<Refusal> PosixFileSystem::readFile(const std::string& name, std::string& contents,
                                                 FileIdentity& identity) {
  std::string path;
  if (auto refusal = whichFile(name, path)) return refusal;
  // Not blocked by a pipe that has no writer, should one take the file's
  // place meanwhile.
  Descriptor fd{openWithoutLinks(path, O_RDONLY | O_NONBLOCK)};
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) return failureOf(errno);
  if (!S_ISREG(info.st_mode)) return notAnOrdinaryFile();

  // The size says how much there is to read; a file that shrinks meanwhile
  // gives what it still holds.
  std::string text(std::min(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), kReadLimit), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t placed = ::read(fd.get(), text.data() + got, text.size() - got);
    if (placed < 0 && errno == EINTR) continue;
    if (placed < 0) return failureOf(errno);
    if (placed == 0) break;
    got += static_cast<std::size_t>(placed);
  }
  text.resize(got);
  if (const int error = fd.close(); error != 0) return failureOf(error);
  contents = std::move(text);
  identity = FileIdentity{info.st_dev, info.st_ino};
  return std::nullopt;
}

std::vector<std::string> PosixFileSystem::findFiles(std::string_view extension) {
  std::vector<std::string> names;
  const DirectoryStream dir{::opendir(directory_.c_str())};
  if (dir == nullptr) return names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) break;
    const std::string_view entryName = entry->d_name;
    if (entryName.empty() || entryName.front() == '.') continue;
    if (entryName.size() <= extension.size() || !endsWithIgnoringCase(entryName, extension)) continue;
    // The entry says what it is; only a link, listed like the file it leads
    // to, and an entry of a file system that does not say, need a look.
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
    } else if (entry->d_type != DT_REG) {
      continue;
    }
    names.emplace_back(entryName);
  }
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name = shown(name);
  return names;
}

}  // namespace veradozi
