// Rewarded adverts. A button asks for an advert (request()); the front end shows a stand-in and,
// when it has been watched, reports the verified reward (reward()). The game installs one reward
// handler. A reward is an access right, so it is checked: it pays out only on the main thread
// (the game's state is not thread-safe) and only for an advert that was asked for and is still
// showing, once. Any other report is dropped: reward() returns false and, on the main thread, a
// note goes to the debug log.
#pragma once

#include <functional>
#include <thread>

#include "platform/log.h"

namespace trap {

class Adverts {
public:
    using Handler = std::function<void()>;
    Adverts() : mainThread_(std::this_thread::get_id()) {}

    // Game side: the one callback the reward triggers.
    void setRewardHandler(Handler h) { handler_ = std::move(h); }
    // Game side: show a rewarded advert.
    void request() {
        showing_ = true;
        ++requests_;
    }
    [[nodiscard]] bool showing() const { return showing_; }
    [[nodiscard]] int requests() const { return requests_; }

    // Front end side: the reward is verified. Runs the handler and returns true when called on
    // the main thread while an advert asked for is showing (which it then closes); otherwise
    // does nothing and returns false.
    bool reward() {
        if (std::this_thread::get_id() != mainThread_) return false;  // no note: not our thread
        if (!showing_) {
            if (log_ != nullptr)
                log_->line("adverts: a reward with no advert asked for and showing was dropped");
            return false;
        }
        showing_ = false;
        if (handler_) handler_();
        return true;
    }
    // Front end side: the advert was closed without its reward (closed early, failed to show).
    void dismiss() { showing_ = false; }
    // The thread that runs the frame loop (the constructing thread by default).
    void setMainThread(std::thread::id id) { mainThread_ = id; }
    // Where dropped rewards are noted (the engine's debug log); nullptr for none.
    void setLog(DebugLog* log) { log_ = log; }

private:
    std::thread::id mainThread_;
    Handler handler_;
    DebugLog* log_ = nullptr;
    bool showing_ = false;
    int requests_ = 0;
};

}  // namespace trap
