#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/other_user.h"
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

// Whether a descriptor's file has a name in some directory.
bool hasName(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && info.st_nlink > 0;
}

// The system's calls, but a file system that has no unnamed files.
int refuseUnnamed(int, mode_t) {
  errno = EOPNOTSUPP;
  return -1;
}

// The real system calls, counted, with a write and a flush that can be made
// to fail.
struct CountedCalls {
  int writes = 0;
  std::size_t placeAtMost = static_cast<std::size_t>(-1);
  int failWriteFrom = -1;  // the write, counted from 0, that fails with failWith
  int failFsyncFrom = -1;
  int failWith = ENOSPC;
  bool unnamed = true;               // whether the file system has unnamed files
  std::vector<std::string> flushed;  // what each fsync was given
  std::vector<std::string> writtenTo;
  std::vector<bool> writtenWithName;  // for each write, whether its file had a name

  FileCalls calls() {
    FileCalls calls = FileCalls::system();
    calls.write = [this](int fd, const void* data, std::size_t size) -> ssize_t {
      writtenTo.push_back(pathOfDescriptor(fd));
      writtenWithName.push_back(hasName(fd));
      if (failWriteFrom >= 0 && writes++ >= failWriteFrom) {
        errno = failWith;
        return -1;
      }
      return ::write(fd, data, std::min(size, placeAtMost));
    };
    calls.fsync = [this](int fd) {
      flushed.push_back(pathOfDescriptor(fd));
      if (failFsyncFrom >= 0 && static_cast<int>(flushed.size()) > failFsyncFrom) {
        errno = EIO;
        return -1;
      }
      return ::fsync(fd);
    };
    if (!unnamed) calls.openUnnamed = refuseUnnamed;
    return calls;
  }
};

class ReplaceFile : public ::testing::Test {
 protected:
  TempDirectory dir;
  CountedCalls counted;
};

TEST(NewFile, IsWrittenWholeAndFlushedBeforeItTakesTheName) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed new file" : "named new file");
    TempDirectory dir;
    CountedCalls counted;
    counted.unnamed = unnamed;
    counted.placeAtMost = 7;  // the system may place fewer bytes than it is given
    PosixFileSystem files(dir.path().string(), counted.calls());
    ASSERT_EQ(files.replaceFile("bank.pin", kNew), std::nullopt);
    EXPECT_EQ(dir.read("bank.pin"), kNew);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"bank.pin"});

    // Every write went to one new file of the same directory, which was
    // flushed; then the directory was flushed. Where the file system allows,
    // that file had no name while it was written, so a crash could leave
    // nothing behind; else it had a hidden one.
    ASSERT_EQ(counted.writtenTo.size(), (kNew.size() + 6) / 7);
    const std::filesystem::path temporary = counted.writtenTo.front();
    EXPECT_EQ(temporary.parent_path(), std::filesystem::canonical(dir.path()));
    for (std::size_t i = 0; i < counted.writtenTo.size(); ++i) {
      EXPECT_EQ(counted.writtenTo[i], temporary.string());
      EXPECT_EQ(counted.writtenWithName[i], !unnamed);
    }
    if (!unnamed) {
      EXPECT_EQ(temporary.filename().string().rfind(".veradozi-", 0), 0u) << temporary;
    }
    ASSERT_EQ(counted.flushed.size(), 2u);
    EXPECT_EQ(counted.flushed[0], temporary.string());
    EXPECT_EQ(counted.flushed[1], std::filesystem::canonical(dir.path()).string());

    // A second save uses a name nobody could have guessed.
    ASSERT_EQ(files.replaceFile("bank.pin", kOld), std::nullopt);
    if (!unnamed) {
      EXPECT_NE(counted.writtenTo.back(), temporary.string());
    }
    EXPECT_EQ(dir.read("bank.pin"), kOld);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"bank.pin"});
  }
}

TEST_F(ReplaceFile, FullDiskLeavesTheOldFileWholeAndNoTemporary) {
  dir.write("bank.pin", kOld);
  counted.placeAtMost = 100;
  counted.failWriteFrom = 2;  // two writes place 200 bytes, then the disk is full
  PosixFileSystem files(dir.path().string(), counted.calls());
  auto failure = files.replaceFile("bank.pin", kNew);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, 101);
  EXPECT_EQ(failure->text(), "No space left on device (error 101)");
  EXPECT_EQ(dir.read("bank.pin"), kOld);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bank.pin"});
}

TEST_F(ReplaceFile, FailedFlushIsAFailedSaveAndNotTriedAgain) {
  dir.write("bank.pin", kOld);
  counted.failFsyncFrom = 0;
  PosixFileSystem files(dir.path().string(), counted.calls());
  auto failure = files.replaceFile("bank.pin", kNew);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->text(), "Input/output error (error 5)");
  EXPECT_EQ(counted.flushed.size(), 1u);
  EXPECT_EQ(dir.read("bank.pin"), kOld);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bank.pin"});
}

