// Files on disk, whole: a file is read in one piece or replaced in one
// piece, and the directory search lists the files of one kind. Names are the
// program's own (code page 437, as typed and shown); the disk holds them as
// UTF-8 (file_names.h). A name without a directory part is in the working
// directory. What goes into a file, and what to tell the user when the
// system refuses, is the caller's business.
#pragma once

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
  std::vector<std::string> swept;  // directories already rid of leftover temporary files
};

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
  virtual std::optional<Refusal> placeFile(SaveBatch& batch, const std::string& name,
                                                 std::string_view contents) = 0;

  // Puts the new file `name` in place holding exactly `contents`, whole or
  // not at all, and on the disk; it is for its owner alone. A name that
  // stands for anything already, a link included, even one that leads
  // nowhere, is refused with the failure code of EEXIST and left as it is.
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
  // alone on a failure. When no file has exactly that name, the one file of
  // its directory whose name differs only in letter case is read; with
  // several such files, none is.
  virtual std::optional<Refusal> readFile(const std::string& name, std::string& contents) = 0;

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

  static FileCalls system();
};

// The POSIX file system. A replaced file is first written in full to a new
// file in the target's directory: a file without a name where the file
// system allows, so that a crash leaves nothing behind, or else one of a
// random hidden name (kTemporaryPrefix). Every write is checked, the new
// file is flushed to the disk, given a hidden name if it had none, and
// renamed over the old one; the directory is flushed so the rename itself
// survives a power cut. While it is written the new file is locked, and a
// save removes the hidden files of its directory that nobody holds locked:
// what a crash left behind.
//
// A replaced file keeps its permission bits and, as far as the system
// allows, its owner; a new one is for its owner alone (0600, less the
// creation mask). A name that is a symbolic link is written through to the
// link's target, but only where the system itself would follow the link: a
// link in a directory that everyone may write and that has the sticky bit
// is followed only when it belongs to the user or to the directory's owner.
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

  std::optional<Refusal> placeFile(SaveBatch& batch, const std::string& name,
                                         std::string_view contents) override;
  bool replacesPlaced(const SaveBatch& batch, const std::string& name) override;
  // Written in full to a hidden new file beside it, flushed, and then given
  // its name by a rename that refuses to replace anything.
  std::optional<Refusal> createFile(const std::string& name, std::string_view contents) override;
  std::optional<FileFailure> finishSave(SaveBatch& batch) override;
  std::optional<Refusal> readFile(const std::string& name, std::string& contents) override;
  std::vector<std::string> findFiles(std::string_view extension) override;

  // The most of a file that is read. A form file is a few hundred bytes;
  // the limit keeps a huge file named by mistake from filling the memory.
  static constexpr std::size_t kReadLimit = std::size_t{1} << 20;
  // How the new files are named before they are renamed into place: the
  // prefix and six random letters or digits. The leading full stop keeps
  // them out of the directory search.
  static constexpr std::string_view kTemporaryPrefix = ".veradozi-";

 private:
  std::string pathOf(const std::string& name) const;
  std::string shown(const std::string& diskName) const;

  std::string directory_;
  FileCalls calls_;
  Names names_;
};

}  // namespace veradozi
