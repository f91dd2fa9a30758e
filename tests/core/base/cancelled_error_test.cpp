/*
 * Checks that being cancelled belongs to the error value and not to its text. The kind survives
 * added contexts, wrapping as a cause and passing through a Status, while an error that only reads
 * "cancelled" is not treated as cancelled, and neither is a Win32 error.
 */
#include <gtest/gtest.h>

#include "core/base/error.h"

TEST(CancelledError, KindSurvivesContextsAndReportsAsAnError) {
    const Error cancelled = make_cancelled_error();
    EXPECT_TRUE(cancelled.is_cancelled());
    EXPECT_EQ(one_line(cancelled), "cancelled");
    EXPECT_EQ(report_form(cancelled), "Error: cancelled\n");

    const Error wrapped = make_error("reshoot", cancelled.context("scroll capture"));
    EXPECT_TRUE(wrapped.is_cancelled());
    EXPECT_EQ(one_line(wrapped), "reshoot: scroll capture: cancelled");
    const Status through = with_context(Status(fail(cancelled)), "outer");
    EXPECT_TRUE(through.error().is_cancelled());

    EXPECT_FALSE(make_error("cancelled").is_cancelled()) << "the text alone is no cancel";
    EXPECT_FALSE(make_platform_error("Access is denied. (os error 5)", ErrorCodeKind::Win32, 5).is_cancelled());
}
