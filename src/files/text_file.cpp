/*
 * Reads characters and lines from one shared position that only moves forward.
 */
#include "files/text_file.h"

namespace veradozi {

char TextReader::readChar() {
  if (atEnd()) return kEndOfFile;
  return text_[position_++];
}

std::string TextReader::readLine(std::size_t maxLength) {
  std::string line;
  while (line.size() < maxLength && !atEnd() && text_[position_] != kCarriageReturn && text_[position_] != kEndOfFile) {
    line.push_back(text_[position_++]);
  }
  // With maxLength 6, an eight-byte line loses its last two bytes here, so the next read starts on
  // a new line.
  while (!atEnd() && text_[position_] != kEndOfFile) {
    const char c = text_[position_++];
    if (c == kCarriageReturn) {
      if (!atEnd() && text_[position_] == kLineFeed) ++position_;
      break;
    }
  }
  return line;
}

}  // namespace veradozi
