// The lock screen: the screen goes blank but for a prompt for the code word,
// which is typed with nothing shown, and comes back as it was once the code
// word of this run is typed again. A wrong one is refused after a pause,
// with the count of wrong tries. Nothing of the form is shown meanwhile.
#pragma once

#include "form/form.h"
#include "screen/platform.h"

namespace veradozi {

// Locks the screen until the code word is typed; cannot be cancelled (the
// break key still ends the run, as everywhere).
void lockScreen(const ProgramState& state, Platform& platform);

// With a lock time set: waits until a key comes, and each time that long
// passes without one, locks the screen; the wait starts again once it is
// unlocked. The key stays for readKey. Without one, returns at once.
void lockWhileIdle(const ProgramState& state, Platform& platform);

}  // namespace veradozi
