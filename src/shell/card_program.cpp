/*
 * Looks for the helper relative to the running executable, not through PATH, and execs it over
 * this process, so only a failure reaches the code that builds the refusal.
 */
#include "shell/card_program.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/message_text.h"
#include "platform/system_error.h"

namespace veradozi {

namespace {
constexpr const char* kCardProgram = "veradozi-card";
}  // namespace

std::string cardProgramPath() {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  // readlink adds no terminating null, so the length marks the end.
  std::string directory(self, static_cast<std::size_t>(length));
  // Keeps the slash: "/opt/x/veradozi" becomes "/opt/x/", ready for a name to be appended.
  directory.resize(directory.find_last_of('/') + 1);
  for (const std::string& candidate :
       {directory + kCardProgram, directory + VERADOZI_CARD_FROM_BIN "/" + kCardProgram}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

Refusal runCardProgram(char** argv) {
  const std::string path = cardProgramPath();
  if (!path.empty()) ::execv(path.c_str(), argv);
  // errno is saved at once, before building the message can change it; with no path, execv never
  // ran and set none.
  const int error = path.empty() ? ENOENT : errno;
  return Refusal{describeSystemError(error).code, "cannot start the card writer " +
                                                      (path.empty() ? std::string(kCardProgram) : messageText(path)) +
                                                      ": " + std::strerror(error)};
}

}  // namespace veradozi
