#include "files/load_form.h"

#include <optional>
#include <string>
#include <vector>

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

constexpr std::size_t kShownWidth = kSlotWidth - 1;  // one column of every slot stays blank

// Lists the form files and gives their names, as the directory search gave
// them.
std::vector<std::string> listFormFiles(Platform& platform) {
  Console& console = platform.console;
  int column = kFirstNameColumn;
  int row = kListingTop + 1;
  std::vector<std::string> names = platform.files.findFiles(".pin");
  for (const std::string& name : names) {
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
  return names;
}

// The form file a typed name opens. A name the listing cut short, typed as
// it was shown, tilde and all, opens the one listed file it was cut from;
// when several were cut alike the name is ambiguous. Any other name opens
// as the name rule has it.
std::optional<Refusal> nameToOpen(const std::vector<std::string>& listed, ProgramState& state) {
  state.PinName = loadName(state.FileName);
  int cutAlike = 0;
  for (const std::string& name : listed) {
    if (name.size() <= kShownWidth || listedName(name) != state.FileName) continue;
    if (++cutAlike == 1) assignBounded(state.PinName, name);
  }
  if (cutAlike > 1) {
    state.PinName = loadName(state.FileName);
    return ambiguousName();
  }
  return std::nullopt;
}

}  // namespace

std::string listedName(const std::string& name) {
  if (name.size() <= kShownWidth) return name;
  return name.substr(0, kShownWidth - 1) + "~";
}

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

  const std::vector<std::string> listed = listFormFiles(platform);

  console.moveCursor(1, kDialogueBottom);
  console.writeLine(padded(kLoadPrompt, kLoadPromptWidth));
  console.moveCursor(kLoadNameColumn, kDialogueBottom);
  const std::optional<std::string> typed = console.readCancellableLine(kStringLength);
  if (!typed) {
    console.screen() = before;
    return;
  }
  assignBounded(state.FileName, *typed);

  // The whole file is read before the form is touched, so a file that
  // cannot be read leaves the form as it was.
  std::string contents;
  auto failure = nameToOpen(listed, state);
  if (!failure) failure = platform.files.readFile(state.PinName, contents);
  if (failure) {
    reportCommandFailure(platform, "Cannot load " + state.PinName + ": " + failure->text());
  } else {
    state.form = readFormFile(contents);
  }
  console.clearScreen();
}

}  // namespace veradozi
