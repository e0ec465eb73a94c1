// Test hooks of the media layer: make stream opens or the audio device fail,
// fix the device counts, and restart the audio output so that another SDL
// driver takes effect.
#pragma once

#include "platform/media/MediaTypes.h"

// Every following OpenFile/RenderFile fails with hr; S_OK ends it.
void MediaTestSetOpenFailure(HRESULT hr);
// Opening the audio device fails with hr (the audio renderer of a stream is
// refused with it); S_OK ends it.
void MediaTestSetAudioDeviceFailure(HRESULT hr);
// Fixed results of the device counts; a negative value keeps the real count.
void MediaTestSetDeviceCounts(int waveOut, int midiOut, int aux, int mixer);
// Closes the audio device and the audio subsystem; the next use opens them
// again with the driver the environment names.
void MediaTestResetAudio();
// Frames of sound the output has taken from playing streams so far, so that a
// test can wait for a sound to have played.
LONGLONG MediaTestFramesPlayed();
// The sound font for MIDI; NULL returns to the search of the installed fonts.
void MediaTestSetSoundFont(const char* path);
