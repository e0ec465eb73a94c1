/*
 * Renders a standard MIDI file to 16-bit stereo PCM with FluidSynth, offline and in one call.
 * RenderMidiFile asks FindSoundFont for a font, silences the library's logging, then lets a player
 * drive a synth block by block until the song ends, and hands the trimmed result to the track. The
 * font override is the state shared between calls; g_fontLock guards it, so it may be set from
 * another thread.
 */
#include "platform/media/MidiRenderer.h"

#include <fluidsynth.h>

#include <cstdlib>
#include <mutex>
#include <vector>
#include <sys/stat.h>

namespace velmedia {

static std::mutex g_fontLock;
static std::string g_fontOverride;
// Kept apart from the path, so that clearing the override brings back the search of installed
// fonts.
static bool g_fontOverridden = false;

void SetSoundFontOverride(const char* path)
{
    std::lock_guard<std::mutex> guard(g_fontLock);
    g_fontOverridden = path != nullptr;
    g_fontOverride = path ? path : "";
}

std::string FindSoundFont()
{
    {
        std::lock_guard<std::mutex> guard(g_fontLock);
        // An override that is not a regular file yields an empty string instead of falling through
        // to the installed fonts, so rendering then fails.
        if (g_fontOverridden) {
            struct stat st;
            return stat(g_fontOverride.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? g_fontOverride : std::string();
        }
    }
    static const char* const candidates[] = {
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/soundfonts/default.sf2",
    };
    struct stat st;
    for (const char* c : candidates)
        if (stat(c, &st) == 0 && S_ISREG(st.st_mode))
            return c;
    return std::string();
}

static void QuietLog(int, const char*, void*) {}

static void SilenceFluidSynth()
{
    // The log functions are global to the library, so they are replaced once per process.
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, QuietLog, nullptr);
    });
}

bool RenderMidiFile(const std::string& path, CPcmTrack& track)
{
    std::string font = FindSoundFont();
    if (font.empty())
        return false;
    SilenceFluidSynth();
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings)
        return false;
    fluid_settings_setnum(settings, "synth.sample-rate", kOutputRate);
    // The player advances with the samples rendered, not with the wall clock, so the loop below
    // can run faster than real time.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    bool ok = false;
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_player_t* player = nullptr;
    if (synth && fluid_synth_sfload(synth, font.c_str(), 1) != FLUID_FAILED) {
        player = new_fluid_player(synth);
        if (player && fluid_player_add(player, path.c_str()) == FLUID_OK && fluid_player_play(player) == FLUID_OK) {
            constexpr size_t kBlock = 1024;
            // At most an hour of music.
            const size_t limit = static_cast<size_t>(kOutputRate) * 3600;
            std::vector<int16_t> pcm;
            while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING && pcm.size() / 2 < limit) {
                size_t at = pcm.size();
                pcm.resize(at + kBlock * kOutputChannels);
                // Both channels go to one interleaved buffer: left from offset 0, right from
                // offset 1, each with a stride of 2.
                if (fluid_synth_write_s16(synth, kBlock, pcm.data() + at, 0, 2, pcm.data() + at, 1, 2) != FLUID_OK) {
                    pcm.resize(at);
                    break;
                }
            }
            // The player runs on a while after the last note has died away:
            // the sound ends with its last audible frame.
            size_t frames = pcm.size() / 2;
            // A frame is dropped only when both channels are below 4 in magnitude: (3, -3) goes,
            // (0, 4) stays and ends the sound.
            while (frames > 0 && std::abs(pcm[2 * frames - 2]) < 4 && std::abs(pcm[2 * frames - 1]) < 4)
                --frames;
            track.Append(pcm.data(), frames);
            ok = frames > 0;
        }
    }
    // The player uses the synth and the synth uses the settings, so they are deleted in that
    // order.
    if (player)
        delete_fluid_player(player);
    if (synth)
        delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    track.MarkComplete();
    return ok;
}

}  // namespace velmedia
