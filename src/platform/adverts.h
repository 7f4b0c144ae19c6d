// Rewarded adverts. A button asks for an advert (request()); the front end shows a stand-in and,
// when it has been watched, reports the verified reward (reward()). The game installs one reward
// handler. A reward reported from any thread other than the main thread is dropped: the game's
// state is not thread-safe.
#pragma once

#include <functional>
#include <thread>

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

    // Front end side: the reward is verified. Runs the handler when called on the main thread
    // and returns true; from another thread it does nothing and returns false.
    bool reward() {
        if (std::this_thread::get_id() != mainThread_) return false;
        showing_ = false;
        if (handler_) handler_();
        return true;
    }
    void dismiss() { showing_ = false; }
    // The thread that runs the frame loop (the constructing thread by default).
    void setMainThread(std::thread::id id) { mainThread_ = id; }

private:
    std::thread::id mainThread_;
    Handler handler_;
    bool showing_ = false;
    int requests_ = 0;
};

}  // namespace trap
