// Errors raised by the run-time layer.
//
// Every raised error carries a kind name and a message; the console prints
// both in its error report and the desktop shows the message in a box, so the
// names and texts live in one table (errors.cpp).
#pragma once

#include <stdexcept>
#include <string>

namespace rtl {

class Error : public std::runtime_error {
public:
    Error(std::string kind, std::string message);
    const std::string& kind() const { return kind_; }
    const std::string& message() const { return message_; }

private:
    std::string kind_;
    std::string message_;
};

// Input/output error with its run-time code (2, 3, 5, 100, 101, 103, 104,
// 105, 106; any other code gets "Unknown Run-Time error : %3.3d").
class EInOutError : public Error {
public:
    explicit EInOutError(int code);
    int code() const { return code_; }

private:
    int code_;
};

// Text-to-number conversion failure: "\"x\" is an invalid integer" or
// "\"x\" is an invalid float".
class EConvertError : public Error {
public:
    explicit EConvertError(std::string message);
};

// General error of kind "Exception", for the system's own checks.
class Exception : public Error {
public:
    explicit Exception(std::string message);
};

// Floating-point errors: division by zero, invalid operation, overflow.
class EDivByZero : public Error { public: EDivByZero(); };
class EInvalidOp : public Error { public: EInvalidOp(); };
class EOverflow : public Error { public: EOverflow(); };

// Message of an input/output error code.
std::string io_error_message(int code);

} // namespace rtl
