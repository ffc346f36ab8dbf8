// What the end-to-end tests need of an X server that xdotool does not do:
//   xtool connect        connects and waits for the server's answer to a
//                        round trip; fails when it cannot connect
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
//   xtool row WINDOW Y   prints the lengths of the runs of dark and of light
//                        pixels along row Y of WINDOW, from its first dark
//                        pixel to its last, one line; fails when the row has
//                        no dark pixel
//   xtool drop WINDOW X Y URI
//                        drags URI (as text/uri-list, as a file manager
//                        does) over WINDOW to (X, Y) in it, through a few
//                        positions on the way, and drops it there, through
//                        the XDND protocol; fails when WINDOW refuses the
//                        drop at (X, Y) or does not finish it in 5 s
//   xtool target ANSWERS maps a window that takes drops (XdndAware), prints
//                        its id, and answers a drag's positions in turn as
//                        ANSWERS says, t (takes it) or r (refuses), the last
//                        letter for the rest: "rt" answers as Wine 10 does.
//                        Prints "dropped URIS" and exits 0 once a drop is
//                        read; prints "left" and fails when the drag leaves,
//                        or fails after 10 s without a drop
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/select.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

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

int Row(Display* display, Window window, int y) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || y < 0 ||
        y >= attributes.height) {
        return 1;
    }
    struct ImageDeleter {
        void operator()(XImage* image) const { XDestroyImage(image); }
    };
    const std::unique_ptr<XImage, ImageDeleter> image(XGetImage(
        display, window, 0, y, static_cast<unsigned>(attributes.width), 1, AllPlanes, ZPixmap));
    if (!image) return 1;
    const auto dark = [&](int x) {
        const unsigned long pixel = XGetPixel(image.get(), x, 0);
        return ((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) < 3 * 128;
    };
    int first = 0, last = attributes.width - 1;
    while (first < attributes.width && !dark(first)) ++first;
    while (last >= first && !dark(last)) --last;
    if (first > last) return 1;
    std::string runs;
    int length = 1;
    for (int x = first + 1; x <= last + 1; ++x) {
        if (x <= last && dark(x) == dark(x - 1)) {
            ++length;
            continue;
        }
        if (!runs.empty()) runs += ' ';
        runs += std::to_string(length);
        length = 1;
    }
    std::printf("%s\n", runs.c_str());
    return 0;
}

// Waits up to `deadline` for the next event; false when none came.
bool NextEvent(Display* display, XEvent& event, std::chrono::steady_clock::time_point deadline) {
    while (XPending(display) == 0) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return false;
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
        timeval timeout{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(display), &fds);
        select(ConnectionNumber(display) + 1, &fds, nullptr, nullptr, &timeout);
    }
    XNextEvent(display, &event);
    return true;
}

// Sends an XDND client message to `to`, naming `from` in its first field.
void SendXdnd(Display* display, Window to, Window from, const char* message,
              std::array<long, 4> fields) {
    XEvent out{};
    out.xclient.type = ClientMessage;
    out.xclient.window = to;
    out.xclient.message_type = XInternAtom(display, message, False);
    out.xclient.format = 32;
    out.xclient.data.l[0] = static_cast<long>(from);
    for (std::size_t i = 0; i < fields.size(); ++i) out.xclient.data.l[i + 1] = fields[i];
    XSendEvent(display, to, False, NoEventMask, &out);
    XFlush(display);
}

int Drop(Display* display, Window target, int x, int y, const std::string& uri) {
    const auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
    const Atom selection = atom("XdndSelection"), uriList = atom("text/uri-list");
    const Atom targets = atom("TARGETS"), copy = atom("XdndActionCopy");

    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* aware = nullptr;
    if (XGetWindowProperty(display, target, atom("XdndAware"), 0, 1, False, AnyPropertyType, &type,
                           &format, &items, &after, &aware) != Success ||
        aware == nullptr || items == 0) {
        std::fprintf(stderr, "xtool: window 0x%lx takes no drops\n", target);
        return 1;
    }
    const long version = std::min(5L, static_cast<long>(*reinterpret_cast<unsigned long*>(aware)));
    XFree(aware);

    // The source: a window of our own, owning the drag's selection from a
    // server time, which the target asks for the data with.
    const Window source =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, source, PropertyChangeMask);
    XChangeProperty(display, source, atom("WM_NAME"), XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("xtool"), 5);
    XEvent event;
    Time time = CurrentTime;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (NextEvent(display, event, deadline)) {
        if (event.type == PropertyNotify) {
            time = event.xproperty.time;
            break;
        }
    }
    XSetSelectionOwner(display, selection, source, time);

    const auto send = [&](const char* message, long l1, long l2, long l3, long l4) {
        SendXdnd(display, target, source, message, {l1, l2, l3, l4});
    };
    const std::string data = uri + "\r\n";
    // Gives the window the dragged data in the form it asks for.
    const auto answerRequest = [&](const XSelectionRequestEvent& request) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = request.property;
        if (request.target == uriList) {
            XChangeProperty(display, request.requestor, request.property, uriList, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                            static_cast<int>(data.size()));
        } else if (request.target == targets) {
            const Atom offered[] = {targets, uriList};
            XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(offered), 2);
        } else {
            reply.xselection.property = None;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    };
    // Waits for the window's message `name`, answering its requests for the
    // data meanwhile; false when none came in time.
    const auto await = [&](const char* name) {
        const Atom message = atom(name);
        while (NextEvent(display, event, deadline)) {
            if (event.type == SelectionRequest) {
                answerRequest(event.xselectionrequest);
            } else if (event.type == ClientMessage && event.xclient.message_type == message) {
                return true;
            }
        }
        return false;
    };

    // The pointer moves over the window to (x, y), a pixel at a time, as in
    // a user's drag; each position is sent once the window has answered the
    // one before. A window may take the drag only from a later position than
    // the first (Wine 10 refuses at the first whatever its program chose in
    // DragEnter, and asks DragOver from the next): what counts is the answer
    // at the point of the drop.
    constexpr int kPositions = 3;
    send("XdndEnter", version << 24, static_cast<long>(uriList), 0, 0);
    int refused = 0;
    for (int step = kPositions - 1; step >= 0; --step) {
        int rootX = 0, rootY = 0;
        Window child;
        XTranslateCoordinates(display, target, DefaultRootWindow(display), std::max(0, x - step), y,
                              &rootX, &rootY, &child);
        send("XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, static_cast<long>(time),
             static_cast<long>(copy));
        if (!await("XdndStatus")) {
            std::fprintf(stderr, "xtool: the window did not answer the drag\n");
            return 1;
        }
        const bool accepted = (event.xclient.data.l[1] & 1) != 0;
        refused = accepted ? 0 : refused + 1;
    }
    if (refused > 0) {
        send("XdndLeave", 0, 0, 0, 0);
        std::fprintf(stderr,
                     "xtool: the window refused the drop (at the last %d of %d positions)\n",
                     refused, kPositions);
        return 1;
    }
    send("XdndDrop", 0, static_cast<long>(time), 0, 0);
    if (!await("XdndFinished")) {
        std::fprintf(stderr, "xtool: the drop did not finish\n");
        return 1;
    }
    return 0;
}

