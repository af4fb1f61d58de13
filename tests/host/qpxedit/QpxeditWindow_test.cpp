// qpxedit under its own Xvfb: the DTS editor in a real X11 window, a click on the LFE switch and
// choices from the option menus' popups made through XTest, the changes printed, and a screenshot
// that equals the headless drawing of the same settings.
#include <gtest/gtest.h>
#include <cairo.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TestEnv.h"
#include "WindowSystem.h"
#include "XvfbDisplay.h"

namespace {

// A child process with its standard input and output on pipes.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::string& display) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[1]);
            close(out[0]);
            if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (stdin_ >= 0) close(stdin_);
        if (stdout_ >= 0) close(stdout_);
    }
    // Reads output until a line contains text (true) or timeoutMs pass.
    bool waitFor(const std::string& text, int timeoutMs = 5000) {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            if (output_.find(text) != std::string::npos) return true;
            pollfd fd{stdout_, POLLIN, 0};
            if (poll(&fd, 1, 20) > 0) {
                char buffer[512];
                ssize_t got = read(stdout_, buffer, sizeof buffer);
                if (got <= 0) return output_.find(text) != std::string::npos;
                output_.append(buffer, size_t(got));
            }
        }
        return output_.find(text) != std::string::npos;
    }
    void send(const char* text) { (void)!write(stdin_, text, strlen(text)); }
    int wait() {
        int status = -1;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& output() const { return output_; }

private:
    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1;
    std::string output_;
};

std::vector<uint32_t> loadPng(const std::string& path, int& w, int& h) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    std::vector<uint32_t> out;
    w = h = 0;
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
        w = cairo_image_surface_get_width(png);
        h = cairo_image_surface_get_height(png);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png));
            for (int x = 0; x < w; ++x) out.push_back(row[x] & 0xFFFFFF);
        }
    }
    cairo_surface_destroy(png);
    return out;
}

// The window's origin on the screen and the places the test clicks (editor coordinates).
constexpr int kX = 40, kY = 30;
constexpr int kItemHeight = 18, kBorder = 2;

// Presses and holds the left button a moment, as a person clicks: the editor's handlers poll it.
void clickAt(int x, int y) {
    ws::stage::x11FakeMotion({x, y});
    usleep(50000);
    ws::stage::x11FakeButton(1, true);
    usleep(150000);
    ws::stage::x11FakeButton(1, false);
    usleep(200000);
}

// Entry i of a popup that opened below a menu whose bottom edge is at editor row bottom.
void chooseEntry(int left, int bottom, int i) { clickAt(kX + left + 40, kY + bottom + kBorder + i * kItemHeight + kItemHeight / 2); }

TEST(QpxeditWindow, ClicksAndPopupChoicesChangeTheParametersAndTheWindowShowsTheHeadlessPicture) {
    ENCTEST_REQUIRE_TOOL("Xvfb");
    XvfbDisplay server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string reference = std::string(QPXEDIT_SHOT_DIR) + "/qpxedit-headless.png";
    const std::string shot = std::string(QPXEDIT_SHOT_DIR) + "/qpxedit-x11.png";
    {
        Child png({QPXEDIT_PATH, "--png", reference, "--rate", "48000", "--set", "4=8", "--set", "1=1", "--set", "5=2"}, "");
        ASSERT_EQ(png.wait(), 0);
    }
    Child editor({QPXEDIT_PATH, "--rate", "48000", "--shot", shot}, server.display());
    ASSERT_TRUE(editor.waitFor("editor open at 40,30 (311 x 274)")) << editor.output();
    ASSERT_TRUE(ws::stage::connectX11(server.display().c_str()));

    clickAt(kX + 29, kY + 200);
    usleep(200000);
    EXPECT_FALSE(editor.waitFor("LFE", 300)) << "mono: the LFE switch is locked";
    clickAt(kX + 60, kY + 52);  // the coding mode menu
    chooseEntry(18, 59, 8);     // C+L+R+SL+SR
    EXPECT_TRUE(editor.waitFor("qpxedit: Audio Coding Mode = 8")) << editor.output();
    clickAt(kX + 29, kY + 200);  // LFE
    EXPECT_TRUE(editor.waitFor("qpxedit: LFE = 1")) << editor.output();
    clickAt(kX + 60, kY + 96);  // the data rate menu
    chooseEntry(18, 103, 1);    // greyed at 48 kHz: the popup stays
    chooseEntry(18, 103, 2);    // 1509750 bit/s
    EXPECT_TRUE(editor.waitFor("qpxedit: Data Rate = 2")) << editor.output();
    EXPECT_EQ(editor.output().find("Data Rate = 1"), std::string::npos) << "a greyed entry was chosen";
    editor.send("\n");
    EXPECT_EQ(editor.wait(), 0) << editor.output();
    ws::stage::disconnectX11();

    int rw = 0, rh = 0, sw = 0, sh = 0;
    std::vector<uint32_t> expected = loadPng(reference, rw, rh), shown = loadPng(shot, sw, sh);
    ASSERT_EQ(rw, 311);
    ASSERT_EQ(sw, rw);
    ASSERT_EQ(sh, rh);
    size_t differing = 0;
    for (size_t i = 0; i < shown.size(); ++i) differing += shown[i] != expected[i];
    EXPECT_EQ(differing, 0u) << "the X11 window shows what the headless backend draws for the same settings";
}

}  // namespace
