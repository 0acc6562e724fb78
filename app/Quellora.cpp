// Quellora: a session timer for players of computer games.

#include "app/QuelloraProgram.h"

int main(int argc, char** argv) {
    Quellora::TQuelloraProgram& program = Quellora::Program();
    program.Start(argc, argv);
    program.Run();
    program.Shutdown();
    return 0;
}
