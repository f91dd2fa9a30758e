/*
 * Checks how quote_text escapes operands for messages, and the text of the unknown-argument error
 * including the usage line.
 */
#include "shell/main/cli.h"

#include <gtest/gtest.h>

TEST(Cli, QuotesLikeTheMessagesShowOperands) {
    EXPECT_EQ(quote_text("Notepad"), "\"Notepad\"");
    EXPECT_EQ(quote_text("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(quote_text("\t\n\r"), "\"\\t\\n\\r\"");
    EXPECT_EQ(quote_text(std::string("\x01\x7f", 2)), "\"\\u{1}\\u{7f}\"");
    // Non-ASCII characters are kept as they are.
    EXPECT_EQ(quote_text("\u00e9t\u00e9"), "\"\u00e9t\u00e9\"");
}

TEST(Cli, UnknownArgumentNamesItAndGivesTheUsage) {
    EXPECT_EQ(one_line(unknown_argument_error("-h")),
              "unknown argument \"-h\"; usage: zandroval [--once [--window <title-substring>] "
              "[--pick <1-6>] [--overlay] | --take-printscreen | --restore-printscreen]");
}
