// What the end-to-end tests need of an X server that xdotool does not do:
//   xtool close WINDOW   sends WINDOW the WM_DELETE_WINDOW message a window
//                        manager sends when the user closes it
//   xtool maps           prints "ready", then one line per window mapped on
//                        the screen, until killed
//   xtool finder WINDOW SIDE
//                        prints "X Y", where in WINDOW the first black
//                        corner with arms of SIDE pixels to the right and
//                        down lies (the top-left finder pattern of a QR
//                        Code, 7 modules wide), scanning rows from the top;
//                        fails when there is none. Finds pictures in windows
//                        that no X client owns, such as a nested
//                        compositor's clients.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using DisplayPtr = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

int Close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

int WatchMaps(Display* display) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            std::printf("mapped 0x%lx\n", event.xmap.window);
            std::fflush(stdout);
        }
    }
}

int FindFinder(Display* display, Window window, int side) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return 1;
    struct ImageDeleter {
        void operator()(XImage* image) const { XDestroyImage(image); }  // a macro in Xutil.h
    };
    const std::unique_ptr<XImage, ImageDeleter> image(
        XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
    if (!image) return 1;
    const auto black = [&](int x, int y) { return (XGetPixel(image.get(), x, y) & 0xFFFFFF) == 0; };
    const auto corner = [&](int left, int top) {
        for (int i = 0; i < side; ++i) {
            if (!black(left + i, top) || !black(left, top + i)) return false;
        }
        return true;
    };
    for (int y = 0; y + side <= attributes.height; ++y) {
        for (int x = 0; x + side <= attributes.width; ++x) {
            if (corner(x, y)) {
                std::printf("%d %d\n", x, y);
                return 0;
            }
        }
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const DisplayPtr display(XOpenDisplay(nullptr), &XCloseDisplay);
    if (!display) {
        std::fprintf(stderr, "xtool: cannot open display\n");
        return 2;
    }
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
        return Close(display.get(), std::strtoul(argv[2], nullptr, 0));
    }
    if (argc == 2 && std::strcmp(argv[1], "maps") == 0) return WatchMaps(display.get());
    if (argc == 4 && std::strcmp(argv[1], "finder") == 0) {
        return FindFinder(display.get(), std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]));
    }
    std::fprintf(stderr, "usage: xtool close WINDOW | xtool maps | xtool finder WINDOW SIDE\n");
    return 2;
}
