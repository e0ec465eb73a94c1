// The run-time library's random generator of the original platform, which
// the system's random motion depends on. These definitions take the place of
// the C library's rand and srand in every program of the system.
#include "platform/kernel/Kernel.h"

#include <cstdlib>

namespace {
thread_local unsigned int t_seed = 1;
}

extern "C" {

void srand(unsigned int seed) noexcept { t_seed = seed; }

int rand() noexcept
{
    t_seed = t_seed * 214013u + 2531011u;
    return static_cast<int>((t_seed >> 16) & 0x7FFF);
}

}
