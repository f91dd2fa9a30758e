/*
 * Checks Error's text forms. The alternate fmt form joins contexts outermost first with ": ", and
 * the plain form shows only the outermost message. report_form puts the message after "Error: "
 * and lists its causes under "Caused by:", numbered only when there is more than one. The file
 * also checks that with_context passes success through and that a platform error's code survives
 * added context.
 */
#include "core/base/error.h"

#include <gtest/gtest.h>

TEST(Error, OneLineFormJoinsContextsOutermostFirst) {
    Error e = make_error("no capture frame arrived within 3s").context("capture failed");
    EXPECT_EQ(fmt::format("{:#}", e), "capture failed: no capture frame arrived within 3s");
    EXPECT_EQ(fmt::format("{}", e), "capture failed");
}

TEST(Error, WithContextLeavesSuccessAlone) {
    Result<int> ok = 5;
    EXPECT_EQ(*with_context(ok, "x"), 5);
    Result<int> bad = fail("inner");
    EXPECT_EQ(one_line(with_context(bad, "outer").error()), "outer: inner");
}

TEST(Error, ReportForms) {
    struct Case {
        Error error;
        const char* report;
    };
    const Case cases[] = {
        {make_error("unknown argument \"-h\""), "Error: unknown argument \"-h\"\n"},
        {make_error("Ctrl+Alt+S is already taken by another app",
                    make_error("Hot key is already registered. (os error 1409)")),
         "Error: Ctrl+Alt+S is already taken by another app\n\nCaused by:\n"
         "    Hot key is already registered. (os error 1409)\n"},
        {make_error("a", make_error("b", make_error("c"))), "Error: a\n\nCaused by:\n    0: b\n    1: c\n"},
        {make_error("a", make_error("line one\nline two")), "Error: a\n\nCaused by:\n    line one\n    line two\n"},
        {make_error("a", make_error("b", make_error("x\ny"))),
         "Error: a\n\nCaused by:\n    0: b\n    1: x\n       y\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(report_form(c.error), c.report);
}

TEST(Error, PlatformErrorKeepsCode) {
    Error e = make_platform_error("Access is denied. (os error 5)", ErrorCodeKind::Win32, 5);
    // context is called on the moved-from error, and the code kind and code must come along into
    // the wrapper.
    Error wrapped = std::move(e).context("save");
    EXPECT_EQ(wrapped.code_kind, ErrorCodeKind::Win32);
    EXPECT_EQ(wrapped.code, 5u);
    EXPECT_EQ(one_line(wrapped), "save: Access is denied. (os error 5)");
}
