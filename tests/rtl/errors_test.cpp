// Kinds and messages of the run-time errors.
#include <gtest/gtest.h>

#include "rtl/errors.h"

namespace {

// Each code goes through both io_error_message and an EInOutError built from it, so the two must
// give the same text. Named codes have fixed messages; any other code gets the "Unknown" form with
// the number zero-padded to three digits, so 4 shows as "004" while 1234 keeps all four digits.
TEST(Errors, InputOutputMessages) {
    const std::pair<int, const char*> cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {5, "Access denied"},
        {100, "Read past end of file"},
        {101, "Disk Full"},
        {103, "File not open"},
        {104, "File not open for input"},
        {105, "File not open for output"},
        {106, "Invalid input"},
        {4, "Unknown Run-Time error : 004"},
        {0, "Unknown Run-Time error : 000"},
        {99, "Unknown Run-Time error : 099"},
        {217, "Unknown Run-Time error : 217"},
        {1234, "Unknown Run-Time error : 1234"},
    };
    for (const auto& [code, message] : cases) {
        EXPECT_EQ(rtl::io_error_message(code), message) << code;
        rtl::EInOutError e(code);
        EXPECT_EQ(e.kind(), "EInOutError");
        EXPECT_EQ(e.message(), message);
        EXPECT_EQ(e.code(), code);
        EXPECT_STREQ(e.what(), message);
    }
}

TEST(Errors, KindsAndMessages) {
    // kind(), message() and what() must all agree for every error class. The three floating-point
    // errors carry fixed text, while EConvertError and Exception carry the text they were given.
    auto check = [](const rtl::Error& e, const char* kind, const char* message) {
        EXPECT_EQ(e.kind(), kind);
        EXPECT_EQ(e.message(), message);
        EXPECT_STREQ(e.what(), message);
    };
    check(rtl::EConvertError("\"abc\" is an invalid float"), "EConvertError", "\"abc\" is an invalid float");
    check(rtl::Exception("something failed"), "Exception", "something failed");
    check(rtl::EDivByZero(), "EDivByZero", "Division by zero");
    check(rtl::EInvalidOp(), "EInvalidOp", "Invalid floating point operation");
    check(rtl::EOverflow(), "EOverflow", "Floating point overflow");
}

} // namespace
