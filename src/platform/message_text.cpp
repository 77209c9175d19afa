/*
 * Copies text character by character, putting "?" for what a terminal could obey; the one-argument
 * form first asks the environment's locale whether the text is UTF-8.
 */
#include "platform/message_text.h"

#include <langinfo.h>
#include <locale.h>

#include <optional>

#include "platform/cp437.h"

namespace veradozi {

namespace {

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Whether the user's locale, as the environment names it, writes UTF-8.
bool userWritesUtf8() {
  locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return false;
  // Compared before freelocale, since the returned string may not outlive the locale.
  const bool utf8 = std::string_view(nl_langinfo_l(CODESET, user)) == "UTF-8";
  freelocale(user);
  return utf8;
}

}  // namespace

std::string messageText(std::string_view text, bool utf8) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::optional<Utf8Character> decoded = utf8 ? decodeUtf8(text, at) : std::nullopt;
    const char32_t c = utf8 ? (decoded ? decoded->character : 0) : byte;
    // A byte that does not decode is stepped over singly, so the next one gets a fresh try. A
    // decoded control character gives one "?" for all its bytes: C2 85 becomes "?".
    const std::size_t length = decoded ? decoded->length : 1;
    if ((utf8 && !decoded) || isControl(c)) {
      shown.push_back('?');
    } else {
      shown.append(text.substr(at, length));
    }
    at += length;
  }
  return shown;
}

std::string messageText(std::string_view text) { return messageText(text, userWritesUtf8()); }

}  // namespace veradozi
