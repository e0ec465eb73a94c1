// The engine's shared state a harness of its pictures and scenes needs: the
// display device, and the run's scratch folder as the temporary folder. Set
// up on the first call; the device lives as long as the run.
#pragma once

#include "engine/database/TempFiles.h"
#include "engine/media/CDisplayDevice.h"

#include "fuzz/driver/FuzzScratch.h"

namespace fuzz {

inline void UseEngineDisplay()
{
    static bool ready = [] {
        g_TempDir = Folder().c_str();
        g_pDisplayDevice = new CDisplayDevice;
        return true;
    }();
    (void)ready;
}

} // namespace fuzz
