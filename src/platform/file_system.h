// Files on disk, whole: a file is read in one piece or replaced in one
// piece, and the directory search lists the files of one kind. Names are the
// program's own (code page 437, as typed and shown); the disk holds them as
// UTF-8 (file_names.h). A name without a directory part is in the working
// directory. What goes into a file, and what to tell the user when the
// system refuses, is the caller's business.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_error.h"

namespace veradozi {

// Which file a name stands for: the same device and file number is the same
// file, whatever its names.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The files of one save, put in place one after the other. Each directory
// they go to is flushed once, when the save is finished, and a later file of
// the save can tell whether it would replace an earlier one.
struct SaveBatch {
  struct Directory {
    std::string path;
    std::string firstName;  // the first file placed there, for a failed flush
  };
  std::vector<FileIdentity> placed;
  std::vector<Directory> unflushed;
};

// The refusal when a name stands for several files alike.
Refusal ambiguousName();

// A refusal and the name of the file it concerns.
struct FileFailure {
  std::string name;
  Refusal failure;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Makes the file `name` hold exactly `contents`, as a save of that one
  // file. Gives the system's refusal, or nothing when the file is in place
  // and on the disk.
  std::optional<Refusal> replaceFile(const std::string& name, std::string_view contents);

  // Makes the file `name` hold exactly `contents`, as one file of `batch`.
  // Whatever happens, even a crash, the file afterwards holds either what it
  // held before or all of `contents`. A file the user may not write is
  // refused, not replaced. Gives the system's refusal, or nothing when the
  // file is in place; it is on the disk once finishSave has run.
  virtual std::optional<Refusal> placeFile(SaveBatch& batch, const std::string& name, std::string_view contents) = 0;

  // Puts the new file `name` in place holding exactly `contents`, whole or
  // not at all, and on the disk; it is for its owner alone. A name that
  // stands for anything already, a link included, even one that leads
  // nowhere, or a directory, as does every name that ends in '/', is
  // refused with the failure code of EEXIST and left as it is.
  // A file system that cannot make a file without the risk of replacing one
  // refuses every name, as this one does.
  virtual std::optional<Refusal> createFile(const std::string& name, std::string_view contents);

  // Whether writing `name` would replace a file already placed in `batch`:
  // the same file, through whatever name or link.
  virtual bool replacesPlaced(const SaveBatch& batch, const std::string& name) = 0;

  // Puts the renames of `batch` on the disk: each directory is flushed once.
  // Gives the first refusal, named by the first file placed in that
  // directory.
  virtual std::optional<FileFailure> finishSave(SaveBatch& batch) = 0;

  // Reads the whole ordinary file `name` into `contents`, which is left
  // alone on a failure, and gives which file it was in `identity`. When no
  // file has exactly that name, the one file of its directory that the
  // directory search lists under that name is read (a name the disk holds
  // in characters the program lacks, listed with "?" for them), or else the
  // one whose name differs only in letter case; with several such files,
  // none is ("Ambiguous file name"). In a directory that everyone may write
  // and that has the sticky bit, only the user's own files stand in so.
  virtual std::optional<Refusal> readFile(const std::string& name, std::string& contents, FileIdentity& identity) = 0;
  std::optional<Refusal> readFile(const std::string& name, std::string& contents) {
    FileIdentity ignored;
    return readFile(name, contents, ignored);
  }

  // The ordinary files of the working directory whose names end in
  // `extension` (".pin"), in any letter case, sorted by name. Hidden files
  // (a name that begins with a full stop) and directories are left out. A
  // directory that cannot be read gives what was found before the trouble.
  virtual std::vector<std::string> findFiles(std::string_view extension) = 0;
};

// The system calls whose failures matter to a whole-file write, so that tests
// can make a disk fill up, a flush fail or the program stop at a given step.
struct FileCalls {
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd)> fsync;
  // Renames within one directory.
  std::function<int(int directory, const char* from, const char* to)> rename;
  // Opens a new file without a name in `directory`, for writing; a file
  // system that has no such files refuses, and a named one is used instead.
  std::function<int(int directory, mode_t mode)> openUnnamed;
  // Gives a replacing file, once in place, the permission bits of the file
  // it replaced.
  std::function<int(int fd, mode_t mode)> changeMode;

