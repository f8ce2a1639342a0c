// The reader's entry point: the program on the SDL2 back end.
#include "engine/startup.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/core/service.h"

int main(int argc, char** argv) {
    SdlBackend backend;
    set_backend(&backend);
    platform_catch_signals();
    int code = quorbin_main(argc, argv);
    platform_exit(code);
}
