#include "app/cli.h"

#include <ostream>

#include "app/headless.h"
#include "platform/version.h"

namespace trap {

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const CliHooks& hooks) {
    if (!args.empty() && args[0] == "--version") {
        out << "trapworks " << kVersion << "\n";
        return 0;
    }
    err << "trapworks: command line not ready yet\n";
    return 2;
}

}  // namespace trap
