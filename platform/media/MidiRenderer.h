// Layer-internal: standard MIDI files rendered to PCM with a General MIDI
// sound font.
#pragma once

#include "platform/media/PcmTrack.h"

#include <string>

namespace velmedia {

// The sound font in use: the one a test set, else the first installed one.
std::string FindSoundFont();
void SetSoundFontOverride(const char* path);

// Renders the whole file into the track; false when the file or the font
// cannot be loaded.
bool RenderMidiFile(const std::string& path, CPcmTrack& track);

}  // namespace velmedia
