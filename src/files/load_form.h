#pragma once

#include "form/form.h"
#include "platform/platform.h"

namespace veradozi {

void loadForm(ProgramState& state, Platform& platform);

}  // namespace veradozi
