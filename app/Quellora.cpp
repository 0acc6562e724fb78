// Quellora: a session timer for players of computer games.

#include "app/QuelloraProgram.h"

#include <malloc.h>

int main(int argc, char** argv) {
    // The program's threads (the session's workers, GLib's, the audio's) allocate little: they share
    // the main heap instead of each keeping an arena of its own resident beside a game.
    mallopt(M_ARENA_MAX, 1);
    Quellora::TQuelloraProgram& program = Quellora::Program();
    program.Start(argc, argv);
    program.Run();
    program.Shutdown();
    return 0;
}
