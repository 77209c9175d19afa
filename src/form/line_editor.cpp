#include "form/line_editor.h"

#include <optional>
#include <string>

#include "form/dialogue.h"
#include "platform/secret_memory.h"

namespace veradozi {

namespace {

constexpr int kPassPromptColumn = 5;  // the set's name and the passcode prompt
const std::string kNoMessage = "  ";
const std::string kNotInSet = "Characters not in requested set, reenter please.";
// A passcode character past the code word's length has no column to go to.
// Cutting it off would leave the user believing the whole passcode is kept,
// so the passcode is refused instead.
const std::string kLongerThanCodeWord = "Passcode longer than the code word, reenter please.";

const CharacterSet& menuSet(int number) { return kCharacterSets[static_cast<std::size_t>(number - 1)]; }

// Two entries side by side: the second starts at column 26.
std::string menuPair(int left, int right) {
  std::string row(menuSet(left).menuEntry);
  row.resize(25, ' ');
  row += menuSet(right).menuEntry;
  return row;
}

// Draws the set menu with `message` on its bottom row until a key 1 to 6
// is pressed, and gives that set's number, or nothing after Escape. A long
// message runs on past column 80 into the row below the dialogue area.
std::optional<int> chooseSet(Console& console, const std::string& message) {
  int choice = 0;
  while (choice < 1 || choice > 6) {
    blankDialogueRows(console, kLastOffset);  // the rows above the message
    console.writeLine("  " + message + std::string(44, ' '));
    console.moveCursor(1, kDialogueTop);
    console.writeLine(menuPair(1, 2));
    console.writeLine(menuPair(3, 4));
    console.writeLine(menuSet(5).menuEntry);
    console.writeText(std::string(menuSet(6).menuEntry) + "   ");
    console.writeText("Which set?     ");
    const std::optional<char> key = console.readCancellableKey();
    if (!key) return std::nullopt;
    choice = (*key >= '0' && *key <= '9') ? *key - '0' : 0;
  }
  return choice;
}

// Asks for the passcode under the chosen set's name; nothing after Escape.
// Once the passcode is read its echo is blanked, so it is left on no screen
// that follows: a long one runs on past the dialogue area, where neither the
// set menu nor the form screen draws.
std::optional<SecretString> askPasscode(Console& console, const std::string& setName) {
  const std::string prompt = "Enter Passcode: ";
  blankDialogueRows(console);
  console.moveCursor(kPassPromptColumn, dialogueRow(kPromptOffset));
  console.writeLine("Characters:  " + setName);
  console.moveCursor(kPassPromptColumn, dialogueRow(kPasscodeOffset));
  console.writeText(prompt);
  std::optional<SecretString> passcode = console.readCancellableLine(kStringLength);
  if (passcode) {
    console.moveCursor(kPassPromptColumn + static_cast<int>(prompt.size()), dialogueRow(kPasscodeOffset));
    console.writeText(std::string(passcode->size(), ' '));
  }
  return passcode;
}

// What is wrong with the typed passcode, or empty text when it is accepted.
std::string passcodeProblem(const ProgramState& state) {
  if (!belongsToSet(state.Passcode, state.CharSet)) return kNotInSet;
  if (state.Passcode.size() > state.CodeWord.size()) return kLongerThanCodeWord;
  return {};
}

// Asks for the line's new label, which stands in the form at once, in
// place of the old one. False when Escape cancels.
bool askLabel(Console& console, ProgramState& state, int lineRow) {
  console.moveCursor(1, kDialogueTop);
  console.writeText("Enter Label (6 characters) ");
  const std::optional<SecretString> label = console.readCancellableLine(kLabelLength);
  if (!label) return false;
  assignBounded(state.Label, *label, kLabelLength);
  state.Label.resize(kLabelLength, ' ');
  console.moveCursor(kLabelColumn, lineRow);
  console.writeLine(state.Label);
  return true;
}

}  // namespace

std::string_view setPool(int number, const ProgramState& state) {
  std::string_view pool = menuSet(number).pool;
  return pool.empty() ? std::string_view(state.WideSet) : pool;
}

bool belongsToSet(std::string_view text, std::string_view pool) {
  for (char c : text) {
    if (pool.find(c) == std::string_view::npos) return false;
  }
  return true;
}

bool askLineEntry(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  // Put back on Escape: the marker, the new label and the prompts go, and
  // so does a passcode that was refused before the Escape.
  const Screen before = console.screen();
  const auto cancel = [&] {
    console.screen() = before;
    wipe(state.Passcode);
    return false;
  };
  state.LineNo = state.choiceKey - '0';
  const int lineRow = formRow(state.LineNo);

  console.moveCursor(kMarkerColumn, lineRow);
  console.writeLine("<--");
  blankDialogueRows(console);
  if (!askLabel(console, state, lineRow)) return cancel();
  std::string SetMenuMessage = kNoMessage;
  for (;;) {
    const std::optional<int> choice = chooseSet(console, SetMenuMessage);
    if (!choice) return cancel();
    assignBounded(state.CharSet, setPool(*choice, state));
    assignBounded(state.SetName, menuSet(*choice).SetName);

    std::optional<SecretString> passcode = askPasscode(console, state.SetName);
    if (!passcode) return cancel();
    storeSecret(state.Passcode, *passcode, kStringLength);
    wipe(*passcode);

    std::string problem = passcodeProblem(state);
    if (problem.empty()) return true;
    SetMenuMessage = problem;
  }
}

}  // namespace veradozi
