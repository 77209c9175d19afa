// Names between the screen and the disk. The program's own names are code
// page 437 bytes, as typed and as shown; the disk's names are UTF-8, so that
// every other tool reads them. The file system converts at its edge, and
// nothing else in the program sees a disk name.
#pragma once

#include <string>
#include <string_view>

namespace veradozi {

// A name as the disk stores it: each byte becomes the UTF-8 encoding of its
// code page 437 glyph, so that shownName gives the name back (bytes 1 to 31,
// which no key types, come back as "?"). Printable ASCII is unchanged.
std::string diskName(std::string_view shown);

// A disk name as the screen shows it: each UTF-8 character becomes its code
// page 437 byte. A character the code page lacks, one whose byte is below 32
// (which no key types), a control character and each byte that is not part
// of a well-formed UTF-8 character become "?".
std::string shownName(std::string_view disk);

}  // namespace veradozi
