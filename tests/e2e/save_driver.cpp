// A whole run of the program with the real file system and nothing else of
// the outside: keys from a script, draws and the date fixed, no terminal. So
// every system call it makes is one of the save's own, in the same order on
// every run, and a tracer can stop or fail any one of them by its number.
//
//   save_driver DIR LABEL SAVES FORM_OUT
//
// In DIR: enters a code word, hides a passcode in line 3 under LABEL (the
// draws depend on LABEL, so two labels give two different forms), saves as
// "bank" SAVES times, and ends with X. Each distinct message of a save shown
// is printed on standard output, one a line; FORM_OUT gets the form file of
// the form in memory at the end. Each file put in place, and the flush that
// finishes the save, is bracketed by two look-ups of names that do not
// exist, "veradozi-replace-begins" and "veradozi-replace-ends", so a trace
// shows where each step starts and ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "files/form_file.h"
#include "platform/file_system.h"
#include "shell/program.h"
#include "support/test_platform.h"

namespace {

using veradozi::FileSystem;
using veradozi::Refusal;

class MarkedFileSystem final : public FileSystem {
 public:
  std::optional<Refusal> placeFile(veradozi::SaveBatch& batch, const std::string& name,
                                   std::string_view contents) override {
    begin();
    auto result = files_.placeFile(batch, name, contents);
    end();
    return result;
  }
  bool replacesPlaced(const veradozi::SaveBatch& batch, const std::string& name) override {
    return files_.replacesPlaced(batch, name);
  }
  std::optional<veradozi::FileFailure> finishSave(veradozi::SaveBatch& batch) override {
    begin();
    auto result = files_.finishSave(batch);
    end();
    return result;
  }
  std::optional<Refusal> readFile(const std::string& name, std::string& contents,
                                  veradozi::FileIdentity& identity) override {
    return files_.readFile(name, contents, identity);
  }
  std::vector<std::string> findFiles(std::string_view extension) override { return files_.findFiles(extension); }

 private:
  static void begin() { (void)::access("veradozi-replace-begins", F_OK); }
  static void end() { (void)::access("veradozi-replace-ends", F_OK); }

  veradozi::PosixFileSystem files_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: save_driver DIR LABEL SAVES FORM_OUT\n", stderr);
    return 2;
  }
  if (::chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  const std::string label = argv[2];
  const int saves = std::atoi(argv[3]);

  MarkedFileSystem files;
  veradozi::testing::TestPlatform t(files);
  const unsigned seed = label.empty() ? 0u : static_cast<unsigned char>(label[0]);
  t.random = veradozi::testing::FixedRandom(
      [seed](std::size_t i, std::uint16_t n) { return static_cast<std::uint16_t>((i * 31u + seed) % n); });

  t.terminal.line("jackpot").type(" ").type("3").line(label).type("5").line("X7+Q");
  // A failed save waits for a key; after a good one the space is a key that
  // starts no command.
  for (int i = 0; i < saves; ++i) t.terminal.type("s").line("bank").type(" ");
  t.terminal.type("X");

  try {
    veradozi::runProgram(t.state, t.platform);
  } catch (const veradozi::StopProgram& stop) {
    std::fprintf(stderr, "save_driver: the run stopped with %d\n", stop.exitCode);
    return 3;
  }
  std::set<std::string> messages;
  for (const veradozi::Screen& screen : t.terminal.shown) {
    // A message starts in column 4 of row 18 and may run on into row 19.
    std::string text = screen.rowText(18).substr(3) + screen.rowText(19);
    text.erase(text.find_last_not_of(' ') + 1);
    if ((text.starts_with("Cannot ") || text.starts_with("Saved ")) && messages.insert(text).second) {
      std::cout << text << "\n";
    }
  }
  std::ofstream(argv[4], std::ios::binary) << veradozi::formFileText(t.state.form);
  return 0;
}
