/*
 * Tests parse_dev_command, which turns an argument list into a DevCommand of one kind with its
 * operands, or refuses it with an error whose one-line text is compared whole. Every parse gets a
 * fresh lookup() whose foreground is handle 11 and which resolves only the title "note", to handle
 * 22. Only "--once" fills the once options, reading and resolving them during the parse itself, so
 * a bad title fails the parse before any command runs.
 */
#include "shell/main/dev_command.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/main/cli.h"

namespace {

// The handle lookup() reports as the foreground window; "--once" without "--window" must target
// it.
const WindowHandle foreground{11};
const WindowHandle notes{22};

// The lambda compares the title whole, so "note" alone resolves and any other title, such as
// "Nothing", yields no window.
OnceLookup lookup() {
    return {foreground, [](std::string_view title) -> std::optional<WindowHandle> {
                if (title == "note") return notes;
                return std::nullopt;
            }};
}

// Expected text for an unrecognised first argument: the argument quoted, with a line feed written
// as \n as the cases show, then usage_text.
std::string usage_error(std::string_view quoted) { return fmt::format("unknown argument {}; {}", quoted, usage_text); }

// Every command name with the operands it needs, and every way an argument list
// can be refused before a command runs.
TEST(DevCommand, ArgumentListsFromOneTable) {
    using K = DevCommandKind;
    struct Case {
        std::vector<std::string> args;
        // An empty kind means the parse must fail with exactly this error text.
        std::optional<K> kind;  // none: an error
        std::string error;
        // Arguments after the command name; extras are kept, e.g. "--trim-test rec.mp4 x 2.5"
        // gives 3 and "--restore-printscreen ignored" gives 1.
        std::size_t operands = 0;
    };
    const Case cases[] = {
        {{"--once"}, K::Once, "", 0},
        {{"--ocr", "note"}, K::Ocr, "", 1},
        {{"--ocr"}, {}, "--ocr needs a title substring"},
        {{"--bench", "note", "extra"}, K::Bench, "", 2},
        {{"--bench"}, {}, "--bench needs a window title substring"},
        {{"--assets", "note", "out"}, K::Assets, "", 2},
        {{"--assets", "note"}, {}, "--assets <title substr> <outdir>"},
        {{"--assets"}, {}, "--assets <title substr> <outdir>"},
        {{"--scroll-test", "note"}, K::ScrollTest, "", 1},
        {{"--scroll-test"}, {}, "--scroll-test <title>"},
        {{"--annotate-demo", "note"}, K::AnnotateDemo, "", 1},
        {{"--annotate-demo"}, {}, "--annotate-demo needs a title substring"},
        {{"--spike-dpi", "x"}, K::SpikeDpi, "", 1},
        {{"--spike-dpi"}, {}, "--spike-dpi needs a window title substring"},
        {{"--trim-test", "rec.mp4"}, K::TrimTest, "", 1},
        {{"--trim-test", "rec.mp4", "x", "2.5"}, K::TrimTest, "", 3},
        {{"--trim-test"}, {}, "--trim-test <file> <a> <b>"},
        {{"--record-test"}, K::RecordTest, "", 0},
        {{"--record-test", "0"}, K::RecordTest, "", 1},
        {{"--icon"}, K::Icon, "", 0},
        {{"--icon", "out"}, K::Icon, "", 1},
        {{"--settings"}, K::Settings, "", 0},
        {{"--take-printscreen"}, K::TakePrintscreen, "", 0},
        {{"--restore-printscreen", "ignored"}, K::RestorePrintscreen, "", 1},
        // Names compare whole and case-sensitive.
        {{"-h"}, {}, usage_error("\"-h\"")},
        {{"--ONCE"}, {}, usage_error("\"--ONCE\"")},
        {{"--once-more"}, {}, usage_error("\"--once-more\"")},
        {{"--"}, {}, usage_error("\"--\"")},
        {{""}, {}, usage_error("\"\"")},
        {{"--set\ntings"}, {}, usage_error("\"--set\\ntings\"")},
        // "--once" reads its options at once, each title looked up as it is read.
        {{"--once", "--window"}, {}, "--window needs a title substring"},
        {{"--once", "--frobnicate"}, {}, "unknown flag \"--frobnicate\""},
        {{"--once", "--pick", "x"}, {}, "--pick needs a number: invalid digit found in string"},
        {{"--once", "--pick"}, {}, "--pick needs a number"},
        {{"--once", "--overlay", "--window", "Nothing"}, {}, "no visible window matching \"Nothing\""},
        {{"--once", "--window", "Nothing", "--frobnicate"}, {}, "no visible window matching \"Nothing\""},
    };
    for (const Case& c : cases) {
        // Many cases share a first argument, so a failure names only the command, not the whole
        // case.
        SCOPED_TRACE(c.args.front());
        Result<DevCommand> command = parse_dev_command(c.args, lookup());
        if (!c.kind) {
            ASSERT_FALSE(command);
            EXPECT_EQ(one_line(command.error()), c.error);
            continue;
        }
        // On an unexpected refusal, print the parser's message so the failing case shows why.
        ASSERT_TRUE(command) << one_line(command.error());
        EXPECT_EQ(command->kind, *c.kind);
        EXPECT_EQ(command->operands.size(), c.operands);
        // The once options must be present for "--once" and absent for every other kind.
        EXPECT_EQ(command->once.has_value(), *c.kind == K::Once);
    }
}

TEST(DevCommand, OnceCarriesItsOptions) {
    const std::vector<std::string> args = {"--once", "--window", "note", "--pick", "2", "--tweak"};
    Result<DevCommand> command = parse_dev_command(args, lookup());
    ASSERT_TRUE(command) << one_line(command.error());
    ASSERT_TRUE(command->once);
    EXPECT_EQ(command->once->target, notes);
    // "--pick 2" is stored as 1, so the pick is kept zero-based.
    EXPECT_EQ(command->once->pick, 1u);
    EXPECT_TRUE(command->once->tweak);
    EXPECT_FALSE(command->once->overlay);

    const std::vector<std::string> plain = {"--once"};
    // With no "--window", the target falls back to the foreground handle 11 from lookup().
    EXPECT_EQ(parse_dev_command(plain, lookup())->once->target, foreground);
}

}  // namespace
