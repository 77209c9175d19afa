// Every service of a run as a test double, wired together as the program
// would wire the real ones.
#pragma once

#include "form/form.h"
#include "platform/platform.h"
#include "support/fake_file_system.h"
#include "support/fake_printer.h"
#include "support/fixed_clock.h"
#include "support/fixed_random.h"
#include "support/scripted_terminal.h"

namespace veradozi::testing {

struct TestPlatform {
  ScriptedTerminal terminal;
  FixedRandom random;
  FixedClock clock;
  FailureState failure;
  FakeFileSystem files;
  FakePrinter printer;
  Console console{terminal, failure};
  Platform platform{console, random, clock, failure, &files, &printer};
  ProgramState state;

  const Screen& screen() const { return console.screen(); }
};

}  // namespace veradozi::testing
