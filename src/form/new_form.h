// The constant pools and the making of a fresh form: random digits in every
// cell and ten consecutive decoy labels, so that no line stands out.
#pragma once

#include <string_view>

#include "form/form.h"
#include "platform/platform.h"

namespace veradozi {

// The 34 decoy labels, six characters each, joined in order.
extern const std::string_view kLabelPool;
// Lower-case letters three times, capitals once, digits and symbols twice.
extern const std::string_view kWideSet;

// Sets the pools, makes CharSet the digits and fills the whole form.
void newForm(ProgramState& state, Platform& platform);

// One filler character: a uniformly chosen position of `pool`.
char drawFrom(std::string_view pool, RandomSource& random);

}  // namespace veradozi
