#include "app/headless.h"

namespace trap {

HeadlessResult runHeadless(const HeadlessOptions& options) {
    HeadlessResult r;
    r.exitCode = 1;
    r.messages.push_back("headless runner not ready yet");
    return r;
}

}  // namespace trap
