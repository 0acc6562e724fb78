#pragma once
// Where the mixed sound goes: an SDL audio device, or the silent device that pulls the mix at the
// pace of the current clock and drops it. Both call the mix function from a thread of their own,
// interleaved stereo float frames at the given rate, until the output is destroyed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bass {

using TMixFunction = std::function<void(float* out, int frames)>;

class TAudioOutput {
public:
    virtual ~TAudioOutput() = default;
    // Frames the output asks for at a time.
    virtual int BufferFrames() const = 0;
};

// Starts the audio system (SDL_AUDIODRIVER picks the driver), loading its library the first time;
// false when the library cannot be loaded or the system has no driver.
bool StartAudioSystem();
void StopAudioSystem();
// Names of the audio system's outputs (the audio system must be started).
std::vector<std::string> AudioSystemOutputs();

// Opens an output of the audio system (empty name: its default) and starts it; nullptr when it
// cannot be opened.
std::unique_ptr<TAudioOutput> OpenSystemOutput(const std::string& name, int rate, TMixFunction mix);
std::unique_ptr<TAudioOutput> OpenSilentOutput(int rate, TMixFunction mix);

} // namespace bass
