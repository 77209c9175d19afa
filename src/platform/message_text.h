// Text from outside the program in a message on standard error: a file name
// from the command line, the terminal's type. Every byte of it that a
// terminal could take for a control code shows as "?", so the message
// cannot move the cursor, set the window's title or answer for the user.
#pragma once

#include <string>
#include <string_view>

namespace veradozi {

// The control codes are C0 and DEL in any character set, and the C1 codes:
// in UTF-8 the characters U+0080 to U+009F and every byte that is no part
// of a well-formed character; in any other character set the bytes 128 to
// 159.
std::string messageText(std::string_view text, bool utf8);

// As above, in the character set of the user's locale (LC_ALL, LC_CTYPE,
// LANG), whichever locale the program has set for itself.
std::string messageText(std::string_view text);

}  // namespace veradozi
