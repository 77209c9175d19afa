// The making of a fresh form: random digits in every cell and ten
// consecutive decoy labels, so that no line stands out.
#pragma once

#include <span>
#include <string_view>

#include "form/form.h"
#include "form/pools.h"
#include "screen/platform.h"

namespace veradozi {

// Sets the pools, makes CharSet the digits and fills the whole form.
void newForm(ProgramState& state, Platform& platform);

// Filler: each of `cells` (at most a form's worth) a uniformly chosen
// position of `pool`, in order, all drawn at once.
void fillFrom(std::string_view pool, RandomSource& random, std::span<char> cells);

}  // namespace veradozi
