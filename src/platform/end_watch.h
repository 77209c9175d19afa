// What can end the program while it waits on something other than a key, a
// print spooler for instance: a request to end (terminate, hang-up, quit) or
// a terminal that has gone. The real terminal watches for them; a wait that
// is not a key wait asks it, so such an end is never held off.
#pragma once

#include <optional>

#include "platform/key.h"

namespace veradozi {

class EndWatch {
 public:
  virtual ~EndWatch() = default;
  // A descriptor that becomes readable when an end may have come, for a wait
  // to include; -1 when there is none.
  virtual int wakeDescriptor() const = 0;
  // The end that has come, if any: a key of kind kSignal or kFailed. It is
  // taken: a second call gives it no more.
  virtual std::optional<Key> pendingEnd() = 0;
};

}  // namespace veradozi