TEST_F(ReplaceFile, KeepsThePermissionsAndOwnerOfTheFileItReplaces) {
  dir.write("bank.pin", kOld);
  ASSERT_EQ(::chmod((dir / "bank.pin").c_str(), 0640), 0);
  // Only the superuser can give a file away, so only it can show that the
  // owner is kept.
  const bool superuser = ::geteuid() == 0;
  const testing::OtherUser owner = superuser ? testing::unusedUser() : testing::OtherUser{::geteuid(), ::getegid()};
  if (superuser) {
    ASSERT_EQ(::chown((dir / "bank.pin").c_str(), owner.uid, owner.gid), 0);
  }
  PosixFileSystem files(dir.path().string());
  const mode_t before = ::umask(022);
  auto failure = files.replaceFile("bank.pin", kNew);
  ::umask(before);
  ASSERT_EQ(failure, std::nullopt);
  EXPECT_EQ(dir.read("bank.pin"), kNew);
  EXPECT_EQ(permissionsOf(dir / "bank.pin"), 0640u);
  struct stat info {};
  ASSERT_EQ(::stat((dir / "bank.pin").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, owner.uid);
  EXPECT_EQ(info.st_gid, owner.gid);
}

TEST_F(ReplaceFile, NewFileIsForItsOwnerAloneLessTheCreationMask) {
  struct Case {
    mode_t mask;
    unsigned mode;
  };
  for (const Case& c : std::vector<Case>{{022, 0600}, {0, 0600}, {0277, 0400}}) {
    const mode_t before = ::umask(c.mask);
    PosixFileSystem files(dir.path().string());
    auto failure = files.replaceFile("bank.pin", kNew);
    ::umask(before);
    ASSERT_EQ(failure, std::nullopt);
    EXPECT_EQ(permissionsOf(dir / "bank.pin"), c.mode) << std::oct << c.mask;
    std::filesystem::remove(dir.path() / "bank.pin");
  }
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
  ASSERT_EQ(::mkfifo((dir / "pipe.pin").c_str(), 0600), 0);
  PosixFileSystem files(dir.path().string());
  struct Case {
    std::string name;
    const char* reason;
  };
  std::vector<Case> cases{{"nodir/bank.pin", "No such file or directory (error 3)"},
                          {"forms.pin", "Is a directory (error 21)"},
                          {"pipe.pin", "Not an ordinary file (error 5)"},
                          {"/dev/./null", "Not an ordinary file (error 5)"}};
  if (::geteuid() != 0) {  // the superuser writes anywhere
    ::chmod((dir / "locked").c_str(), 0500);
    cases.push_back({"locked/bank.pin", "Permission denied (error 5)"});
  }
  for (const Case& c : cases) {
    auto failure = files.replaceFile(c.name, kNew);
    ASSERT_TRUE(failure.has_value()) << c.name;
    EXPECT_EQ(failure->text(), c.reason) << c.name;
  }
  ::chmod((dir / "locked").c_str(), 0700);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "locked"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "forms.pin"));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"forms.pin", "locked", "pipe.pin"}));
}

// A name that ends in '/', "." or ".." stands for a directory, and a link
// can lead to one: none of them is written as a file, and nothing is made or
// removed anywhere. The file before a '/' stays as it is.
TEST_F(ReplaceFile, NameOfADirectoryIsNeverWritten) {
  dir.write("bank.pin", kOld);
  std::filesystem::create_directory(dir.path() / "forms");
  std::filesystem::create_directory_symlink("forms", dir.path() / "link");
  std::filesystem::create_directory_symlink(".", dir.path() / "here");
  PosixFileSystem files(dir.path().string());
  const std::vector<std::string> before = dir.names();
  struct Case {
    std::string name;
    const char* reason;
  };
  for (const Case& c : std::vector<Case>{{".", "Is a directory (error 21)"},
                                         {"./", "Is a directory (error 21)"},
                                         {"..", "Is a directory (error 21)"},
                                         {"forms/", "Is a directory (error 21)"},
                                         {"forms//", "Is a directory (error 21)"},
                                         {"forms/.", "Is a directory (error 21)"},
                                         {"forms/..", "Is a directory (error 21)"},
                                         {"link", "Is a directory (error 21)"},
                                         {"link/", "Is a directory (error 21)"},
                                         {"here", "Is a directory (error 21)"},
                                         {"/", "Is a directory (error 21)"},
                                         {"//", "Is a directory (error 21)"},
                                         {dir / "forms/", "Is a directory (error 21)"},
                                         {"bank.pin/", "Not a directory (error 3)"},
                                         {"bank.pin/.", "Not a directory (error 3)"},
                                         {"new/", "No such file or directory (error 3)"},
                                         {"new/.", "No such file or directory (error 3)"}}) {
    auto failure = files.replaceFile(c.name, kNew);
    ASSERT_TRUE(failure.has_value()) << c.name;
    EXPECT_EQ(failure->text(), c.reason) << c.name;
  }
  EXPECT_EQ(dir.read("bank.pin"), kOld);
  EXPECT_EQ(dir.names(), before);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "forms"));
}

