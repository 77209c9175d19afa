// Running one other program as a child: it reads what it is given on its
// standard input and its standard output and error are collected, all
// through pipes, and it runs under a keeper process in a session of its own,
// so that it has no terminal to write to or to read from. What the child is
// and what its answer means is the caller's business.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/descriptor.h"
#include "platform/end_watch.h"
#include "platform/refusal.h"

namespace veradozi {

using SteadyClock = std::chrono::steady_clock;

// A running child, through its keeper, and the program's ends of its three
// pipes. A child still running when this goes (it was given up, or the
// program is ending) is stopped with all it started.
struct Child {
  pid_t pid = 0;  // the keeper; its process group holds the child
  bool ended = false;
  Descriptor input, output, errors;

  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }

  // Stops the keeper, the child and whatever it started, and waits for the
  // keeper's end.
  void stop();
};

// Starts the executable at `path`, with `name` as its argument 0, reading
// `child.input` and writing to `child.output` and `child.errors`, with
// nothing else of the program's open and every signal in its ordinary state.
// The keeper is told by the system when the program dies, and then stops the
// child and all it started, so even a program killed outright leaves no
// child behind. Gives the refusal when it cannot be started, its words led
// by `name`: "lp: Permission denied".
std::optional<Refusal> startChild(const std::string& path, const std::string& name, Child& child);

// What came of handing the input to a child.
struct Answer {
  bool ended = false;  // false: still running at the deadline
  int status = 0;      // as waitpid gives it, once ended
  std::size_t sent = 0;
  int writeError = 0;          // EPIPE when the child went without reading it all
  std::string output, errors;  // the first 4096 bytes of each
};

// Hands over `input` and collects the child's words until it ends or the
// deadline passes. Its ending is looked for at every step, so a helper it
// leaves behind holding the pipes does not keep the program waiting. While
// it waits, an end that `ends` (if given) has seen (the break key, a request
// to end, a terminal that has gone) stops the child and the program at once.
Answer handOver(Child& child, std::string_view input, SteadyClock::time_point deadline, EndWatch* ends);

}  // namespace veradozi
