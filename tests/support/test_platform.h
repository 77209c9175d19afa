// Every service of a run as a test double, wired together as the program
// would wire the real ones.
#pragma once

#include "form/form.h"
#include "platform/platform.h"
#include "support/fixed_clock.h"
#include "support/fixed_random.h"
#include "support/scripted_terminal.h"

namespace veradozi::testing {

struct TestPlatform {
  ScriptedTerminal terminal;
  FixedRandom random;
  FixedClock clock;
  FailureState failure;
  Console console{terminal, failure};
  Platform platform{console, random, clock, failure};
  ProgramState state;

  const Screen& screen() const { return console.screen(); }
};

}  // namespace veradozi::testing