  static FileCalls system();
};

// The POSIX file system. A replaced file is first written in full to a new
// file in the target's directory: a file without a name where the file
// system allows, so that a crash leaves nothing behind, or else one of a
// random hidden name (kTemporaryPrefix). Every write is checked, the new
// file is flushed to the disk, given a hidden name if it had none, and
// renamed over the old one; the directory is flushed so the rename itself
// survives a power cut. While it is written the new file is locked and for
// the user alone (0600, less the creation mask). The first save in a
// directory removes the user's own hidden files there that nobody holds
// locked (what a crash left behind), at most kSweepLimit of them.
//
// A replaced file keeps its owner and permission bits, as far as the system
// allows, from the moment it is in place; it loses the set-user-ID and
// set-group-ID bits. A new one is for its owner alone. A file with no write
// permission at all is refused, whoever the user, and so is one the user may
// not write. Where everyone may write a directory and it has the sticky bit
// (as /tmp), a file of another user is never replaced, and a symbolic link
// there, in any part of a name, is followed only when it belongs to the user
// or to the directory's owner, as the kernel's protected-links rule has it.
// After a failure the new file is removed and the old one is untouched.
class PosixFileSystem final : public FileSystem {
 public:
  // How the names given and found are written: in the program's own code
  // page 437 bytes, converted at this edge, or as the disk has them (names
  // from the command line, which are UTF-8 already).
  enum class Names { kCodePage437, kAsOnDisk };

  // `directory` is where names without a directory part go, and where the
  // search looks.
  explicit PosixFileSystem(std::string directory = ".", FileCalls calls = FileCalls::system(),
                           Names names = Names::kCodePage437);

  std::optional<Refusal> placeFile(SaveBatch& batch, const std::string& name, std::string_view contents) override;
  bool replacesPlaced(const SaveBatch& batch, const std::string& name) override;
  // Written in full to a hidden new file beside it, flushed, and then given
  // its name by a rename that refuses to replace anything.
  std::optional<Refusal> createFile(const std::string& name, std::string_view contents) override;
  std::optional<FileFailure> finishSave(SaveBatch& batch) override;
  using FileSystem::readFile;
  std::optional<Refusal> readFile(const std::string& name, std::string& contents, FileIdentity& identity) override;
  std::vector<std::string> findFiles(std::string_view extension) override;

  // The most of a file that is read. A form file is a few hundred bytes;
  // the limit keeps a huge file named by mistake from filling the memory.
  static constexpr std::size_t kReadLimit = std::size_t{1} << 20;
  // How the new files are named before they are renamed into place: the
  // prefix and six random letters or digits. The leading full stop keeps
  // them out of the directory search.
  static constexpr std::string_view kTemporaryPrefix = ".veradozi-";
  // The most leftovers one save removes: a directory that holds more, or
  // is stuffed with such names, costs a save no more than that.
  static constexpr int kSweepLimit = 100;

  struct Target;
  struct NewFile;

 private:
  std::string pathOf(const std::string& name) const;
  std::string shown(const std::string& diskName) const;
  std::optional<Refusal> findTarget(const std::string& name, Target& target) const;
  void sweepOnce(int directory);
  int writeNewFile(const Target& target, std::string_view contents, NewFile& file, struct stat& written) const;
  int putInPlace(const Target& target, NewFile& file) const;
  std::optional<Refusal> whichFile(const std::string& name, std::string& path) const;
  std::optional<Refusal> listedFileOf(std::string& path) const;

  std::string directory_;
  FileCalls calls_;
  Names names_;
  std::vector<FileIdentity> swept_;  // directories whose leftovers this run has removed
};

}  // namespace veradozi
