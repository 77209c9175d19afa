#include "form/new_form.h"

#include <cstdint>

namespace veradozi {

const std::string_view kLabelPool =
    "pin   " "bank  " "faxcod" "house " "boxkey" "button"
    "plug  " "pinbox" "driver" "key   " "save  " "lock1 "
    "faxkey" "foggy " "x-ray " "box   " "office" "boxes "
    "check " "fax   " "car   " "sport " "keys  " "pinlok"
    "lock2 " "pin   " "plate " "button" "keyhol" "lock  "
    "switch" "clock " "disk  " "box   ";

const std::string_view kWideSet =
    "abcdefghijklmnopqrstuvwxyz"
    "abcdefghijklmnopqrstuvwxyz"
    "abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "0123456789+-.:;{}[]()*"
    "0123456789+-.:;{}[]()*";

char drawFrom(std::string_view pool, RandomSource& random) {
  std::uint16_t r = random.randomBelow(static_cast<std::uint16_t>(pool.size()));
  return pool[r];
}

void newForm(ProgramState& state, Platform& platform) {
  state.LabelPool = kLabelPool;
  state.WideSet = kWideSet;
  state.CharSet = "0123456789";

  // Ten labels of six characters must fit after the start, so the start is
  // one of the first 24 labels.
  constexpr std::size_t kTenLabels = 10 * kLabelLength;
  std::uint16_t r = platform.random.randomBelow(static_cast<std::uint16_t>(state.LabelPool.size() - kTenLabels));
  std::size_t start = (r / kLabelLength) * kLabelLength;

  for (int line = 0; line < kFormLines; ++line) {
    for (int column = 1; column <= kFormColumns; ++column) {
      state.form.cell(line, column) = drawFrom(state.CharSet, platform.random);
    }
    state.form.label(line) = state.LabelPool.substr(start, kLabelLength);
    start += kLabelLength;
  }
}

}  // namespace veradozi
