// What cairo leaves out of a PDF that it has tagged with structure, added by
// an update appended to the file, so that the file as cairo wrote it stays
// in front, untouched: the catalogue's language and, where cairo did not
// give it, its mark that the PDF is tagged; and for the header cells of the card's tables a description
// that says what they head, "column J" for the letter J over a column and
// "line 3" for the digit 3 in front of a line, so that a reader of the
// screen says "line 3, column J, 7" for the cell under J on line 3.
#pragma once

#include <string>

namespace veradozi {

// False when `pdf` is not a file laid out as cairo 1.16 writes it, with a
// cross-reference table and a trailer (a later cairo writes cross-reference
// streams and no trailer); then it is left as it was.
bool markAsTagged(std::string& pdf);

}  // namespace veradozi
