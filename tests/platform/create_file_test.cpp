// The file system's new files, which never take the place of anything.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/system_error.h"
#include "support/temp_directory.h"

namespace veradozi {
namespace {

using testing::permissionsOf;
using testing::TempDirectory;

const std::string kForm(340, 'n');

TEST(CreateFile, IsWholeOnTheDiskAndForItsOwnerAlone) {
  TempDirectory dir;
  const mode_t before = ::umask(022);
  PosixFileSystem files(dir.path().string());
  const auto failure = files.createFile("bank.pin", kForm);
  ::umask(before);
  ASSERT_EQ(failure, std::nullopt);
  EXPECT_EQ(dir.read("bank.pin"), kForm);
  EXPECT_EQ(permissionsOf(dir / "bank.pin"), 0600u);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bank.pin"});
}

// A file, a directory or a link of that name, a link that leads nowhere
// included, is refused and stays as it was; nothing is made where a link
// points. A name that ends in '/', "." or ".." names a directory, which
// exists, as does one a link leads to.
TEST(CreateFile, RefusesEveryNameThatIsTaken) {
  TempDirectory dir;
  dir.write("bank.pin", "the form of before");
  std::filesystem::create_directory(dir.path() / "folder.pin");
  std::filesystem::create_symlink("bank.pin", dir.path() / "link.pin");
  std::filesystem::create_symlink(dir / "planted", dir.path() / "planted.pin");
  std::filesystem::create_directory_symlink("folder.pin", dir.path() / "folder.lnk");
  PosixFileSystem files(dir.path().string());
  for (const char* name : {"bank.pin", "folder.pin", "folder.pin/", "folder.pin/.", "folder.pin/..", "./", ".", "..",
                           "/", "link.pin", "planted.pin", "folder.lnk", "folder.lnk/"}) {
    const auto failure = files.createFile(name, kForm);
    ASSERT_TRUE(failure.has_value()) << name;
    EXPECT_EQ(failure->code, failureCodeOf(EEXIST)) << name;
  }
  EXPECT_EQ(dir.read("bank.pin"), "the form of before");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "planted"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "folder.pin"));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"bank.pin", "folder.lnk", "folder.pin", "link.pin", "planted.pin"}));
}

// A link planted while the file is being written is not replaced either.
TEST(CreateFile, NameTakenWhileTheFileIsWrittenIsLeftAsItIs) {
  TempDirectory dir;
  FileCalls calls = FileCalls::system();
  const auto write = calls.write;
  calls.write = [&](int fd, const void* data, std::size_t size) -> ssize_t {
    std::error_code planted;
    std::filesystem::create_symlink(dir / "elsewhere", dir.path() / "bank.pin", planted);
    return write(fd, data, size);
  };
  PosixFileSystem files(dir.path().string(), calls);
  const auto failure = files.createFile("bank.pin", kForm);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, failureCodeOf(EEXIST));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "bank.pin"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere"));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bank.pin"});  // and no hidden file is left
}

TEST(CreateFile, FullDiskLeavesNothingBehind) {
  TempDirectory dir;
  FileCalls calls = FileCalls::system();
  calls.write = [](int, const void*, std::size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  PosixFileSystem files(dir.path().string(), calls);
  const auto failure = files.createFile("bank.pin", kForm);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->text(), "No space left on device (error 101)");
  EXPECT_TRUE(dir.names().empty());
}

TEST(CreateFile, MissingDirectoryIsNamed) {
  TempDirectory dir;
  PosixFileSystem files(dir.path().string());
  const auto failure = files.createFile("gone/bank.pin", kForm);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, 3);  // the path, not the file, is missing
}

}  // namespace
}  // namespace veradozi
