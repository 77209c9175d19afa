#include "files/load_form.h"

#include <optional>
#include <string>

#include "files/command_failure.h"
#include "files/form_file.h"
#include "form/dialogue.h"
#include "platform/file_system.h"

namespace veradozi {

namespace {

constexpr int kListingTop = kLastFormRow;  // the dialogue covers line 9 and the lower header
constexpr std::size_t kListingWidth = 72;
constexpr std::string_view kFilesHeading = "         Files:";
constexpr int kFirstNameColumn = 25;  // the first row of names starts beside the heading
constexpr int kNameColumn = 10;       // the other rows start here
constexpr int kLastNameColumn = 69;   // a name starts no further right than this
constexpr int kSlotWidth = 15;
constexpr std::string_view kLoadPrompt = "   Load file from:         (enter file without extension)";
constexpr std::size_t kLoadPromptWidth = 67;
constexpr int kLoadNameColumn = 20;  // two columns after the prompt's colon

// A name as the listing shows it. One that would run into the next name is
// cut, its last shown character a tilde, so one column of every slot stays
// blank between neighbours.
std::string listedName(const std::string& name) {
  constexpr std::size_t kShown = kSlotWidth - 1;
  if (name.size() <= kShown) return name;
  return name.substr(0, kShown - 1) + "~";
}

void listFormFiles(Platform& platform) {
  Console& console = platform.console;
  int column = kFirstNameColumn;
  int row = kListingTop + 1;
  for (const std::string& name : platform.files.findFiles(".pin")) {
    // Past the bottom row the move does nothing, and the names follow one
    // another where the cursor stands.
    console.moveCursor(column, row);
    console.writeText(listedName(name));
    column += kSlotWidth;
    if (column > kLastNameColumn) {
      console.writeLine();
      column = kNameColumn;
      ++row;
    }
  }
}

}  // namespace

void loadForm(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  const Screen before = console.screen();  // put back on Escape
  const std::string wide(kListingWidth, ' ');
  console.moveCursor(1, kListingTop);
  console.writeLine(wide);
  console.writeLine(padded(kFilesHeading, kListingWidth));
  console.writeLine(wide);
  console.writeLine(wide);
  blankDialogueRows(console);

  listFormFiles(platform);

  console.moveCursor(1, kDialogueBottom);
  console.writeLine(padded(kLoadPrompt, kLoadPromptWidth));
  console.moveCursor(kLoadNameColumn, kDialogueBottom);
  const std::optional<SecretString> typed = console.readCancellableLine(kStringLength);
  if (!typed) {
    console.screen() = before;
    return;
  }
  assignBounded(state.FileName, *typed);
  state.PinName = loadName(state.FileName);

  // The whole file is read before the form is touched, so a file that
  // cannot be read leaves the form as it was.
  std::string contents;
  if (auto failure = platform.files.readFile(state.PinName, contents)) {
    reportCommandFailure(platform, "Cannot load " + state.PinName + ": " + failure->text());
  } else {
    state.form = readFormFile(contents);
  }
  console.clearScreen();
}

}  // namespace veradozi