// A file the user may not write stays as it is, although the user may
// replace files in its directory: the rename that replaces a file does not
// ask the file itself. The superuser may write every file, so the cases run
// as an ordinary user.
TEST(ProtectedFile, TheUserMayNotWriteIsRefusedAndUnchanged) {
  TempDirectory dir;
  const bool superuser = ::geteuid() == 0;
  const testing::OtherUser user = superuser ? testing::unusedUser() : testing::OtherUser{::geteuid(), ::getegid()};
  const testing::OtherUser other = testing::unusedUser(user.uid + 1);
  struct Case {
    std::string name;
    mode_t mode;
    bool owned;          // by the user, or else by another user
    const char* reason;  // nothing when the file is replaced
  };
  std::vector<Case> cases{{"readonly.pin", 0444, true, "Permission denied (error 5)"},
                          {"mine.pin", 0644, true, nullptr}};
  if (superuser) cases.push_back({"theirs.pin", 0644, false, "Permission denied (error 5)"});
  for (const Case& c : cases) {
    dir.write(c.name, kOld);
    ASSERT_EQ(::chmod((dir / c.name).c_str(), c.mode), 0);
    const testing::OtherUser& owner = c.owned ? user : other;
    if (superuser) {
      ASSERT_EQ(::chown((dir / c.name).c_str(), owner.uid, owner.gid), 0);
    }
  }
  if (superuser) {
    ASSERT_EQ(::chown(dir.path().c_str(), user.uid, user.gid), 0);
  }

  auto saveAll = [&] {
    PosixFileSystem files(dir.path().string());
    std::string reasons;
    for (const Case& c : cases) {
      auto failure = files.replaceFile(c.name, kNew);
      reasons += c.name + ": " + (failure ? failure->text() : "replaced") + "\n";
    }
    return reasons;
  };
  std::optional<std::string> reasons = superuser ? testing::runAs(user, saveAll) : saveAll();
  ASSERT_TRUE(reasons.has_value()) << "the save as user " << user.uid << " did not run to its end";

  std::string expected;
  std::vector<std::string> names;
  for (const Case& c : cases) {
    expected += c.name + ": " + (c.reason ? c.reason : "replaced") + "\n";
    EXPECT_EQ(dir.read(c.name), c.reason ? kOld : kNew) << c.name;
    EXPECT_EQ(permissionsOf(dir / c.name), c.mode) << c.name;
    names.push_back(c.name);
  }
  EXPECT_EQ(*reasons, expected);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(dir.names(), names);  // no new file left behind
}

// A link is followed only where the system itself would follow it: in a
// directory that everyone may write and that has the sticky bit, only a
// link of the user's own or of the directory's owner. Each link on the way
// is judged where it stands. Giving links and directories to other users
// takes the superuser.
TEST(ProtectedFile, LinkInASharedDirectoryIsFollowedOnlyWhenItsOwnerMayAimIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give links to other users";
  const testing::OtherUser someone = testing::unusedUser();
  const testing::OtherUser owner = testing::unusedUser(someone.uid + 1);
  const uid_t me = ::geteuid();
  struct Case {
    const char* what;
    mode_t directoryMode;
    uid_t directoryOwner;
    uid_t linkOwner;
    bool followed;
  };
  const std::vector<Case> cases{
      {"someone's link in a shared directory", 01777, me, someone.uid, false},
      {"my own link in a shared directory", 01777, me, me, true},
      {"the directory owner's link", 01777, owner.uid, owner.uid, true},
      {"someone's link where nobody's files are kept apart", 0777, me, someone.uid, true},
      {"someone's link in a directory only its group may write", 01775, me, someone.uid, true},
      {"someone's link in a sticky directory only its owner may write", 01755, owner.uid, someone.uid, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    dir.write("victim.pin", kOld);
    std::filesystem::create_directory(dir.path() / "shared");
    ASSERT_EQ(::chown((dir / "shared").c_str(), c.directoryOwner, 0), 0);
    ASSERT_EQ(::chmod((dir / "shared").c_str(), c.directoryMode), 0);
    std::filesystem::create_symlink("../victim.pin", dir.path() / "shared/bank.pin");
    ASSERT_EQ(::lchown((dir / "shared/bank.pin").c_str(), c.linkOwner, 0), 0);
    // My own link elsewhere, which leads on to the one in "shared".
    std::filesystem::create_symlink("shared/bank.pin", dir.path() / "via.pin");

    for (const char* name : {"shared/bank.pin", "via.pin"}) {
      PosixFileSystem files(dir.path().string());
      auto failure = files.replaceFile(name, kNew);
      if (c.followed) {
        EXPECT_EQ(failure, std::nullopt) << name;
        EXPECT_EQ(dir.read("victim.pin"), kNew) << name;
        dir.write("victim.pin", kOld);
      } else {
        ASSERT_TRUE(failure.has_value()) << name;
        EXPECT_EQ(failure->text(), "Permission denied (error 5)") << name;
        EXPECT_EQ(dir.read("victim.pin"), kOld) << name;
      }
      EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / name)) << name;
    }
    // The same link to a directory, in the middle of a name.
    std::filesystem::create_symlink("..", dir.path() / "shared/up");
    ASSERT_EQ(::lchown((dir / "shared/up").c_str(), c.linkOwner, 0), 0);
    PosixFileSystem files(dir.path().string());
    auto failure = files.replaceFile("shared/up/victim.pin", kNew);
    EXPECT_EQ(failure.has_value(), !c.followed);
    EXPECT_EQ(dir.read("victim.pin"), c.followed ? kNew : kOld);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"shared", "via.pin", "victim.pin"}));
  }
}

// How a save ended in a child process that was killed outright at one step,
// as a crash or a power cut would end it.
enum class KillAt { kWrite, kFlush, kRename };

void saveKilledAt(const TempDirectory& dir, bool unnamed, KillAt step) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileCalls calls = FileCalls::system();
    if (!unnamed) calls.openUnnamed = refuseUnnamed;
    auto real = FileCalls::system();
    switch (step) {
      case KillAt::kWrite:  // with half the file written
        calls.write = [real](int fd, const void* data, std::size_t size) {
          real.write(fd, data, size / 2);
          ::raise(SIGKILL);
          return ssize_t{-1};
        };
        break;
      case KillAt::kFlush:
        calls.fsync = [](int) { return ::raise(SIGKILL), -1; };
        break;
      case KillAt::kRename:
        calls.rename = [](int, const char*, const char*) { return ::raise(SIGKILL), -1; };
        break;
    }
    PosixFileSystem files(dir.path().string(), calls);
    files.replaceFile("bank.pin", kNew);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not killed";
}

