// The services one run of the program takes from its surroundings, bundled so
// that every operation can be handed the real ones or test doubles.
#pragma once

#include "platform/clock.h"
#include "platform/random.h"
#include "screen/console.h"

namespace veradozi {

class FileSystem;  // text files and the directory search
class Printer;     // the print device

struct Platform {
  Console& console;
  RandomSource& random;
  Clock& clock;
  FileSystem& files;
  Printer& printer;
};

}  // namespace veradozi
