// Keeps an effect's editor to the thread that opened it; notifications from other threads wait.
#include "EditorThread.h"

#include <algorithm>
#include <utility>

#include "EditorBase.h"
#include "EffectBase.h"

namespace {

// Room for every parameter of an effect, so that noting one on the audio thread does not allocate.
constexpr size_t kWaitingRoom = 64;

}  // namespace

void EditorThread::enter(EditorBase& editor, bool opening) {
    Lock lock(lock_);
    if (opening) {
        bound_ = true;
        owner_ = std::this_thread::get_id();
        waitingParameters_.reserve(kWaitingRoom);
    }
    if (bound_ && owner_ == std::this_thread::get_id())
        deliverWaiting(editor, lock);
}

void EditorThread::closed() {
    Lock lock(lock_);
    bound_ = false;
    waitingParameters_.clear();
}

// Releases the lock, then tells the editor what waited. The rate goes first: the editor's rules for
// the coding mode and the data rate read it. Each parameter arrives with the value it has now.
void EditorThread::deliverWaiting(EditorBase& editor, Lock& lock) {
    if (!rateWaiting_ && waitingParameters_.empty()) {
        lock.unlock();
        return;
    }
    bool rate = std::exchange(rateWaiting_, false);
    float sampleRate = waitingRate_;
    std::vector<int32_t> parameters;
    parameters.swap(waitingParameters_);
    waitingParameters_.reserve(kWaitingRoom);
    lock.unlock();
    if (rate)
        editor.sampleRateChanged(sampleRate);
    for (int32_t index : parameters)
        editor.parameterChanged(index, editor.effect()->getParameter(index));
}

// While unbound the editor is told under the lock, so that an open on another thread waits for it.
void EditorThread::parameterChanged(EditorBase& editor, int32_t index, float value) {
    Lock lock(lock_);
    if (!bound_)
        return editor.parameterChanged(index, value);
    if (owner_ != std::this_thread::get_id()) {
        if (std::find(waitingParameters_.begin(), waitingParameters_.end(), index) == waitingParameters_.end())
            waitingParameters_.push_back(index);
        return;
    }
    deliverWaiting(editor, lock);
    editor.parameterChanged(index, value);
}

void EditorThread::sampleRateChanged(EditorBase& editor, float rate) {
    Lock lock(lock_);
    if (!bound_)
        return editor.sampleRateChanged(rate);
    if (owner_ != std::this_thread::get_id()) {
        rateWaiting_ = true;
        waitingRate_ = rate;
        return;
    }
    deliverWaiting(editor, lock);
    editor.sampleRateChanged(rate);
}
