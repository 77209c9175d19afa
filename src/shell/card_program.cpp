#include "shell/card_program.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/message_text.h"

namespace veradozi {

namespace {
constexpr const char* kCardProgram = "veradozi-card";
}  // namespace

std::string cardProgramPath() {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  std::string directory(self, static_cast<std::size_t>(length));
  directory.resize(directory.find_last_of('/') + 1);
  for (const std::string& candidate :
       {directory + kCardProgram, directory + VERADOZI_CARD_FROM_BIN "/" + kCardProgram}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

int runCardProgram(char** argv) {
  const std::string path = cardProgramPath();
  if (!path.empty()) ::execv(path.c_str(), argv);
  std::fprintf(stderr, "veradozi: cannot start the card writer %s: %s\n",
               path.empty() ? kCardProgram : messageText(path).c_str(),
               path.empty() ? std::strerror(ENOENT) : std::strerror(errno));
  return 1;
}

}  // namespace veradozi
