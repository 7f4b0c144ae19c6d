/*
 * Passes the arguments after the program name to runCli, with the window and decode hooks set only
 * under TRAP_WITH_SDL.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"
#ifdef TRAP_WITH_SDL
#include "app/sdl_assets.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    trap::CliHooks hooks;
#ifdef TRAP_WITH_SDL
    hooks.window = trap::runWindow;
    hooks.decode = trap::sdl::assetDecoder();
#endif
    return trap::runCli(args, std::cout, std::cerr, hooks);
}
