// Text in the program's own file form, held in memory: lines end with
// carriage return and line feed, and every byte passes unchanged. A file is
// put together here and then handed to the file system whole, or read from
// the file system whole and then taken apart here, so the file system never
// sees half a form and a form never sees half a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veradozi {

inline constexpr char kCarriageReturn = 13;
inline constexpr char kLineFeed = 10;
// What a character read past the end gives, and a byte that ends a line read.
inline constexpr char kEndOfFile = 26;

class TextWriter {
 public:
  void writeText(std::string_view text) { text_.append(text); }
  void writeText(char c) { text_.push_back(c); }
  // In decimal, with a minus sign when negative and no filling.
  void writeText(int number) { text_.append(std::to_string(number)); }
  void writeLine() { text_.append({kCarriageReturn, kLineFeed}); }
  void writeLine(std::string_view text) {
    writeText(text);
    writeLine();
  }

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class TextReader {
 public:
  explicit TextReader(std::string_view text) : text_(text) {}

  // The next byte, whatever it is, line-end bytes included. At the end it
  // gives kEndOfFile and stays there.
  char readChar();

  // Up to maxLength bytes, stopping before a carriage return, a kEndOfFile
  // byte or the end; then skips the rest of the line: up to and including
  // the next carriage return and one line feed directly after it, stopping
  // before a kEndOfFile byte or at the end. A line feed on its own is an
  // ordinary byte.
  std::string readLine(std::size_t maxLength);

 private:
  bool atEnd() const { return position_ >= text_.size(); }

  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace veradozi
