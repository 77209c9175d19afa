// The making of a fresh form: random digits in every cell and ten
// consecutive decoy labels, so that no line stands out.
#pragma once

#include <string_view>

#include "form/form.h"
#include "form/pools.h"
#include "platform/platform.h"

namespace veradozi {

// Sets the pools, makes CharSet the digits and fills the whole form.
void newForm(ProgramState& state, Platform& platform);

// One filler character: a uniformly chosen position of `pool`.
char drawFrom(std::string_view pool, RandomSource& random);

}  // namespace veradozi
