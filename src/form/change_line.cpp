#include "form/change_line.h"

namespace veradozi {

// Not yet built: the form screen is simply drawn again.
void changeLine(ProgramState&, Platform&) {}

}  // namespace veradozi
