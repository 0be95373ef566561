/*
 * Builds the run-time errors. Each subclass hands its fixed kind name and message to Error, which
 * keeps both and also passes the message to std::runtime_error. EInOutError takes its text from
 * io_error_message, which maps the known codes to fixed texts and formats any other code as
 * digits.
 */
#include "rtl/errors.h"

#include <utility>

namespace rtl {

Error::Error(std::string kind, std::string message)
    : std::runtime_error(message), kind_(std::move(kind)), message_(std::move(message)) {}

std::string io_error_message(int code) {
    switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 5: return "Access denied";
    case 100: return "Read past end of file";
    case 101: return "Disk Full";
    case 103: return "File not open";
    case 104: return "File not open for input";
    case 105: return "File not open for output";
    case 106: return "Invalid input";
    default: break;
    }
    // "Unknown Run-Time error : %3.3d": at least three digits, zero-padded.
    std::string digits;
    // The loop runs at least once, so code 0 still gives a digit. The value is negated as a long;
    // the minus sign is put back in front of the padding. Examples: 42 gives "042", -7 gives
    // "-007", 1234 stays "1234".
    for (long v = code < 0 ? -static_cast<long>(code) : code; digits.empty() || v > 0; v /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + v % 10));
    while (digits.size() < 3) digits.insert(digits.begin(), '0');
    return "Unknown Run-Time error : " + std::string(code < 0 ? "-" : "") + digits;
}

EInOutError::EInOutError(int code) : Error("EInOutError", io_error_message(code)), code_(code) {}
EConvertError::EConvertError(std::string message) : Error("EConvertError", std::move(message)) {}
Exception::Exception(std::string message) : Error("Exception", std::move(message)) {}
EDivByZero::EDivByZero() : Error("EDivByZero", "Division by zero") {}
EInvalidOp::EInvalidOp() : Error("EInvalidOp", "Invalid floating point operation") {}
EOverflow::EOverflow() : Error("EOverflow", "Floating point overflow") {}

} // namespace rtl