TEST(Leftover, OfACrashGoesWithTheNextSaveAndTheOldFileIsWhole) {
  struct Case {
    bool unnamed;
    KillAt step;
    bool leftover;  // whether a hidden copy of the new file stays behind until the next save
  };
  for (const Case& c : std::vector<Case>{{true, KillAt::kWrite, false},
                                         {true, KillAt::kFlush, false},
                                         {true, KillAt::kRename, true},
                                         {false, KillAt::kWrite, true},
                                         {false, KillAt::kFlush, true},
                                         {false, KillAt::kRename, true}}) {
    SCOPED_TRACE(std::string(c.unnamed ? "unnamed" : "named") + " new file, killed at step " +
                 std::to_string(static_cast<int>(c.step)));
    TempDirectory dir;
    dir.write("bank.pin", kOld);
    saveKilledAt(dir, c.unnamed, c.step);
    EXPECT_EQ(dir.read("bank.pin"), kOld);
    std::vector<std::string> names = dir.names();
    if (c.leftover) {
      ASSERT_EQ(names.size(), 2u);
      EXPECT_EQ(names[0].rfind(".veradozi-", 0), 0u) << names[0];
      EXPECT_EQ(names[0].size(), std::string(".veradozi-").size() + 6) << names[0];
    } else {
      EXPECT_EQ(names, std::vector<std::string>{"bank.pin"});
    }

    // Any later save in the directory, of any file, takes the leftover away.
    PosixFileSystem files(dir.path().string());
    ASSERT_EQ(files.replaceFile("other.pin", kNew), std::nullopt);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"bank.pin", "other.pin"}));
    EXPECT_EQ(dir.read("bank.pin"), kOld);
  }
}

TEST(Leftover, OfARunningSaveAndWhatNoSaveMadeStay) {
  TempDirectory dir;
  dir.write(".veradozi-Held01", kNew);  // a save that is running holds it
  dir.write(".veradozi-Stale1", kNew);  // left by a crash
  dir.write(".veradozi-notmine", kNew);
  dir.write(".veradozi-", kNew);
  std::filesystem::create_directory(dir.path() / ".veradozi-Dir001");
  std::filesystem::create_symlink("bank.pin", dir.path() / ".veradozi-Link01");
  const int held = ::open((dir / ".veradozi-Held01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  PosixFileSystem files(dir.path().string());
  ASSERT_EQ(files.replaceFile("bank.pin", kOld), std::nullopt);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{".veradozi-", ".veradozi-Dir001", ".veradozi-Held01",
                                                   ".veradozi-Link01", ".veradozi-notmine", "bank.pin"}));
  ::close(held);
  // A run reads a directory for leftovers once: its next save leaves the
  // one whose save has ended, and a later run takes it away.
  ASSERT_EQ(files.replaceFile("bank.pin", kNew), std::nullopt);
  EXPECT_EQ(dir.names().size(), 6u);
  PosixFileSystem later(dir.path().string());
  ASSERT_EQ(later.replaceFile("bank.pin", kNew), std::nullopt);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{".veradozi-", ".veradozi-Dir001", ".veradozi-Link01",
                                                   ".veradozi-notmine", "bank.pin"}));
}

TEST(SaveBatch, FlushesEachDirectoryOnceAndKnowsTheFilesItPlaced) {
  TempDirectory dir;
  std::filesystem::create_directory(dir.path() / "sub");
  dir.write("other.txt", kOld);
  CountedCalls counted;
  PosixFileSystem files(dir.path().string(), counted.calls());
  SaveBatch batch;
  ASSERT_EQ(files.placeFile(batch, "x.txt", kNew), std::nullopt);
  ASSERT_EQ(files.placeFile(batch, "bank.txt", kNew), std::nullopt);
  ASSERT_EQ(files.placeFile(batch, "sub/bank.pin", kNew), std::nullopt);
  EXPECT_EQ(counted.flushed.size(), 3u);  // the three new files, no directory yet
  std::filesystem::create_symlink("x.txt", dir.path() / "link.txt");
  std::filesystem::create_hard_link(dir.path() / "bank.txt", dir.path() / "hard.txt");

  for (const char* name : {"x.txt", "link.txt", "hard.txt", "sub/bank.pin", "sub/../x.txt"}) {
    EXPECT_TRUE(files.replacesPlaced(batch, name)) << name;
  }
  for (const char* name : {"other.txt", "none.txt", "sub", "nodir/x.txt"}) {
    EXPECT_FALSE(files.replacesPlaced(batch, name)) << name;
  }

  EXPECT_EQ(files.finishSave(batch), std::nullopt);
  const std::string top = std::filesystem::canonical(dir.path()).string();
  EXPECT_EQ(std::vector<std::string>(counted.flushed.begin() + 3, counted.flushed.end()),
            (std::vector<std::string>{top, top + "/sub"}));
}

TEST(SaveBatch, FailedDirectoryFlushNamesTheFirstFilePlacedThere) {
  TempDirectory dir;
  CountedCalls counted;
  counted.failFsyncFrom = 2;  // the two files flush, their directory does not
  PosixFileSystem files(dir.path().string(), counted.calls());
  SaveBatch batch;
  ASSERT_EQ(files.placeFile(batch, "bank.pin", kNew), std::nullopt);
  ASSERT_EQ(files.placeFile(batch, "bank.txt", kNew), std::nullopt);
  auto failure = files.finishSave(batch);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->name, "bank.pin");
  EXPECT_EQ(failure->failure.text(), "Input/output error (error 5)");
}

