// Quellora: a session timer for players of computer games.

#include "app/ActionExecutor.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/Random.h"
#include "utility/Tarn.Audio.h"

int main(int argc, char** argv) {
    // Start-up, in the order the program's parts depend on each other.
    rtl::SetCommandLine(argc, argv);
    rtl::Randomize();
    Tarn::InitializeAudio();

    // Shutdown, in reverse: the session's workers end before the audio device closes.
    Quellora::ShutdownExecutor();
    Tarn::FinalizeAudio();
    return 0;
}
