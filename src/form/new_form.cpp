#include "form/new_form.h"

#include <array>
#include <cstdint>

#include "platform/secret_memory.h"

namespace veradozi {

void fillFrom(std::string_view pool, RandomSource& random, std::span<char> cells) {
  std::array<std::uint16_t, kFormLines * kFormColumns> draws;
  const std::span<std::uint16_t> used = std::span(draws).first(cells.size());
  random.randomBelowEach(static_cast<std::uint16_t>(pool.size()), used);
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = pool[used[i]];
  wipe(draws.data(), sizeof draws);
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

  // The cells line by line, A to Z in each.
  std::array<char, kFormLines * kFormColumns> cells;
  fillFrom(state.CharSet, platform.random, cells);
  for (int line = 0; line < kFormLines; ++line) {
    for (int column = 1; column <= kFormColumns; ++column) {
      state.form.cell(line, column) = cells[static_cast<std::size_t>(line * kFormColumns + column - 1)];
    }
    state.form.label(line) = state.LabelPool.substr(start, kLabelLength);
    start += kLabelLength;
  }
}

}  // namespace veradozi
