#include "form/check_line.h"

#include <optional>
#include <string>

#include "form/dialogue.h"
#include "form/hidden_entry.h"

namespace veradozi {

namespace {

constexpr int kCheckColumn = 4;
constexpr std::string_view kLinePrompt = "Check which line (0..9)? ";
constexpr std::string_view kPasscodePrompt = "Passcode (not shown): ";
constexpr int kAnswerOffset = kLastOffset;

// Waits for a digit 0 to 9, writes it after the prompt and gives its line;
// other keys are passed over. Nothing after Escape.
std::optional<int> chooseLine(Console& console) {
  for (;;) {
    const std::optional<char> key = console.readCancellableKey();
    if (!key) return std::nullopt;
    if (*key >= '0' && *key <= '9') {
      console.writeText(*key);
      return *key - '0';
    }
  }
}

std::string answer(int line, bool holds) {
  return "Line " + std::to_string(line) + (holds ? " holds" : " does not hold") + " this passcode.";
}

}  // namespace

bool lineHoldsPasscode(const Form& form, int line, std::string_view codeWord, std::string_view passcode) {
  if (passcode.size() > codeWord.size()) return false;  // its length is the user's own, no secret
  // Every character is compared, whatever the first difference.
  unsigned difference = 0;
  for (std::size_t j = 0; j < passcode.size(); ++j) {
    const char cell = form.cell(line, codeWord[j] - 'A' + 1);
    difference |= static_cast<unsigned char>(cell ^ passcode[j]);
  }
  return difference == 0;
}

void checkLine(const ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  const Screen before = console.screen();  // put back on Escape
  blankDialogueRows(console);
  console.moveCursor(kCheckColumn, dialogueRow(kPromptOffset));
  console.writeText(kLinePrompt);
  const std::optional<int> line = chooseLine(console);
  if (!line) {
    console.screen() = before;
    return;
  }
  console.moveCursor(kCheckColumn, dialogueRow(kPasscodeOffset));
  console.writeText(kPasscodePrompt);
  HiddenEntry passcode;
  if (!passcode.read(console, true)) {
    console.screen() = before;
    return;
  }
  const bool holds = lineHoldsPasscode(state.form, *line, state.CodeWord, passcode.text());
  console.moveCursor(kCheckColumn, dialogueRow(kAnswerOffset));
  console.writeText(answer(*line, holds));
  (void)console.readKey();
}

}  // namespace veradozi
