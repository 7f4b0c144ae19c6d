// The command line of `trapworks`. main() hands over to runCli; tests call it in-process.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/window.h"
#include "platform/loader.h"

namespace trap {

struct CliHooks {
    // The window front end, when the program was built with SDL2; empty otherwise.
    std::function<int(const WindowOptions&)> window;
    // How `check` opens images and sounds: with the window's libraries when the program has them;
    // empty = the header check (readableAsset).
    AssetDecoder decode;
};

// Runs one command. `args` excludes the program name. Returns the process exit code.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const CliHooks& hooks);

// The behaviour reference in Markdown (`trapworks describe --all --markdown`, docs/behaviours.md).
void writeBehaviourReference(std::ostream& out);

}  // namespace trap
