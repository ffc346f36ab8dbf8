// What the end-to-end tests need of an X server that xdotool does not do:
//   xtool close WINDOW   sends WINDOW the WM_DELETE_WINDOW message a window
//                        manager sends when the user closes it
//   xtool maps           prints "ready", then one line per window mapped on
//                        the screen, until killed
//   xtool finder WINDOW SIDE
//                        prints "X Y", the top-left corner in WINDOW of the
//                        first QR Code finder pattern SIDE pixels wide (7 x 7
//                        modules: a black ring, a white ring, a black 3 x 3
//                        centre), scanning rows from the top; fails when
//                        there is none. Finds pictures in windows that no X
//                        client owns, such as a nested compositor's clients.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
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
    // Each module's colour, read at its centre.
    const int module = side / 7;
    const auto finder = [&](int left, int top) {
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 7; ++column) {
                const int ring = std::min(std::min(row, 6 - row), std::min(column, 6 - column));
                const bool dark = ring != 1;
                if (black(left + column * module + module / 2, top + row * module + module / 2) !=
                    dark) {
                    return false;
                }
            }
        }
        return true;
    };
    for (int y = 0; y + side <= attributes.height; ++y) {
        for (int x = 0; x + side <= attributes.width; ++x) {
            if (black(x, y) && finder(x, y)) {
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
