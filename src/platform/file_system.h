// Files on disk, whole: a file is read in one piece or replaced in one
// piece, and the directory search lists the files of one kind. Names are
// used as typed; a name without a directory part is in the working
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

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Makes the file `name` hold exactly `contents`. Whatever happens, even a
  // crash, the file afterwards holds either what it held before or all of
  // `contents`. Gives the system's refusal, or nothing when the file is in
  // place.
  virtual std::optional<SystemFailure> replaceFile(const std::string& name, std::string_view contents) = 0;

  // Reads the whole file `name` into `contents`, which is left alone on a
  // failure.
  virtual std::optional<SystemFailure> readFile(const std::string& name, std::string& contents) = 0;

  // The ordinary files of the working directory whose names end in
  // `extension` (".pin"), in any letter case, sorted by name. Hidden files
  // (a name that begins with a full stop) and directories are left out. A
  // directory that cannot be read gives what was found before the trouble.
  virtual std::vector<std::string> findFiles(std::string_view extension) = 0;
};

// The system calls whose failures matter to a whole-file write, so that tests
// can make a disk fill up or a flush fail.
struct FileCalls {
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd)> fsync;

  static FileCalls system();
};

// The POSIX file system. A replaced file is written to a new file of a
// random name, created exclusively in the target's directory; every write is
// checked, the new file is flushed to the disk and renamed over the old one,
// and the directory is flushed so the rename itself survives a power cut. A
// replaced file keeps its permission bits; a name that is a symbolic link is
// written through to the link's target. After a failure the new file is
// removed and the old one is untouched.
class PosixFileSystem final : public FileSystem {
 public:
  // `directory` is where names without a directory part go, and where the
  // search looks.
  explicit PosixFileSystem(std::string directory = ".", FileCalls calls = FileCalls::system());

  std::optional<SystemFailure> replaceFile(const std::string& name, std::string_view contents) override;
  std::optional<SystemFailure> readFile(const std::string& name, std::string& contents) override;
  std::vector<std::string> findFiles(std::string_view extension) override;

  // The most of a file that is read. A form file is a few hundred bytes;
  // the limit keeps a device or a huge file named by mistake from filling
  // the memory.
  static constexpr std::size_t kReadLimit = std::size_t{1} << 20;
  // How the new files are named before they are renamed into place; the
  // leading full stop keeps them out of the directory search.
  static constexpr std::string_view kTemporaryPrefix = ".veradozi-";

 private:
  std::string pathOf(const std::string& name) const;

  std::string directory_;
  FileCalls calls_;
};

}  // namespace veradozi
