// Quellora: a session timer for players of computer games.

#include "app/ActionExecutor.h"
#include "platform/rtl/Random.h"

int main(int argc, char** argv) {
    rtl::Randomize();
    Quellora::ShutdownExecutor();
    return 0;
}
