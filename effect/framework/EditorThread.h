// Keeps an effect's editor to the thread that opened it; notifications from other threads wait.
#pragma once

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class EditorBase;

// A host calls its effect from several threads: the audio thread automates parameters while the
// user-interface thread opens, idles and closes the editor. The editor's windows and controls are
// the opening thread's alone, so a notification from another thread waits here until the editor's
// next request on its thread (or the effect's next notification there); the values themselves are
// in the parameter model meanwhile. A closed editor belongs to no thread and is told at once.
class EditorThread {
public:
    // Before an editor request; an open binds the editor to the calling thread.
    void enter(EditorBase& editor, bool opening);
    // After the editor was closed.
    void closed();
    // From any thread; value as the framework reports it.
    void parameterChanged(EditorBase& editor, int32_t index, float value);
    void sampleRateChanged(EditorBase& editor, float rate);

private:
    using Lock = std::unique_lock<std::recursive_mutex>;

    void deliverWaiting(EditorBase& editor, Lock& lock);

    std::recursive_mutex lock_;
    bool bound_ = false;
    std::thread::id owner_;
    std::vector<int32_t> waitingParameters_;
    bool rateWaiting_ = false;
    float waitingRate_ = 0.0f;
};
