// Media files for the tests, made once per run by tools/make-media-fixtures.sh
// in a temporary folder, and helpers to open them through the media layer.
#pragma once

#include "platform/media/MultiMediaStream.h"

#include <string>

namespace veltest {

// The folder with the generated files, ending in '/'.
const std::string& MediaFixtureDir();
std::string MediaFixture(const std::string& name);

// A fresh, empty temporary folder for one test, ending in '/'.
std::string MakeTempFolder();

std::u16string Wide(const std::string& ascii);

// Selects an SDL audio driver ("dummy", or "disk" writing to diskFile) and
// restarts the audio output so that it takes effect.
void UseAudioDriver(const char* driver, const std::string& diskFile = std::string());

// Releases a component object and clears the pointer.
template <class T>
void SafeRelease(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

}  // namespace veltest
