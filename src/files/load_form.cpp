#include "files/load_form.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/command_failure.h"
#include "files/form_file.h"
#include "form/dialogue.h"
#include "platform/file_system.h"
#include "screen/locale_glyphs.h"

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

// How the terminal shows one listed name, as the user may type it back:
// exactly, or, where `wildcards` allows, with "?" for each character the
// locale's character set lacks, which the terminal shows as "?".
bool typedAsShown(const LocaleGlyphs& glyphs, std::string_view listed, std::string_view typed, bool wildcards) {
  if (listed.size() != typed.size()) return false;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (typed[i] == listed[i]) continue;
    if (!wildcards || typed[i] != '?' || glyphs.glyph(static_cast<unsigned char>(listed[i])) != L'?') return false;
  }
  return true;
}

// The form file a typed name opens. A listed name typed in full opens as
// the name rule has it, unless it is also how the listing cut another.
// Otherwise the name may be typed as the listing showed it: cut short,
// tilde and all, or with "?" where the terminal showed one. It opens the
// one listed file shown so, exact forms before those with "?"; when several
// are, the name is ambiguous.
std::optional<Refusal> nameToOpen(const std::vector<std::string>& listed, ProgramState& state) {
  state.PinName = loadName(state.FileName);
  const bool typedInFull = std::find(listed.begin(), listed.end(), state.PinName) != listed.end();
  const bool typedCut = std::any_of(listed.begin(), listed.end(), [&](const std::string& name) {
    return name.size() > kShownWidth && listedName(name) == state.FileName;
  });
  if (typedInFull && !typedCut) return std::nullopt;
  const LocaleGlyphs glyphs = LocaleGlyphs::ofCurrentLocale();
  for (const bool wildcards : {false, true}) {
    std::vector<const std::string*> shownSo;
    for (const std::string& name : listed) {
      if (typedAsShown(glyphs, listedName(name), state.FileName, wildcards) ||
          typedAsShown(glyphs, name, state.PinName, wildcards)) {
        shownSo.push_back(&name);
      }
    }
    if (shownSo.size() > 1) return ambiguousName();
    if (shownSo.size() == 1) {
      assignBounded(state.PinName, *shownSo.front());
      return std::nullopt;
    }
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
  const std::optional<SecretString> typed = console.readCancellableLine(kStringLength);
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
