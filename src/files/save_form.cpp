#include "files/save_form.h"

#include <cstdint>
#include <optional>
#include <string>

#include "files/command_failure.h"
#include "files/form_file.h"
#include "form/dialogue.h"
#include "platform/file_system.h"

namespace veradozi {

namespace {

constexpr std::string_view kSavePrompt = "   Save file to:         (enter name without extension.)";
constexpr int kNameColumn = 18;    // two columns after the prompt's colon

// Replaces the file `name`, or says why it could not.
bool writeWhole(Platform& platform, const std::string& name, const std::string& contents) {
  if (auto failure = platform.files->replaceFile(name, contents)) {
    const std::string message = "Cannot save " + name + ": " + failure->reason;
    reportCommandFailure(platform, message);
    return false;
  }
  return true;
}

}  // namespace

void saveForm(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  const Screen before = console.screen();  // put back on Escape
  const std::string blank = padded("");
  console.moveCursor(1, kDialogueTop);
  console.writeLine(blank);
  console.writeLine(padded(kSavePrompt));
  for (int row = dialogueRow(kPromptOffset + 1); row <= kDialogueBottom; ++row) console.writeLine(blank);
  console.moveCursor(kNameColumn, dialogueRow(kPromptOffset));
  const std::optional<std::string> typed = console.readCancellableLine(kStringLength);
  if (!typed) {
    console.screen() = before;
    return;
  }
  assignBounded(state.FileName, *typed);

  SaveNames names = saveNames(state.FileName);
  state.PinName = names.PinName;
  state.FileName = names.FileName;

  // The form file is in place before the text copy is begun, so a text copy
  // that fails still leaves the form saved.
  if (!writeWhole(platform, state.PinName, formFileText(state.form))) return;
  std::uint16_t year = 0, month = 0, day = 0, dayOfWeek = 0;
  platform.clock.currentDate(year, month, day, dayOfWeek);
  writeWhole(platform, state.FileName, textCopyText(state.form, dateText(year, month, day)));
}

}  // namespace veradozi
