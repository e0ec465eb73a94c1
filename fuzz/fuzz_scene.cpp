// A saver's project database from outside, played as the saver plays the
// database it unpacked from its file: the settings row and the screen mode
// it asks for, the tables bound, every material (of any kind) and placement
// loaded, then a few frames composed. Message boxes answer at once.
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CDisplayDevice.h"
#include "engine/media/CDrawSurface.h"
#include "platform/core/MessageBox.h"
#include "saver/ComposeFrame.h"
#include "saver/SaverScene.h"

#include "fuzz/driver/FuzzEngine.h"
#include "fuzz/driver/FuzzScratch.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        vel::SetMessageBoxSink([](const vel::MessageBoxCall& call) { return vel::DefaultMessageBoxAnswer(call.type); });
        return true;
    }();
    (void)ready;
    fuzz::UseEngineDisplay();
    if (size > 0x100000)
        return 0;
    const std::string database = fuzz::Path("scene.ddh");
    fuzz::WriteFile(database, data, size);

    int width = 0, height = 0, bits = 0;
    try {
        CEnvironmentSet settings;
        settings.m_bKeepRequestedMode = TRUE;
        settings.m_strDatabase = database.c_str();
        settings.Open();
        settings.ParseScreenMode(width, height, bits);
    } catch (CException* e) {
        e->Delete();
        return 0;
    }

    COutputProgressDialog* progress = nullptr;
    if (LoadScene(database.c_str(), progress) == 0 && g_pFrameSurface != nullptr) {
        for (int frame : {1, 2, 40, 1})
            ComposeFrame(g_pFrameSurface, frame);
    }
    DeleteScene();
    delete g_pBackground;
    g_pBackground = nullptr;
    delete g_pFrameSurface;
    g_pFrameSurface = nullptr;
    return 0;
}