TEST(ReadFile, GivesTheWholeFileOrTheCauseAndLeavesTheTextAlone) {
  TempDirectory dir;
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i % 256));
  dir.write("bank.pin", bytes);
  dir.write("empty.pin", "");
  dir.write("huge.pin", std::string(PosixFileSystem::kReadLimit + 10, 'h'));
  std::filesystem::create_directory(dir.path() / "forms.pin");
  ASSERT_EQ(::mkfifo((dir / "pipe.pin").c_str(), 0600), 0);
  std::filesystem::create_symlink("pipe.pin", dir.path() / "link.pin");
  PosixFileSystem files(dir.path().string());

  std::string contents;
  ASSERT_EQ(files.readFile("bank.pin", contents), std::nullopt);
  EXPECT_EQ(contents, bytes);
  ASSERT_EQ(files.readFile("empty.pin", contents), std::nullopt);
  EXPECT_EQ(contents, "");
  ASSERT_EQ(files.readFile("huge.pin", contents), std::nullopt);
  EXPECT_EQ(contents, std::string(PosixFileSystem::kReadLimit, 'h'));

  struct Case {
    std::string name;
    const char* reason;
  };
  // A pipe nobody writes to does not hold the read up, and a device that
  // never ends is not read at all.
  for (const Case& c : std::vector<Case>{{"nosuch.pin", "No such file or directory (error 2)"},
                                         {"nodir/bank.pin", "No such file or directory (error 3)"},
                                         {"bank.pin/x.pin", "Not a directory (error 3)"},
                                         {"forms.pin", "Is a directory (error 21)"},
                                         {"pipe.pin", "Not an ordinary file (error 5)"},
                                         {"link.pin", "Not an ordinary file (error 5)"},
                                         {"/dev/./zero", "Not an ordinary file (error 5)"},
                                         {"/dev/./null", "Not an ordinary file (error 5)"}}) {
    contents = "unchanged";
    auto failure = files.readFile(c.name, contents);
    ASSERT_TRUE(failure.has_value()) << c.name;
    EXPECT_EQ(failure->text(), c.reason) << c.name;
    EXPECT_EQ(contents, "unchanged") << c.name;
  }
}

// Opening a pipe wakes whoever waits to write into it, so a load that is
// to refuse it does not open it at all: the system reports no opening.
TEST(ReadFile, PipeIsRefusedWithoutBeingOpened) {
  TempDirectory dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.pin").c_str(), 0600), 0);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, (dir / "pipe.pin").c_str(), IN_OPEN), 0);
  PosixFileSystem files(dir.path().string());
  for (const char* name : {"pipe.pin", "PIPE.PIN"}) {
    std::string contents;
    auto failure = files.readFile(name, contents);
    ASSERT_TRUE(failure.has_value()) << name;
    EXPECT_EQ(failure->text(), "Not an ordinary file (error 5)") << name;
  }
  alignas(inotify_event) char events[4096];
  EXPECT_EQ(::read(watch, events, sizeof events), -1) << "the pipe was opened";
  ::close(watch);
}

// A name with no file of its own opens the one file whose name differs only
// in letter case, as from a disk that kept names in capitals.
TEST(ReadFile, NameOfAnotherLetterCaseOpensTheOneFileOfThatName) {
  TempDirectory dir;
  for (const char* name : {"UP.PIN", "Two.pin", "TWO.PIN", "both.pin", "BOTH.PIN"}) dir.write(name, name);
  std::filesystem::create_directory(dir.path() / "Sub");
  dir.write("Sub/Deep.Pin", "Sub/Deep.Pin");
  PosixFileSystem files(dir.path().string());
  struct Case {
    const char* typed;
    const char* opened;  // nothing when the name opens no file
  };
  for (const Case& c : std::vector<Case>{{"UP.PIN", "UP.PIN"},
                                         {"UP.pin", "UP.PIN"},
                                         {"up.pin", "UP.PIN"},
                                         {"both.pin", "both.pin"},
                                         {"BOTH.PIN", "BOTH.PIN"},
                                         {"Both.pin", nullptr},  // two files match it, neither exactly
                                         {"two.pin", nullptr},
                                         {"Sub/deep.pin", "Sub/Deep.Pin"},
                                         {"sub/Deep.Pin", nullptr},  // only the last part of a name
                                         {"UP", nullptr}}) {
    std::string contents = "unchanged";
    auto failure = files.readFile(c.typed, contents);
    if (c.opened) {
      EXPECT_EQ(failure, std::nullopt) << c.typed;
      EXPECT_EQ(contents, c.opened) << c.typed;
    } else {
      ASSERT_TRUE(failure.has_value()) << c.typed;
      EXPECT_EQ(failure->code, c.typed == std::string("sub/Deep.Pin") ? 3 : 2) << c.typed;
      EXPECT_EQ(contents, "unchanged") << c.typed;
    }
  }
}

