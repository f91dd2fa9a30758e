// End to end: the real zandroval.exe under Wine.
#include <gtest/gtest.h>

#include "support/process_win.h"

// The first stderr line must be "Error: " followed by the same unknown-argument text the parser
// builds, and the exit code must be 1.
TEST(Entry, UnknownArgumentExitsWithOneAndTheReport) {
    ProcessResult run = run_process(zandroval_exe(), {L"--frobnicate"});
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 1u);
    EXPECT_EQ(first_line(run.stderr_text),
              "Error: unknown argument \"--frobnicate\"; usage: zandroval [--once [--window "
              "<title-substring>] [--pick <1-6>] [--overlay] | --take-printscreen | "
              "--restore-printscreen]");
}

// The é and € come back unchanged in UTF-8 inside the quotes, showing the command line was read as
// UTF-16. Only the prefix up to the semicolon is compared.
TEST(Entry, ArgumentsArriveAsUtf16) {
    ProcessResult run = run_process(zandroval_exe(), {L"-\u00e9\u20ac"});
    EXPECT_EQ(run.exit_code, 1u);
    std::string expected = "Error: unknown argument \"-\u00e9\u20ac\";";
    EXPECT_EQ(first_line(run.stderr_text).substr(0, expected.size()), expected);
}
