// Sound clips from outside: the first byte picks the file's extension (WAV,
// MP3, AIF, MIDI), the rest is the file. It is loaded from the file and from
// memory, played, sought and stopped.
#include "engine/database/TempFiles.h"
#include "engine/media/CSoundClip.h"
#include "engine/media/CSoundDevices.h"

#include "fuzz/driver/FuzzScratch.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        g_TempDir = fuzz::Folder().c_str();
        return g_SoundDevices.m_MixerCount != 0;
    }();
    if (!ready || size == 0 || size > 0x100000)
        return 0;
    static const char* const extensions[] = {".wav", ".mp3", ".aif", ".mid"};
    const std::string path = fuzz::Path("clip") + extensions[data[0] % 4];
    fuzz::WriteFile(path, data + 1, size - 1);

    CSoundClip fromFile;
    if (fromFile.LoadFile(path.c_str()) == 0) {
        fromFile.Play(fromFile.m_Length / 2, -600, 300);
        fromFile.Seek(fromFile.m_Length + 10);
        fromFile.Stop(0);
    }
    CSoundClip fromMemory;
    if (fromMemory.LoadMemory(data + 1, DWORD(size - 1)) == 0) {
        fromMemory.PlayFromStart();
        fromMemory.Stop(1);
    }
    std::remove(path.c_str());
    return 0;
}