TEST(FindFiles, ListsOrdinaryFormFilesOfAnyCaseSorted) {
  TempDirectory dir;
  for (const char* name : {"b.pin", "A.PIN", "c.Pin", ".hidden.pin", "note.txt", "pin", "x.pinx", "bpin"}) {
    dir.write(name, "x");
  }
  std::filesystem::create_directory(dir.path() / "folder.pin");
  ASSERT_EQ(::mkfifo((dir / "pipe.pin").c_str(), 0600), 0);
  std::filesystem::create_symlink("b.pin", dir.path() / "link.pin");
  std::filesystem::create_symlink("gone", dir.path() / "broken.pin");
  std::filesystem::create_symlink("folder.pin", dir.path() / "tofolder.pin");
  PosixFileSystem files(dir.path().string());
  EXPECT_EQ(files.findFiles(".pin"), (std::vector<std::string>{"A.PIN", "b.pin", "c.Pin", "link.pin"}));

  PosixFileSystem missing((dir.path() / "nodir").string());
  EXPECT_TRUE(missing.findFiles(".pin").empty());
}

// The disk holds names in UTF-8; the program's names are code page 437
// bytes. A name typed with an accent is an accented UTF-8 name on the disk,
// and a UTF-8 name is listed in the program's own bytes, so that typing
// what is listed opens it.
TEST(DiskNames, AreUtf8OnTheDiskAndCodePage437InTheProgram) {
  TempDirectory dir;
  PosixFileSystem files(dir.path().string());
  ASSERT_EQ(files.replaceFile("caf\x82.pin", kNew), std::nullopt);  // café
  EXPECT_EQ(dir.names(), std::vector<std::string>{"caf\xc3\xa9.pin"});
  std::string contents;
  ASSERT_EQ(files.readFile("caf\x82.pin", contents), std::nullopt);
  EXPECT_EQ(contents, kNew);

  dir.write("na\xc3\xafve.pin", kOld);      // naïve
  dir.write("snow\xe2\x98\x83.pin", kOld);  // a snowman, which code page 437 lacks
  dir.write("old\xe9.pin", kOld);           // Latin-1, not UTF-8
  dir.write("bell\x07\x1b[2J.pin", kOld);   // control characters
  dir.write(
      "\xe2\x88\x9a"
      "2.pin",
      kOld);  // a square root sign, which it has
  EXPECT_EQ(files.findFiles(".pin"),
            (std::vector<std::string>{"bell??[2J.pin", "caf\x82.pin", "na\x8bve.pin", "old?.pin", "snow?.pin",
                                      "\xfb"
                                      "2.pin"}));
  ASSERT_EQ(files.readFile("na\x8bve.pin", contents), std::nullopt);
  EXPECT_EQ(contents, kOld);
  ASSERT_EQ(files.readFile("\xfb"
                           "2.pin",
                           contents),
            std::nullopt);

  // Names from the command line are the disk's own already.
  PosixFileSystem asOnDisk(dir.path().string(), FileCalls::system(), PosixFileSystem::Names::kAsOnDisk);
  ASSERT_EQ(asOnDisk.readFile("na\xc3\xafve.pin", contents), std::nullopt);
  ASSERT_EQ(asOnDisk.replaceFile("\xe2\x98\x83.pin", kNew), std::nullopt);
  EXPECT_EQ(dir.read("\xe2\x98\x83.pin"), kNew);
  EXPECT_EQ(asOnDisk.findFiles(".pin").front(), "bell\x07\x1b[2J.pin");
}

// The names of a directory, hidden ones included, sorted.
std::vector<std::string> namesIn(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void giveTo(const std::string& path, const testing::OtherUser& owner) {
  ASSERT_EQ(::lchown(path.c_str(), owner.uid, owner.gid), 0) << path;
}

uid_t ownerOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

// Runs `task` as the superuser itself, or in a child process as `user`.
std::optional<std::string> runAsEither(bool superuser, const testing::OtherUser& user,
                                       const std::function<std::string()>& task) {
  return superuser ? std::optional<std::string>(task()) : testing::runAs(user, task);
}

// What a save and a load of `name` say, one line each.
std::string saveAndLoad(const std::string& directory, const std::string& name) {
  PosixFileSystem files(directory);
  auto saved = files.replaceFile(name, kNew);
  std::string contents;
  auto loaded = files.readFile(name, contents);
  return (saved ? saved->text() : "saved") + "\n" + (loaded ? loaded->text() : "loaded " + contents) + "\n";
}

// A directory that everyone may write and that has the sticky bit, as /tmp,
// where another user plants files and links. The superuser and an ordinary
// user meet the same rules there. Planting as another user takes the
// superuser, so these skip elsewhere.
class SharedDirectory : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can plant files as another user";
    superuser = GetParam();
    me = superuser ? testing::OtherUser{0, 0} : testing::unusedUser();
    planter = testing::unusedUser(me.uid + 1);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    std::filesystem::create_directory(dir.path() / "mine");
    giveTo(dir / "mine", me);
    std::filesystem::create_directory(dir.path() / "shared");
    ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
  }
  void plant(const std::string& name, const std::string& contents, mode_t mode) {
    dir.write(name, contents);
    ASSERT_EQ(::chmod((dir / name).c_str(), mode), 0);
    giveTo(dir / name, planter);
  }
  std::optional<std::string> run(const std::function<std::string()>& task) { return runAsEither(superuser, me, task); }

  TempDirectory dir;
  bool superuser = false;
  testing::OtherUser me{}, planter{};
};

