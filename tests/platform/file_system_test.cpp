#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace veradozi {
namespace {

using testing::permissionsOf;
using testing::TempDirectory;

const std::string kOld = "the old form file, whole\r\n";
const std::string kNew(340, 'n');

// The name a descriptor stands for.
std::string pathOfDescriptor(int fd) {
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
}

// The real system calls, counted, with a write and a flush that can be made
// to fail.
struct CountedCalls {
  int writes = 0;
  std::size_t placeAtMost = static_cast<std::size_t>(-1);
  int failWriteFrom = -1;  // the write, counted from 0, that fails with failWith
  int failFsyncFrom = -1;
  int failWith = ENOSPC;
  std::vector<std::string> flushed;  // what each fsync was given
  std::vector<std::string> writtenTo;

  FileCalls calls() {
    return FileCalls{[this](int fd, const void* data, std::size_t size) -> ssize_t {
                       writtenTo.push_back(pathOfDescriptor(fd));
                       if (failWriteFrom >= 0 && writes++ >= failWriteFrom) {
                         errno = failWith;
                         return -1;
                       }
                       return ::write(fd, data, std::min(size, placeAtMost));
                     },
                     [this](int fd) {
                       flushed.push_back(pathOfDescriptor(fd));
                       if (failFsyncFrom >= 0 && static_cast<int>(flushed.size()) > failFsyncFrom) {
                         errno = EIO;
                         return -1;
                       }
                       return ::fsync(fd);
                     }};
  }
};

class ReplaceFile : public ::testing::Test {
 protected:
  TempDirectory dir;
  CountedCalls counted;
};

TEST_F(ReplaceFile, WritesTheWholeFileThroughAFlushedHiddenTemporary) {
  counted.placeAtMost = 7;  // the system may place fewer bytes than it is given
  PosixFileSystem files(dir.path().string(), counted.calls());
  ASSERT_EQ(files.replaceFile("bank.pin", kNew), std::nullopt);
  EXPECT_EQ(dir.read("bank.pin"), kNew);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bank.pin"});

  // Every write went to a new, hidden file of the same directory, which was
  // flushed; then the directory was flushed.
  ASSERT_FALSE(counted.writtenTo.empty());
  const std::filesystem::path temporary = counted.writtenTo.front();
  EXPECT_EQ(temporary.parent_path(), std::filesystem::canonical(dir.path()));
  EXPECT_EQ(temporary.filename().string().rfind(".veradozi-", 0), 0u) << temporary;
  EXPECT_EQ(counted.writtenTo.size(), (kNew.size() + 6) / 7);
  ASSERT_EQ(counted.flushed.size(), 2u);
  EXPECT_EQ(counted.flushed[0], temporary.string());
  EXPECT_EQ(counted.flushed[1], std::filesystem::canonical(dir.path()).string());

  // A second save uses a name nobody could have guessed.
  ASSERT_EQ(files.replaceFile("bank.pin", kOld), std::nullopt);
  EXPECT_NE(counted.writtenTo.back(), temporary.string());
  EXPECT_EQ(dir.read("bank.pin"), kOld);
}

TEST_F(ReplaceFile, FullDiskLeavesTheOldFileWholeAndNoTemporary) {
  dir.write("bank.pin", kOld);
  counted.placeAtMost = 100;
  counted.failWriteFrom = 2;  // two writes place 200 bytes, then the disk is full
  PosixFileSystem files(dir.path().string(), counted.calls());
  auto failure = files.replaceFile("bank.pin", kNew);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, 101);
  EXPECT_EQ(failure->reason, "No space left on device (error 101)");
  EXPECT_EQ(dir.read("bank.pin"), kOld);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bank.pin"});
}

TEST_F(ReplaceFile, FailedFlushIsAFailedSaveAndNotTriedAgain) {
  dir.write("bank.pin", kOld);
  counted.failFsyncFrom = 0;
  PosixFileSystem files(dir.path().string(), counted.calls());
  auto failure = files.replaceFile("bank.pin", kNew);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->reason, "Input/output error (error 5)");
  EXPECT_EQ(counted.flushed.size(), 1u);
  EXPECT_EQ(dir.read("bank.pin"), kOld);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bank.pin"});
}

TEST_F(ReplaceFile, KeepsThePermissionsOfTheFileItReplaces) {
  dir.write("bank.pin", kOld);
  ASSERT_EQ(::chmod((dir / "bank.pin").c_str(), 0640), 0);
  PosixFileSystem files(dir.path().string());
  ASSERT_EQ(files.replaceFile("bank.pin", kNew), std::nullopt);
  EXPECT_EQ(permissionsOf(dir / "bank.pin"), 0640u);
}

