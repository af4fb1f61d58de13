// Test support: a private X server (Xvfb) of a chosen screen size and depth that picks its own
// display number (-displayfd) and is stopped by its process id.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

struct XvfbScreen {
    int width = 640, height = 480, depth = 24;
};

class XvfbDisplay {
public:
    XvfbDisplay() = default;
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;
    ~XvfbDisplay() { stop(); }

    // Starts the server and waits (at most 10 s) for the display number it reports.
    bool start(std::string* error, XvfbScreen screen = {}) { return start(error, screen, {}); }
    // The same with further arguments for the server ("-cc", "5": a DirectColor default visual).
    bool start(std::string* error, XvfbScreen screen, const std::vector<std::string>& serverArguments) {
        int fds[2];
        if (pipe(fds) != 0)
            return fail(error, "pipe failed");
        std::string size =
            std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x" + std::to_string(screen.depth);
        // -noreset: a test that connects again after its last client left would otherwise race the
        // server's reset and fail to connect. Made before the fork: the child only closes and execs.
        std::vector<std::string> args = {
            "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-nolisten", "tcp", "-noreset"};
        args.insert(args.end(), serverArguments.begin(), serverArguments.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ < 0)
            return fail(error, "fork failed");
        if (pid_ == 0) {
            close(fds[0]);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            stop();
            return fail(error, "Xvfb reported no display");
        }
        display_ = ":" + number;
        return true;
    }
    void stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    const std::string& display() const { return display_; }

private:
    static bool fail(std::string* error, const char* why) {
        if (error)
            *error = why;
        return false;
    }
    pid_t pid_ = -1;
    std::string display_;
};