// A link to a directory planted in the shared directory would aim the save
// and the load at the user's own files; it is not followed in any part of a
// name.
TEST_P(SharedDirectory, DirectoryLinkPlantedThereIsNotFollowed) {
  dir.write("mine/bank.pin", kOld);
  giveTo(dir / "mine/bank.pin", me);
  std::filesystem::create_symlink("../mine", dir.path() / "shared/forms");
  giveTo(dir / "shared/forms", planter);
  const std::string refused = "Permission denied (error 5)\n";
  for (const char* name : {"shared/forms/bank.pin", "shared/forms/new.pin", "shared/forms/../forms/bank.pin"}) {
    EXPECT_EQ(run([&] { return saveAndLoad(dir.path().string(), name); }), refused + refused) << name;
  }
  EXPECT_EQ(dir.read("mine/bank.pin"), kOld);
  EXPECT_EQ(namesIn(dir / "mine"), std::vector<std::string>{"bank.pin"});
}

// Another user's file there is never replaced, whatever its mode, and no new
// file is given away; the user's own file there is replaced.
TEST_P(SharedDirectory, FileOfAnotherUserThereIsNotReplaced) {
  plant("shared/bank.pin", kOld, 0666);
  dir.write("shared/own.pin", kOld);
  giveTo(dir / "shared/own.pin", me);
  auto said = run([&] {
    PosixFileSystem files(dir / "shared");
    auto theirs = files.replaceFile("bank.pin", kNew);
    auto own = files.replaceFile("own.pin", kNew);
    return (theirs ? theirs->text() : "replaced") + "\n" + (own ? own->text() : "replaced") + "\n";
  });
  EXPECT_EQ(said, "the file belongs to another user (error 1)\nreplaced\n");
  EXPECT_EQ(dir.read("shared/bank.pin"), kOld);
  EXPECT_EQ(ownerOf(dir / "shared/bank.pin"), planter.uid);
  EXPECT_EQ(permissionsOf(dir / "shared/bank.pin"), 0666u);
  EXPECT_EQ(dir.read("shared/own.pin"), kNew);
  EXPECT_EQ(ownerOf(dir / "shared/own.pin"), me.uid);
  EXPECT_EQ(namesIn(dir / "shared"), (std::vector<std::string>{"bank.pin", "own.pin"}));
}

// The load's fallbacks, another letter case and the listed form of a name,
// take only the user's own files there; another user's file opens only by
// its exact name, and a link of theirs is not followed.
TEST_P(SharedDirectory, LoadFallsBackOnlyToTheUsersOwnFiles) {
  plant("shared/BANK.PIN", "planted", 0644);
  plant("shared/snow\xe2\x98\x83.pin", "planted", 0644);
  plant("shared/theirs.pin", "theirs", 0644);
  dir.write("shared/Up.pin", "own");
  giveTo(dir / "shared/Up.pin", me);
  dir.write("mine/secret.pin", "secret");
  giveTo(dir / "mine/secret.pin", me);
  std::filesystem::create_symlink("../mine/secret.pin", dir.path() / "shared/link.pin");
  giveTo(dir / "shared/link.pin", planter);
  auto said = run([&] {
    PosixFileSystem files(dir / "shared");
    std::string result;
    for (const char* name : {"bank.pin", "snow?.pin", "up.pin", "theirs.pin", "link.pin"}) {
      std::string contents;
      auto failure = files.readFile(name, contents);
      result += std::string(name) + ": " + (failure ? failure->text() : contents) + "\n";
    }
    return result;
  });
  EXPECT_EQ(said,
            "bank.pin: No such file or directory (error 2)\n"
            "snow?.pin: No such file or directory (error 2)\n"
            "up.pin: own\n"
            "theirs.pin: theirs\n"
            "link.pin: Permission denied (error 5)\n");
}

// The first save of a run takes away the user's own leftovers only, and at
// most kSweepLimit of them; the next save of the run does not look again.
TEST_P(SharedDirectory, SweepTakesOnlyTheUsersOwnLeftoversOncePerRun) {
  plant("shared/.veradozi-Plant1", kNew, 0600);
  const int own = PosixFileSystem::kSweepLimit + 5;
  for (int n = 0; n < own; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "shared/.veradozi-M%05d", n);
    dir.write(name, kNew);
    giveTo(dir / name, me);
  }
  auto left = [&] { return namesIn(dir / "shared").size(); };
  auto said = run([&] {
    PosixFileSystem files(dir / "shared");
    std::string counts;
    for (const char* name : {"a.pin", "b.pin"}) {
      auto failure = files.replaceFile(name, kNew);
      counts += (failure ? failure->text() : std::to_string(left())) + " ";
    }
    PosixFileSystem later(dir / "shared");
    auto failure = later.replaceFile("c.pin", kNew);
    return counts + (failure ? failure->text() : std::to_string(left()));
  });
  // Each count is the planted leftover, the own ones still there and the
  // forms: 1 + 5 + 1, then 1 + 5 + 2, then the later run's 1 + 0 + 3.
  EXPECT_EQ(said, "7 8 4");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "shared/.veradozi-Plant1"));
}

INSTANTIATE_TEST_SUITE_P(Users, SharedDirectory, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& param) {
  return param.param ? "Superuser" : "OrdinaryUser";
});

// Write permission is the file's own say: a file with no write bit at all is
// left alone even by the superuser, who passes every other check.
TEST(ProtectedFile, WithNoWriteBitIsRefusedToTheSuperuserToo) {
  if (::geteuid() != 0) GTEST_SKIP() << "the case of the superuser";
  TempDirectory dir;
  for (const mode_t mode : {mode_t{0444}, mode_t{0400}, mode_t{0000}}) {
    dir.write("bank.pin", kOld);
    ASSERT_EQ(::chmod((dir / "bank.pin").c_str(), mode), 0);
    PosixFileSystem files(dir.path().string());
    auto failure = files.replaceFile("bank.pin", kNew);
    ASSERT_TRUE(failure.has_value()) << std::oct << mode;
    EXPECT_EQ(failure->text(), "Permission denied (error 5)");
    EXPECT_EQ(dir.read("bank.pin"), kOld);
    EXPECT_EQ(permissionsOf(dir / "bank.pin"), static_cast<unsigned>(mode));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"bank.pin"});
    std::filesystem::remove(dir.path() / "bank.pin");
  }
}

