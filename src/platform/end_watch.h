// What can end the program while it waits on something other than a key, a
// print spooler for instance: the break key, a request to end (terminate,
// hang-up, quit and the like) or a terminal that has gone. The real terminal
// watches for them; a wait that is not a key wait asks it, so such an end is
// never held off. Other keys typed meanwhile are the watch's to keep.
#pragma once

#include <array>
#include <optional>

#include "platform/key.h"

namespace veradozi {

class EndWatch {
 public:
  virtual ~EndWatch() = default;
  // Descriptors that become readable when an end may have come, for a wait
  // to include; -1 for each there is not.
  virtual std::array<int, 2> wakeDescriptors() const = 0;
  // The end that has come, if any: a key of kind kBreak, kSignal or kFailed.
  // It is taken: a second call gives it no more.
  virtual std::optional<Key> pendingEnd() = 0;
};

}  // namespace veradozi
