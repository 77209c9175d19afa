#include "files/load_form.h"

namespace veradozi {

// Not yet built: the form screen is simply drawn again.
void loadForm(ProgramState&, Platform&) {}

}  // namespace veradozi