// A file another user made readable to all: while the new form is written
// it is the user's alone, so the other user cannot read it by its hidden
// name; in place, it takes the old file's mode (and, for the superuser, its
// owner). The save runs as the superuser or as an ordinary user, on a thread
// of its own; at its rename it names the hidden file through a pipe and
// waits, while the other user tries to open that file.
TEST(ProtectedFile, NewFileIsTheUsersAloneUntilItIsInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can act as the other users";
  const testing::OtherUser user = testing::unusedUser();
  const testing::OtherUser other = testing::unusedUser(user.uid + 1);
  for (const bool superuser : {true, false}) {
    for (const bool unnamed : {true, false}) {
      SCOPED_TRACE(std::string(superuser ? "the superuser" : "an ordinary user") +
                   (unnamed ? ", unnamed new file" : ", named new file"));
      TempDirectory dir;
      ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
      dir.write("bank.pin", kOld);
      ASSERT_EQ(::chmod((dir / "bank.pin").c_str(), 0666), 0);
      giveTo(dir / "bank.pin", other);
      int named[2], go[2];
      ASSERT_EQ(::pipe2(named, O_CLOEXEC), 0);
      ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
      FileCalls calls = FileCalls::system();
      if (!unnamed) calls.openUnnamed = refuseUnnamed;
      calls.rename = [&](int directory, const char* from, const char* to) {
        struct stat info {};
        ::fstatat(directory, from, &info, AT_SYMLINK_NOFOLLOW);
        const std::string said = std::to_string(info.st_mode & 07777) + " " + from;
        if (::write(named[1], said.data(), said.size()) < 0) return -1;
        char key = 0;
        if (::read(go[0], &key, 1) != 1) return -1;
        return ::renameat(directory, from, directory, to);
      };
      std::optional<std::string> saved;
      std::thread saving([&] {
        saved = runAsEither(superuser, user, [&] {
          PosixFileSystem files(dir.path().string(), calls);
          auto failure = files.replaceFile("bank.pin", kNew);
          return failure ? failure->text() : std::string("saved");
        });
      });
      pollfd ready{named[0], POLLIN, 0};
      std::string seen = "(the save did not reach its rename)";
      if (::poll(&ready, 1, 10000) == 1) {
        char buffer[128] = {};
        const ssize_t got = ::read(named[0], buffer, sizeof buffer - 1);
        const std::string said(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        const std::string hidden = dir / said.substr(said.find(' ') + 1);
        auto read = testing::runAs(other, [&] {
          const int fd = ::open(hidden.c_str(), O_RDONLY | O_CLOEXEC);
          return fd < 0 ? std::string(std::strerror(errno)) : std::string("read");
        });
        seen = said.substr(0, said.find(' ')) + " " + read.value_or("(did not run)");
      }
      (void)!::write(go[1], "k", 1);
      saving.join();
      for (int fd : {named[0], named[1], go[0], go[1]}) ::close(fd);
      EXPECT_EQ(seen, std::to_string(0600) + " Permission denied");
      EXPECT_EQ(saved, std::optional<std::string>("saved"));
      EXPECT_EQ(dir.read("bank.pin"), kNew);
      EXPECT_EQ(permissionsOf(dir / "bank.pin"), 0666u);
      EXPECT_EQ(ownerOf(dir / "bank.pin"), superuser ? other.uid : user.uid);
    }
  }
}

TEST(ProtectedFile, ReplacedFileLosesSetUserAndGroupId) {
  TempDirectory dir;
  dir.write("bank.pin", kOld);
  ASSERT_EQ(::chmod((dir / "bank.pin").c_str(), 06750), 0);
  PosixFileSystem files(dir.path().string());
  ASSERT_EQ(files.replaceFile("bank.pin", kNew), std::nullopt);
  EXPECT_EQ(permissionsOf(dir / "bank.pin"), 0750u);
}

// File systems that hold no permissions (FAT through FUSE) refuse a change
// of mode; that is no reason to fail the save. A new file is made with its
// mode and never changed.
TEST(ProtectedFile, ModeChangeTheFileSystemRefusesIsNoFailure) {
  for (const int error : {ENOSYS, EOPNOTSUPP, EPERM}) {
    TempDirectory dir;
    dir.write("bank.pin", kOld);
    ASSERT_EQ(::chmod((dir / "bank.pin").c_str(), 0640), 0);
    int changes = 0;
    FileCalls calls = FileCalls::system();
    calls.changeMode = [&](int, mode_t) {
      ++changes;
      errno = error;
      return -1;
    };
    PosixFileSystem files(dir.path().string(), calls);
    EXPECT_EQ(files.replaceFile("bank.pin", kNew), std::nullopt) << std::strerror(error);
    EXPECT_EQ(files.replaceFile("new.pin", kNew), std::nullopt) << std::strerror(error);
    EXPECT_EQ(dir.read("bank.pin"), kNew);
    EXPECT_EQ(dir.read("new.pin"), kNew);
    EXPECT_EQ(changes, 1) << "only the replacing file's mode is changed";
  }
}

}  // namespace
}  // namespace veradozi
