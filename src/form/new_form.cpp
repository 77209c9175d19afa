#include "form/new_form.h"

#include <cstdint>

namespace veradozi {

char drawFrom(std::string_view pool, RandomSource& random) {
  std::uint16_t r = random.randomBelow(static_cast<std::uint16_t>(pool.size()));
  return pool[r];
}

void newForm(ProgramState& state, Platform& platform) {
  state.LabelPool = kLabelPool;
  state.WideSet = kWideSet;
  state.CharSet = kCharacterSets[0].pool;  // the digits of set 1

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