TEST_F(ReplaceFile, NewFileGetsWhatTheCreationMaskAllows) {
  const mode_t before = ::umask(027);
  PosixFileSystem files(dir.path().string());
  auto failure = files.replaceFile("bank.pin", kNew);
  ::umask(before);
  ASSERT_EQ(failure, std::nullopt);
  EXPECT_EQ(permissionsOf(dir / "bank.pin"), 0640u);
}

TEST_F(ReplaceFile, SymbolicLinkIsWrittenThroughToItsTarget) {
  std::filesystem::create_directory(dir.path() / "store");
  dir.write("store/bank.pin", kOld);
  std::filesystem::create_symlink("store/bank.pin", dir.path() / "bank.pin");
  std::filesystem::create_symlink("store/new.pin", dir.path() / "new.pin");  // a target not yet there
  PosixFileSystem files(dir.path().string());
  ASSERT_EQ(files.replaceFile("bank.pin", kNew), std::nullopt);
  ASSERT_EQ(files.replaceFile("new.pin", kOld), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "bank.pin"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "new.pin"));
  EXPECT_EQ(dir.read("store/bank.pin"), kNew);
  EXPECT_EQ(dir.read("store/new.pin"), kOld);
}

TEST_F(ReplaceFile, RefusalsNameTheirCause) {
  std::filesystem::create_directory(dir.path() / "forms.pin");
  std::filesystem::create_directory(dir.path() / "locked");
  PosixFileSystem files(dir.path().string());
  struct Case {
    std::string name;
    const char* reason;
  };
  std::vector<Case> cases{{"nodir/bank.pin", "No such file or directory (error 3)"},
                          {"forms.pin", "Is a directory (error 21)"}};
  if (::geteuid() != 0) {  // the superuser writes anywhere
    ::chmod((dir / "locked").c_str(), 0500);
    cases.push_back({"locked/bank.pin", "Permission denied (error 5)"});
  }
  for (const Case& c : cases) {
    auto failure = files.replaceFile(c.name, kNew);
    ASSERT_TRUE(failure.has_value()) << c.name;
    EXPECT_EQ(failure->reason, c.reason) << c.name;
  }
  ::chmod((dir / "locked").c_str(), 0700);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "locked"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "forms.pin"));
}

TEST(ReadFile, GivesTheWholeFileOrTheCauseAndLeavesTheTextAlone) {
  TempDirectory dir;
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i % 256));
  dir.write("bank.pin", bytes);
  std::filesystem::create_directory(dir.path() / "forms.pin");
  PosixFileSystem files(dir.path().string());

  std::string contents;
  ASSERT_EQ(files.readFile("bank.pin", contents), std::nullopt);
  EXPECT_EQ(contents, bytes);

  struct Case {
    std::string name;
    const char* reason;
  };
  for (const Case& c : std::vector<Case>{{"nosuch.pin", "No such file or directory (error 2)"},
                                         {"nodir/bank.pin", "No such file or directory (error 3)"},
                                         {"bank.pin/x.pin", "Not a directory (error 3)"},
                                         {"forms.pin", "Is a directory (error 21)"}}) {
    contents = "unchanged";
    auto failure = files.readFile(c.name, contents);
    ASSERT_TRUE(failure.has_value()) << c.name;
    EXPECT_EQ(failure->reason, c.reason) << c.name;
    EXPECT_EQ(contents, "unchanged") << c.name;
  }
}

TEST(FindFiles, ListsOrdinaryFormFilesOfAnyCaseSorted) {
  TempDirectory dir;
  for (const char* name : {"b.pin", "A.PIN", "c.Pin", ".hidden.pin", "note.txt", "pin", "x.pinx", "bpin"}) {
    dir.write(name, "x");
  }
  std::filesystem::create_directory(dir.path() / "folder.pin");
  std::filesystem::create_symlink("b.pin", dir.path() / "link.pin");
  std::filesystem::create_symlink("gone", dir.path() / "broken.pin");
  PosixFileSystem files(dir.path().string());
  EXPECT_EQ(files.findFiles(".pin"), (std::vector<std::string>{"A.PIN", "b.pin", "c.Pin", "link.pin"}));

  PosixFileSystem missing((dir.path() / "nodir").string());
  EXPECT_TRUE(missing.findFiles(".pin").empty());
}

}  // namespace
}  // namespace veradozi
