#include "platform/message_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace veradozi {
namespace {

TEST(MessageText, ControlBytesShowAsQuestionMarks) {
  struct Case {
    std::string text;
    std::string inUtf8;
    std::string inEightBits;
  };
  const std::vector<Case> cases = {
      {"bank.pin", "bank.pin", "bank.pin"},
      {"\x1b]0;title\x07.pin", "?]0;title?.pin", "?]0;title?.pin"},
      {"\x1b[2J", "?[2J", "?[2J"},
      {"line\nfeed\r\t\x7f", "line?feed???", "line?feed???"},
      {std::string("nul\0x", 5), "nul?x", "nul?x"},
      {"caf\xc3\xa9", "caf\xc3\xa9", "caf\xc3\xa9"},
      // The control sequence introducer of eight bits, alone and as the
      // character U+009B.
      {"\2336n", "?6n", "?6n"},
      {"\302\2336n", "?6n", "\302?6n"},
      // U+00DB ends in the byte of that introducer: a character in UTF-8,
      // a control code to a terminal of eight bits.
      {"\xc3\x9b", "\xc3\x9b", "\xc3?"},
      {"bad\xff\xfe", "bad??", "bad\xff\xfe"},
      {"\xe2\x82", "??", "\xe2?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messageText(c.text, true), c.inUtf8) << c.text;
    EXPECT_EQ(messageText(c.text, false), c.inEightBits) << c.text;
  }
}

// The user's locale decides, not the one the program set for itself.
TEST(MessageText, TheUsersLocaleChoosesTheCharacterSet) {
  const char* old = std::getenv("LC_ALL");
  const std::string saved = old == nullptr ? "" : old;
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(messageText("\xc3\x9b\x9b"), "\xc3\x9b?");
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(messageText("\xc3\x9b\x9b"), "\xc3??");
  if (old == nullptr) {
    unsetenv("LC_ALL");
  } else {
    setenv("LC_ALL", saved.c_str(), 1);
  }
}

}  // namespace
}  // namespace veradozi
