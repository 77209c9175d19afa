// The two files of a saved form and the names they get. The form file holds
// ten records, one per line: the 26 cells, the label with nothing added, and
// carriage return and line feed; nothing before, nothing after. The text copy
// is the dated picture of the form for people to read. The program reads
// only the form file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "form/form.h"

namespace veradozi {

// The names of one save: a typed name that holds no full stop gets ".pin"
// for the form file and ".txt" for the text copy; one that holds a full stop
// anywhere, a directory part included, is the form file's name as it stands,
// and the text copy goes to "x.txt".
struct SaveNames {
  std::string PinName;
  std::string FileName;
};
SaveNames saveNames(std::string_view typed);

// The form file a typed name opens: ".pin" added when it holds no full stop.
std::string loadName(std::string_view typed);

std::string formFileText(const Form& form);

// The date as the text copy writes it: month/day/year - 1900, with no
// leading zeros, so 7 March 2024 is 3/7/124.
std::string dateText(std::uint16_t year, std::uint16_t month, std::uint16_t day);

std::string textCopyText(const Form& form, std::string_view date);

// Takes a form out of the bytes of a form file: 26 characters and a label of
// up to six for each line, read by the text file rules. Any bytes give a
// form; a short or malformed file gives what those rules make of it.
Form readFormFile(std::string_view bytes);

}  // namespace veradozi
