// Writes the screens the typing benchmark types at, as the program draws
// them, into a header for the bare ncurses echo loop: the code word prompt,
// and the form with the label prompt under it. The bare loop then draws the
// very same text and echoes at the very same place, without reading anything
// at run time.
//
//   veradozi_bench_screens OUTPUT.h
#include <cstdint>
#include <cstdio>
#include <string>

#include "shell/program.h"
#include "support/test_platform.h"

namespace {

using veradozi::Screen;

void writeScreen(std::FILE* out, const char* name, const Screen& screen) {
  std::fprintf(out, "inline constexpr BenchScreen %s = {%d, %d, {\n", name, screen.column(), screen.row());
  for (int row = 1; row <= Screen::kRows; ++row) {
    std::string text = screen.rowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    std::fputs("    \"", out);
    for (char c : text) {
      if (c == '"' || c == '\\') std::fputc('\\', out);
      std::fputc(c, out);
    }
    std::fputs("\",\n", out);
  }
  std::fputs("}};\n\n", out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.h\n", argv[0]);
    return 2;
  }
  veradozi::testing::TestPlatform run;
  // Letters that look drawn at random, as the real form's are, yet the
  // same at every build.
  run.random = veradozi::testing::FixedRandom(
      [](std::size_t i, std::uint16_t n) { return static_cast<std::uint16_t>(((i + 1) * 2654435761u >> 11) % n); });
  // The code word, the key that closes its confirmation, and line 0 to
  // change: the run then waits at the label prompt, where the script ends.
  run.terminal.line("jackpot").type(" 0");
  try {
    veradozi::runProgram(run.state, run.platform);
  } catch (const veradozi::testing::ScriptEnded&) {
  }
  const auto& shown = run.terminal.shown;
  if (shown.empty()) return 1;
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 1;
  std::fputs(
      "// Made by veradozi_bench_screens from the program's own drawing; not to be edited.\n"
      "#pragma once\n\n"
      "struct BenchScreen {\n  int column;  // the cursor, from 1\n  int row;\n  const char* rows[25];\n};\n\n",
      out);
  writeScreen(out, "kCodeWordScreen", shown.front());
  writeScreen(out, "kLabelScreen", shown.back());
  return std::fclose(out) == 0 ? 0 : 1;
}
