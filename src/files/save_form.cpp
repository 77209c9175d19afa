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
constexpr int kNameColumn = 18;  // two columns after the prompt's colon

constexpr std::string_view kTextCopyOverFormFile = "the text copy would replace the form file";

void reportSaveFailure(Platform& platform, const std::string& name, std::string_view reason) {
  reportCommandFailure(platform, "Cannot save " + name + ": " + std::string(reason));
}

// Puts the file `name` in place as part of `batch`, or says why it could not.
bool writeWhole(Platform& platform, SaveBatch& batch, const std::string& name, const std::string& contents) {
  if (auto failure = platform.files.placeFile(batch, name, contents)) {
    reportSaveFailure(platform, name, failure->text());
    return false;
  }
  return true;
}

// Writes the form file, then the text copy; gives up at the first file that
// cannot be written, once that is said.
bool writeBoth(ProgramState& state, Platform& platform, SaveBatch& batch) {
  // The form file is in place before the text copy is begun, so a text copy
  // that fails still leaves the form saved.
  if (!writeWhole(platform, batch, state.PinName, formFileText(state.form))) return false;
  // A name such as x.txt makes the text copy's name the form file's own; a
  // link can do the same. The form file is what matters.
  if (platform.files.replacesPlaced(batch, state.FileName)) {
    reportSaveFailure(platform, state.FileName, kTextCopyOverFormFile);
    return false;
  }
  const std::string date = dateText(platform.clock.currentDate());
  return writeWhole(platform, batch, state.FileName, textCopyText(state.form, date));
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
  const std::optional<SecretString> typed = console.readCancellableLine(kStringLength);
  if (!typed) {
    console.screen() = before;
    return;
  }
  assignBounded(state.FileName, *typed);

  SaveNames names = saveNames(state.FileName);
  state.PinName = names.PinName;
  state.FileName = names.FileName;

  // What was written is on the disk once its directories are flushed, each
  // once. One message is enough: a flush that fails after a failed file is
  // not reported as well. Both files are new and whole by then; only the
  // renames may not yet be on the disk.
  SaveBatch batch;
  const bool written = writeBoth(state, platform, batch);
  auto unflushed = platform.files.finishSave(batch);
  if (written && unflushed) {
    reportCommandFailure(platform, "Saved " + unflushed->name +
                                       ", but the directory could not be flushed: " + unflushed->failure.text());
  }
}

}  // namespace veradozi
