#include "files/save_form.h"

namespace veradozi {

// Not yet built: the form screen is simply drawn again.
void saveForm(ProgramState&, Platform&) {}

}  // namespace veradozi
