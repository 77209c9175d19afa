// Runs a piece of a test as another user, for the refusals that the
// superuser would never meet. Only the superuser can change its user, so the
// tests that need this skip, saying why, everywhere else.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace veradozi::testing {

// A user and group number that no account of this machine has, so the
// test's files belong to nobody real.
struct OtherUser {
  uid_t uid;
  gid_t gid;
};

inline OtherUser unusedUser(unsigned after = 64100) {
  for (unsigned id = after;; ++id) {
    if (::getpwuid(id) == nullptr && ::getgrgid(id) == nullptr) return {id, id};
  }
}

// Runs `task` in a child process that is `user` alone (no supplementary
// groups) and gives what the task returned; nothing when the child could
// not become the user or did not end normally.
inline std::optional<std::string> runAs(const OtherUser& user, const std::function<std::string()>& task) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(pipeEnds[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) ::_exit(3);
    const std::string result = task();
    std::size_t done = 0;
    while (done < result.size()) {
      const ssize_t put = ::write(pipeEnds[1], result.data() + done, result.size() - done);
      if (put <= 0) ::_exit(4);
      done += static_cast<std::size_t>(put);
    }
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string result;
  char buffer[512];
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
    result.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return result;
}

}  // namespace veradozi::testing
