// Every service of a run as a test double, wired together as the program
// would wire the real ones. A test of the real file system passes it in, in
// place of the files in memory.
#pragma once

#include "form/form.h"
#include "screen/platform.h"
#include "support/fake_file_system.h"
#include "support/fake_printer.h"
#include "support/fixed_clock.h"
#include "support/fixed_random.h"
#include "support/form_printer.h"
#include "support/scripted_terminal.h"

namespace veradozi::testing {

struct TestPlatform {
  TestPlatform() : TestPlatform(nullptr) {}
  explicit TestPlatform(FileSystem& otherFiles) : TestPlatform(&otherFiles) {}

  ScriptedTerminal terminal;
  FixedRandom random;
  FixedClock clock;
  FakeFileSystem files;
  FakePrinter printer;
  Console console{terminal};
  Platform platform;
  ProgramState state;

  const Screen& screen() const { return console.screen(); }

 private:
  explicit TestPlatform(FileSystem* otherFiles)
      : platform{console, random, clock, otherFiles != nullptr ? *otherFiles : files, printer} {}
};

}  // namespace veradozi::testing