// The window a drag lands on, of our own: XdndAware, answering each drag's
// positions as `answers` says and reading what is dropped.
int Target(Display* display, const std::string& answers) {
    const auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 200, 0, 0, 0xFFFFFF);
    const unsigned long version = 5;
    XChangeProperty(display, window, atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event;
    do XNextEvent(display, &event);
    while (event.type != MapNotify);
    std::printf("0x%lx\n", window);
    std::fflush(stdout);

    // XdndStatus answers with the action in l4, XdndFinished in l2.
    const auto reply = [&](Window source, const char* message, long l1, long l2, long l4) {
        SendXdnd(display, source, window, message, {l1, l2, 0, l4});
    };
    const Atom copy = atom("XdndActionCopy"), uriList = atom("text/uri-list");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t positions = 0;
    while (NextEvent(display, event, deadline)) {
        if (event.type != ClientMessage) continue;
        const Window source = static_cast<Window>(event.xclient.data.l[0]);
        const Atom message = event.xclient.message_type;
        if (message == atom("XdndEnter")) {
            positions = 0;
        } else if (message == atom("XdndPosition")) {
            const char answer = answers[std::min(positions++, answers.size() - 1)];
            const bool takes = answer == 't';
            reply(source, "XdndStatus", takes ? 1 : 0, 0, takes ? static_cast<long>(copy) : None);
        } else if (message == atom("XdndLeave")) {
            std::printf("left\n");
            return 1;
        } else if (message == atom("XdndDrop")) {
            const Atom property = atom("XTOOL_DROPPED");
            XConvertSelection(display, atom("XdndSelection"), uriList, property, window,
                              static_cast<Time>(event.xclient.data.l[2]));
            std::string dropped;
            while (NextEvent(display, event, deadline)) {
                if (event.type != SelectionNotify) continue;
                Atom type;
                int format;
                unsigned long items, after;
                unsigned char* data = nullptr;
                if (event.xselection.property != None &&
                    XGetWindowProperty(display, window, property, 0, 65536, True, AnyPropertyType,
                                       &type, &format, &items, &after, &data) == Success &&
                    data != nullptr) {
                    dropped.assign(reinterpret_cast<const char*>(data), items);
                    XFree(data);
                }
                break;
            }
            while (!dropped.empty() && (dropped.back() == '\n' || dropped.back() == '\r')) {
                dropped.pop_back();
            }
            reply(source, "XdndFinished", dropped.empty() ? 0 : 1,
                  dropped.empty() ? None : static_cast<long>(copy), 0);
            std::printf("dropped %s\n", dropped.c_str());
            return dropped.empty() ? 1 : 0;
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
    if (argc == 2 && std::strcmp(argv[1], "connect") == 0) {
        XSync(display.get(), False);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
        return Close(display.get(), std::strtoul(argv[2], nullptr, 0));
    }
    if (argc == 2 && std::strcmp(argv[1], "maps") == 0) return WatchMaps(display.get());
    if (argc == 4 && std::strcmp(argv[1], "finder") == 0) {
        return FindFinder(display.get(), std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]));
    }
    if (argc == 4 && std::strcmp(argv[1], "row") == 0) {
        return Row(display.get(), std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]));
    }
    if (argc == 6 && std::strcmp(argv[1], "drop") == 0) {
        return Drop(display.get(), std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]),
                    std::atoi(argv[4]), argv[5]);
    }
    if (argc == 3 && std::strcmp(argv[1], "target") == 0 && argv[2][0] != '\0' &&
        std::strspn(argv[2], "rt") == std::strlen(argv[2])) {
        return Target(display.get(), argv[2]);
    }
    std::fprintf(stderr,
                 "usage: xtool connect | xtool close WINDOW | xtool maps |"
                 " xtool finder WINDOW SIDE | xtool row WINDOW Y | xtool drop WINDOW X Y URI |"
                 " xtool target ANSWERS\n");
    return 2;
}
