// Test support for the stand-in hosts' windows under Xvfb: a host run as a child process with
// pipes, PNG files read back, and clicks made through XTest as a person makes them.
#pragma once

#include <cairo.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "WindowSystem.h"

// A child process (a path, or a name looked up in PATH) with its standard input on a pipe, its
// output and errors on another.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::string& display) : Child(args, display, "") {}
    // The same in the directory (none: the test's own): a program that writes a file by its name alone,
    // as dtsexport writes the encoder's report, writes it there and not where other tests run.
    Child(const std::vector<std::string>& args, const std::string& display, const std::string& directory) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            close(in[1]);
            close(out[0]);
            if (!display.empty())
                setenv("DISPLAY", display.c_str(), 1);
            if (!directory.empty() && chdir(directory.c_str()) != 0)
                _exit(126);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }
    ~Child() {
        if (pid_ > 0)
            end();
        if (stdin_ >= 0)
            close(stdin_);
        if (stdout_ >= 0)
            close(stdout_);
    }
    // Reads output until a line contains text (true) or timeoutMs pass.
    bool waitFor(const std::string& text, int timeoutMs = 5000) {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            if (output_.find(text) != std::string::npos)
                return true;
            pollfd fd{stdout_, POLLIN, 0};
            if (poll(&fd, 1, 20) > 0) {
                char buffer[512];
                ssize_t got = read(stdout_, buffer, sizeof buffer);
                if (got <= 0)
                    return output_.find(text) != std::string::npos;
                output_.append(buffer, size_t(got));
            }
        }
        return output_.find(text) != std::string::npos;
    }
    // To a program that has already ended this writes nothing (instead of ending the test by SIGPIPE).
    void send(const char* text) {
        signal(SIGPIPE, SIG_IGN);
        (void)!write(stdin_, text, strlen(text));
    }
    int wait() {
        int status = -1;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Waits up to timeoutMs for the program to end, its output read meanwhile; false while it still
    // runs. status: as wait() answers it.
    bool endsWithin(int timeoutMs, int* status) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int raw = 0;
        pid_t ended = 0;
        while (pid_ > 0 && (ended = waitpid(pid_, &raw, WNOHANG)) == 0) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            waitFor("\n(the end of its output)\n", 20);
            usleep(10000);
        }
        if (pid_ <= 0 || ended != pid_)
            return false;
        pid_ = -1;
        *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        waitFor("\n(the end of its output)\n", 1000);  // what it wrote last, up to the pipe's end
        return true;
    }
    const std::string& output() const { return output_; }

private:
    // Asked to end, and made to after 3 s: a program may notice the request late or never (twm,
    // idle, can miss it until its next X event).
    void end() {
        kill(pid_, SIGTERM);
        for (int waited = 0; waited < 3000; waited += 20) {
            if (waitpid(pid_, nullptr, WNOHANG) != 0)
                return;
            usleep(20000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1;
    std::string output_;
};

inline std::vector<uint32_t> loadPng(const std::string& path, int& w, int& h) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    std::vector<uint32_t> out;
    w = h = 0;
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
        w = cairo_image_surface_get_width(png);
        h = cairo_image_surface_get_height(png);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png) +
                                                          y * cairo_image_surface_get_stride(png));
            for (int x = 0; x < w; ++x)
                out.push_back(row[x] & 0xFFFFFF);
        }
    }
    cairo_surface_destroy(png);
    return out;
}

// Presses and holds a button (1 left, 3 right) a moment, as a person clicks: the editor's handlers poll it.
inline void clickAt(int x, int y, int button = 1) {
    ws::stage::x11FakeMotion({x, y});
    usleep(50000);
    ws::stage::x11FakeButton(button, true);
    usleep(150000);
    ws::stage::x11FakeButton(button, false);
    usleep(200000);
}


// Both hosts put their window at this screen point; the test clicks at editor coordinates.
constexpr int kX = 40, kY = 30;
// Rows of the popup menu under X11.
constexpr int kItemHeight = 18, kBorder = 2;

// Entry i of a popup that opened below a menu at editor column left whose bottom edge is row bottom.
inline void chooseEntry(int left, int bottom, int i, int button = 1) {
    clickAt(kX + left + 40, kY + bottom + kBorder + i * kItemHeight + kItemHeight / 2, button);
}

// The stream properties ffprobe reads from a file, as "key=value" lines.
inline std::string probe(const std::string& file) {
    std::string command =
        "ffprobe -v error -show_entries stream=channels,channel_layout,bit_rate -of default=nw=1 '" + file + "' 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}
