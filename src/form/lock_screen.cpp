/*
 * Hides the screen behind a code word prompt and restores it after a match. lockWhileIdle decides
 * when to lock and calls lockScreen, whose loop draws, reads and compares until the entry equals
 * state.CodeWord. The program state is only read here, and the count of wrong tries starts at zero
 * with each lock.
 */
#include "form/lock_screen.h"

#include <chrono>
#include <string>

#include "form/hidden_entry.h"
#include "platform/secret_memory.h"

namespace veradozi {

namespace {

// One try a second at the most, for whoever tries code words at the keyboard.
constexpr std::chrono::milliseconds kRefusalPause{1000};
const std::string kIndent(11, ' ');
const std::string kMessageIndent(14, ' ');
constexpr int kPromptRow = 18;
constexpr int kMessageRow = 20;

void drawLockScreen(Console& console, int wrongTries) {
  console.moveCursor(1, 12);
  console.writeLine(kIndent + "The screen is locked.");
  console.writeLine();
  console.writeLine(kIndent + "Type the code word and press Enter; nothing of it is shown.");
  if (wrongTries > 0) {
    console.moveCursor(1, kMessageRow);
    console.writeText(kMessageIndent + "That is not the code word. Wrong tries: " + std::to_string(wrongTries));
  }
  // Drawn last, after any message lower down, so the cursor is left behind the prompt.
  console.moveCursor(1, kPromptRow);
  console.writeText(std::string(19, ' ') + "Codeword:  ");
}

}  // namespace

void lockScreen(const ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  // A copy, taken before clearScreen wipes what it has to keep.
  const Screen locked = console.screen();  // brought back once unlocked
  console.clearScreen();
  HiddenEntry entry;
  for (int wrongTries = 0;; ++wrongTries) {
    drawLockScreen(console, wrongTries);
    (void)entry.read(console, false);
    entry.upperCase();  // the code word was taken in either case
    if (sameSecret(entry.text(), state.CodeWord)) break;
    // The count rises only after this pause, so the first refusal shows "Wrong tries: 1" a second
    // later.
    platform.clock.pause(kRefusalPause);
  }
  console.screen() = locked;
}

void lockWhileIdle(const ProgramState& state, Platform& platform) {
  // Zero or a negative length counts as no lock time.
  if (state.lockAfter.count() <= 0) return;
  while (!platform.console.keyPressedWithin(state.lockAfter)) lockScreen(state, platform);
}

}  // namespace veradozi
