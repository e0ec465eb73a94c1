// Clean-ups that a harness registers (its scratch folder) and the driver
// runs before the process ends, since a campaign's process ends without the
// usual exit handlers.
#pragma once

namespace fuzz {

void AtCleanup(void (*fn)());
void RunCleanups();

} // namespace fuzz
