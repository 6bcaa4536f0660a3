// The screen back end: a window per plot on the X display, shown until a key or the window's close.
//
// The project's headers come first: the X headers define macros (None, Status) that would clash.
#include "input/routine.hpp"
#include "platform/platform.hpp"
#include "plotter/kit/layer.hpp"
#include "plotter/kit/paint.hpp"

#include <cairo-xlib.h>
#include <cairo.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <string>

namespace krt::kit {
namespace {

// Each plot is drawn into an image, which repaints the window whenever it is exposed.
class ScreenWindow : public Backend {
public:
    explicit ScreenWindow(Display* d) : d_(d) {}
    ~ScreenWindow() override {
        closeWindow();
        XCloseDisplay(d_);
    }
    void stroke(const Stroke& s) override {
        if (cr_ == nullptr) openWindow();
        paintStroke(cr_, s, kPixelsPerInch);
    }
    void endPage() override { endPlot(); }
    void endPlot() override {
        if (cr_ == nullptr) return;
        show();
        waitForUser();
        closeWindow();
    }
    void finish() override { closeWindow(); }

private:
    void openWindow() {
        const int screen = DefaultScreen(d_);
        w_ = XCreateSimpleWindow(d_, RootWindow(d_, screen), 0, 0, static_cast<unsigned>(pixels(kPageWidth)),
                                 static_cast<unsigned>(pixels(kPageHeight)), 0, BlackPixel(d_, screen),
                                 WhitePixel(d_, screen));
        XStoreName(d_, w_, ("KRT " + plotName()).c_str());
        XSelectInput(d_, w_, ExposureMask | KeyPressMask | StructureNotifyMask);
        close_ = XInternAtom(d_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(d_, w_, &close_, 1);
        XMapWindow(d_, w_);
        image_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels(kPageWidth), pixels(kPageHeight));
        cr_ = cairo_create(image_);
        whitePage(cr_);
        XFlush(d_);
    }
    void show() {
        cairo_surface_flush(image_);
        cairo_surface_t* win = cairo_xlib_surface_create(d_, w_, DefaultVisual(d_, DefaultScreen(d_)),
                                                         pixels(kPageWidth), pixels(kPageHeight));
        cairo_t* wcr = cairo_create(win);
        cairo_set_source_surface(wcr, image_, 0, 0);
        cairo_paint(wcr);
        cairo_destroy(wcr);
        cairo_surface_destroy(win);
        XFlush(d_);
    }
    // Until a key in the window, the window's close, or Ctrl-C (acted on by the program).
    void waitForUser() {
        for (;;) {
            while (XPending(d_) > 0) {
                XEvent e;
                XNextEvent(d_, &e);
                if (e.type == Expose && e.xexpose.count == 0) show();
                if (e.type == DestroyNotify) w_ = 0;  // closed from outside: nothing left to destroy
                if (e.type == KeyPress || e.type == DestroyNotify) return;
                if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == close_) return;
            }
            if (kivo::platform::interruptMarked()) {
                closeWindow();
                kivo::checkInterrupt();
            }
            pollfd p{ConnectionNumber(d_), POLLIN, 0};
            poll(&p, 1, 100);
        }
    }
    void closeWindow() {
        if (cr_ != nullptr) cairo_destroy(cr_);
        if (image_ != nullptr) cairo_surface_destroy(image_);
        cr_ = nullptr;
        image_ = nullptr;
        if (w_ != 0) {
            XDestroyWindow(d_, w_);
            XFlush(d_);
        }
        w_ = 0;
    }
    Display* d_;
    ::Window w_ = 0;
    Atom close_ = 0;
    cairo_surface_t* image_ = nullptr;
    cairo_t* cr_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> makeWindow() {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return nullptr;
    // The default handler ends the program on any protocol error, such as a window that the user
    // closed a moment before the kit destroys it.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    return std::make_unique<ScreenWindow>(d);
}

}  // namespace krt::kit
