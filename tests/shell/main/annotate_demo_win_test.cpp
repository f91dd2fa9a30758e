// zandroval.exe --annotate-demo without a window to work on.
#include <gtest/gtest.h>

#include "support/process_win.h"

// Each run must exit with code 1, and the first stderr line must be "Error: " followed by the
// message. The second case shows the unmatched title quoted as given.
TEST(AnnotateDemoCommand, MissingOrUnmatchedTitleFailsWithItsMessage) {
    struct Case {
        std::vector<std::wstring> args;
        std::string first_line;
    };
    const Case cases[] = {
        {{L"--annotate-demo"}, "Error: --annotate-demo needs a title substring"},
        {{L"--annotate-demo", L"zandroval no such window Qz7"},
         "Error: no visible window matching \"zandroval no such window Qz7\""},
    };
    for (const Case& c : cases) {
        ProcessResult run = run_process(zandroval_exe(), c.args);
        ASSERT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, 1u);
        EXPECT_EQ(first_line(run.stderr_text), c.first_line);
    }
}
