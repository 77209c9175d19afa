#include "files/print_form.h"

namespace veradozi {

// Not yet built: the form screen is simply drawn again.
void printForm(ProgramState&, Platform&) {}

}  // namespace veradozi
