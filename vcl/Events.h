// Event properties. A control holds one TEvent per event it reports
// (OnClick, OnKeyPress, ...); a form binds its handler with a pointer to
// member, checked by the compiler:
//
//     Button1->OnClick = {this, &TForm1::Button1Click};
//
// Controls fire events through DoEvent, which keeps every exception a handler
// raises away from Qt and hands it to the reporter the application object
// sets (Application->HandleException).
#pragma once

#include <QObject>
#include <functional>
#include <utility>

#include "Exception.h"

using TObject = QObject;
using TComponent = QObject;
using WideChar = char16_t;

template <class... Args>
class TEvent {
public:
    TEvent() = default;
    template <class T>
    TEvent(T* object, void (T::*handler)(TObject* Sender, Args...))
        : handler_([object, handler](TObject* Sender, Args... args) {
              (object->*handler)(Sender, std::forward<Args>(args)...);
          }) {}

    explicit operator bool() const { return static_cast<bool>(handler_); }
    void operator()(TObject* Sender, Args... args) const {
        handler_(Sender, std::forward<Args>(args)...);
    }

private:
    std::function<void(TObject*, Args...)> handler_;
};

using TNotifyEvent = TEvent<>;
using TKeyPressEvent = TEvent<WideChar&>;

// What reports an exception that reached the fence, as an Exception (a
// std::exception by its what(), anything else with an empty message).
using TExceptionReporter = void (*)(const Exception& E);
// Sets the reporter, for the whole process; until one is set, and when it is
// null, the message goes to standard error.
void SetExceptionReporter(TExceptionReporter reporter) noexcept;

// Reports the exception being handled to the reporter. Call only inside a
// catch block.
void HandleCurrentException() noexcept;

// Calls `action`; an exception it raises is reported and goes no further. The
// fence every call from Qt's event loop into our code passes through.
template <class Action>
void Fenced(Action&& action) noexcept {
    try {
        std::forward<Action>(action)();
    } catch (...) {
        HandleCurrentException();
    }
}

// Calls `event`, if bound, inside the fence.
template <class... Args, class... Passed>
void DoEvent(const TEvent<Args...>& event, TObject* Sender, Passed&&... args) noexcept {
    if (!event) return;
    Fenced([&] { event(Sender, std::forward<Passed>(args)...); });
}
