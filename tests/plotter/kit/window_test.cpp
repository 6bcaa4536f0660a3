// The screen back end on a real X display (Xvfb): the plot shows in a window, which waits for a
// key or for the window's close before the program goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "demo/kit_demo.hpp"
#include "plotter/kit/layer.hpp"

// Last: the X headers define macros (None, Bool) that the headers above would trip over.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace krt::kit {
namespace {

// An Xvfb server on a display number of its own choosing, ended with the test.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                  "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The user at the display: finds the kit's window, looks at it, and ends the wait.
class User {
public:
    explicit User(const std::string& display) : d_(XOpenDisplay(display.c_str())) {}
    ~User() {
        if (d_ != nullptr) XCloseDisplay(d_);
    }
    // The mapped top-level window whose title starts with "KRT", once it shows the plot's ink.
    ::Window waitForPlot(long& ink) {
        for (int tries = 0; tries < 200; ++tries) {
            const ::Window w = findWindow();
            if (w != 0) {
                ink = inkOf(w);
                if (ink > 5000) return w;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }
    void pressKey(::Window w) {
        XEvent e{};
        e.xkey.type = KeyPress;
        e.xkey.display = d_;
        e.xkey.window = w;
        e.xkey.keycode = 36;
        XSendEvent(d_, w, True, KeyPressMask, &e);
        XFlush(d_);
    }
    void closeWindow(::Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d_, "WM_DELETE_WINDOW", False));
        XSendEvent(d_, w, False, NoEventMask, &e);
        XFlush(d_);
    }

private:
    ::Window findWindow() {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned n = 0;
        ::Window found = 0;
        if (XQueryTree(d_, DefaultRootWindow(d_), &root, &parent, &children, &n) == 0) return 0;
        for (unsigned i = 0; i < n && found == 0; ++i) {
            char* title = nullptr;
            XWindowAttributes a;
            if (XFetchName(d_, children[i], &title) != 0 && title != nullptr) {
                if (std::string(title).starts_with("KRT") && XGetWindowAttributes(d_, children[i], &a) != 0 &&
                    a.map_state == IsViewable)
                    found = children[i];
                XFree(title);
            }
        }
        if (children != nullptr) XFree(children);
        return found;
    }
    long inkOf(::Window w) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d_, w, &a) == 0) return 0;
        XImage* img = XGetImage(d_, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                                ZPixmap);
        if (img == nullptr) return 0;
        long ink = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) ink += (XGetPixel(img, x, y) & 0xFFFFFFUL) != 0xFFFFFFUL ? 1 : 0;
        XDestroyImage(img);
        return ink;
    }
    Display* d_;
};

TEST(KitWindow, EachPlotWaitsInItsWindowForAKeyOrTheWindowsClose) {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay x;
    ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", x.name().c_str(), 1);
    resetKit();
    setPlotName("FIG.S3");

    long firstInk = 0, secondInk = 0;
    std::atomic<bool> seen{false};
    std::thread user([&] {
        User u(x.name());
        const ::Window w = u.waitForPlot(firstInk);
        if (w == 0) return;
        seen = true;
        u.pressKey(w);
        const ::Window w2 = u.waitForPlot(secondInk);
        if (w2 != 0) u.closeWindow(w2);
    });
    PLOTS(0, 91, 91);
    demo::drawDemonstration();
    PLOT(0.0F, 0.0F, 999);  // returns once the key was pressed
    const bool shownBeforeTheKey = seen.load();
    PLOTS(0, 91, 91);
    demo::drawDemonstration();
    PLOT(0.0F, 0.0F, 999);  // returns once the window was closed
    user.join();
    finish();
    resetKit();
    unsetenv("DISPLAY");

    EXPECT_TRUE(shownBeforeTheKey);
    EXPECT_GT(firstInk, 5000);
    EXPECT_GT(secondInk, 5000);
    EXPECT_FALSE(std::filesystem::exists("FIG.S3.png"));  // a display was there: no file
}

}  // namespace
}  // namespace krt::kit
