#include "form/code_word.h"

#include <array>

#include "form/lock_screen.h"
#include "platform/secret_memory.h"

namespace veradozi {

namespace {

const std::string kIndent(11, ' ');
const std::string kMessageIndent(14, ' ');

bool isLetter(char c) {
  char upper = upperCase(c);
  return upper >= 'A' && upper <= 'Z';
}

void drawEntryScreen(Console& console) {
  console.moveCursor(1, 2);
  console.writeLine(kIndent + "V E R A D O Z I  -  Keeps track of PIN numbers.");
  console.moveCursor(1, 12);
  console.writeLine(kIndent + "Enter a code word, all letters, no repeated letters.");
  console.writeLine(kIndent + "The word should contain as many letters as are contained in ");
  console.writeLine(kIndent + "the longest password or PIN you will be encoding.");
  console.writeLine();
  console.writeLine(kIndent + "Remember that word, it is stored nowhere in this program!");
  console.writeLine();
  console.moveCursor(1, 21);
  console.writeLine(kIndent + "Examples: jackpot bdfhjlnp blacksmith pitchfork");
  console.moveCursor(1, 18);
  console.writeText(std::string(50, ' '));
  console.moveCursor(1, 18);
  console.writeText(std::string(19, ' ') + "Codeword:  ");
}

// The one screen that shows the code word: left alone, it locks as the form
// screen does.
void confirm(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  console.clearScreen();
  console.moveCursor(11, 18);
  SecretString shown;  // made in one place, so no copy of the word is left behind
  shown.reserve(80);
  shown.append("Your code word is \"").append(state.CodeWord).append("\".  Remember it.");
  console.writeLine(shown);
  wipe(shown);
  console.writeLine();
  console.writeLine(std::string(19, ' ') + "press any key");
  lockWhileIdle(state, platform);
  state.choiceKey = console.readKey();
}

}  // namespace

std::string codeWordProblem(std::string_view entry) {
  // Only the first problem is reported: the characters are looked at in
  // order and the first that is no letter, or repeats one, ends the pass.
  // The length counts only when every character is a distinct letter.
  std::array<int, 26> counts{};
  for (char c : entry) {
    if (!isLetter(c)) {
      return kMessageIndent + "The Character " + c + " is an invalid character" + std::string(3, ' ');
    }
    int& count = counts[static_cast<std::size_t>(upperCase(c) - 'A')];
    if (++count > 1) {
      return kMessageIndent + "The Character " + c + " is used more than once" + std::string(5, ' ');
    }
  }
  if (entry.size() < kShortestCodeWord) {
    return kMessageIndent + "Use a longer codeword." + std::string(30, ' ');
  }
  return {};
}

void enterCodeWord(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  console.clearScreen();
  for (;;) {
    drawEntryScreen(console);
    SecretString entry = console.readLine(kStringLength);
    std::string problem = codeWordProblem(entry);
    if (problem.empty()) {
      wipe(state.CodeWord);
      state.CodeWord.reserve(kLongestCodeWord);  // never moved once it holds the word
      for (char c : entry) state.CodeWord.push_back(upperCase(c));
      wipe(entry);
      break;
    }
    wipe(entry);
    // Written where the typed line left the cursor: the row below its end.
    console.writeLine(problem);
  }
  confirm(state, platform);
}

}  // namespace veradozi
