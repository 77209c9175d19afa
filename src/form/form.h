// The form and the one record of a run's state.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/secret_memory.h"

namespace veradozi {

inline constexpr int kFormLines = 10;
inline constexpr int kFormColumns = 26;
inline constexpr std::size_t kLabelLength = 6;
inline constexpr std::size_t kStringLength = 255;

// Ten lines of 26 one-byte cells; column 1 is named A, column 26 Z. Each line
// has a label of at most six characters.
struct Form {
  std::array<std::array<char, kFormColumns>, kFormLines> grid{};
  std::array<std::string, kFormLines> labels{};

  // The cell of line `line` (0 to 9) in column `column` (1 to 26).
  char& cell(int line, int column) {
    return grid[static_cast<std::size_t>(line)][static_cast<std::size_t>(column - 1)];
  }
  char cell(int line, int column) const {
    return grid[static_cast<std::size_t>(line)][static_cast<std::size_t>(column - 1)];
  }
  std::string& label(int line) { return labels[static_cast<std::size_t>(line)]; }
  const std::string& label(int line) const { return labels[static_cast<std::size_t>(line)]; }

  bool operator==(const Form&) const = default;
};

// Stores `value` in a bounded string, keeping its first `limit` characters.
inline void assignBounded(std::string& target, std::string_view value, std::size_t limit = kStringLength) {
  target.assign(value.substr(0, limit));
}

// Upper-cases a to z only; every other byte stays as it is.
constexpr char upperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// All state of one run. Every operation works on this one record. The fields
// are grouped by who writes them; each line says who reads the field.
struct ProgramState {
  // Made by newForm, refilled line by line by changeLine, replaced by loadForm.
  Form form;  // drawn by showForm, written out by saveForm and printForm

  // Written once, while the run starts.
  SecretString CodeWord;  // enterCodeWord: 4 to 26 distinct capitals; read by askLineEntry, changeLine
  std::string WideSet;    // newForm: the 148-character pool of set 6; read by askLineEntry
  std::string LabelPool;  // newForm: the 34 decoy labels, 6 characters each; read by newForm
  // From the command line: how long the form screen waits for a key before
  // it locks; zero, as unless asked for, never. Read by showForm.
  std::chrono::milliseconds lockAfter{0};

  // The key that chooses the command, stored by showForm from the menu;
  // enterCodeWord and then runProgram set it before the first menu.
  char choiceKey = 0;  // read by runProgram (which command) and askLineEntry (which line)

  // The change of one line: written by askLineEntry, which checks the
  // passcode against them, and used by changeLine to refill the line.
  std::string CharSet;    // the current character pool; newForm starts it with the digits
  std::string SetName;    // display name of the chosen set; shown by askLineEntry alone
  int LineNo = 0;         // the line being changed
  std::string Label;      // the label typed for that line
  SecretString Passcode;  // the passcode typed for that line

  // The names of one save or load, written and read by saveForm and loadForm alone.
  std::string FileName;  // the name as typed; after a save, the text copy's name
  std::string PinName;   // the name of the form file
};

}  // namespace veradozi
