// A line typed with nothing of it on the screen: no echo, no stars, the
// cursor stays where the prompt left it. What is typed goes into storage
// made for the longest line, which never moves and is wiped when the entry
// goes, on every way out.
#pragma once

#include <string>
#include <string_view>

#include "screen/console.h"

namespace veradozi {

class HiddenEntry {
 public:
  HiddenEntry();
  ~HiddenEntry();
  HiddenEntry(const HiddenEntry&) = delete;
  HiddenEntry& operator=(const HiddenEntry&) = delete;

  // Reads a line until Enter; Backspace takes back the last character.
  // Characters with codes 32 and up enter it, at most a typed line's worth.
  // With `escapeCancels`, Escape ends it and gives false; otherwise Escape
  // types nothing. What an earlier read held is wiped first.
  bool read(Console& console, bool escapeCancels);

  std::string_view text() const { return text_; }
  // Upper-cases a to z in place, leaving no copy.
  void upperCase();

 private:
  std::string text_;
};

}  // namespace veradozi
