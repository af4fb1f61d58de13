// Runs a clean-up when the scope that made it ends, however it ends: frees the drawing objects a
// function makes for its own use.
#pragma once

#include <utility>

template <class CleanUp>
class ScopeGuard {
public:
    explicit ScopeGuard(CleanUp cleanUp) : cleanUp_(std::move(cleanUp)) {}
    ~ScopeGuard() { cleanUp_(); }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    CleanUp cleanUp_;
};
