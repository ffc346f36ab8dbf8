// The layer's exception class: what event handlers and the start-up code raise
// and what the application object shows in its error box.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string Message) : message_(std::move(Message)) {}

    // The text shown to the user, UTF-8.
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};
