/*
 * Gathers keys into one buffer reserved up front, which is wiped before each read, on cancel and
 * on destruction.
 */
#include "form/hidden_entry.h"

#include <optional>

#include "form/form.h"
#include "platform/secret_memory.h"

namespace veradozi {

HiddenEntry::HiddenEntry() { text_.reserve(Console::kLineCapacity); }

HiddenEntry::~HiddenEntry() { wipe(text_); }

bool HiddenEntry::read(Console& console, bool escapeCancels) {
  wipe(text_);
  for (;;) {
    const std::optional<char> key = escapeCancels ? console.readCancellableKey() : console.readKey();
    if (!key) {
      wipe(text_);
      return false;
    }
    if (*key == '\r') return true;
    // The string's own end mark takes the place of a character taken back.
    if (*key == '\b') {
      if (!text_.empty()) text_.pop_back();
    } else if (static_cast<unsigned char>(*key) >= 32 && text_.size() < Console::kLineCapacity) {
      // The cast lets codes 128 and up pass where char is signed; once the capacity is reached,
      // further keys are dropped.
      text_.push_back(*key);
    }
  }
}

void HiddenEntry::upperCase() {
  // Unqualified, the name would find this member instead of the free function.
  for (char& c : text_) c = veradozi::upperCase(c);
}

}  // namespace veradozi
