// The one launcher behind run_process, run_unix_program and RunningProcess: where a
// child's standard output and error land, merged or apart, with more output than a
// pipe holds, so a stream left unread would stall the child; and a Linux program is
// waited for, though Wine hands back nothing to wait on.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/process_win.h"
#include "support/running_process_win.h"

namespace {

using namespace std::chrono_literals;

constexpr int lines = 3000;
constexpr wchar_t cmd[] = L"C:\\windows\\system32\\cmd.exe";

// Numbered lines on standard output, "err" on standard error between them and
// after them.
const std::vector<std::wstring> chatty = {
    L"/c", L"echo err>&2& (for /l %i in (1,1," + std::to_wstring(lines) + L") do @echo line %i)& echo err>&2"};

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
}

struct Collected {
    std::optional<DWORD> exit_code;
    std::string error;
    std::string output;
};

TEST(Launcher, MergesOrSeparatesTheStreamsOfEitherLauncher) {
    struct Case {
        const char* name;
        bool waits;
        Output output;
    };
    const Case cases[] = {
        {"run_process, merged", true, Output::merged},
        {"run_process, separate", true, Output::separate},
        {"RunningProcess, merged", false, Output::merged},
        {"RunningProcess, separate", false, Output::separate},
    };
    for (const Case& c : cases) {
        Collected got;
        if (c.waits) {
            const ProcessResult run = run_process(cmd, chatty, 60s, c.output);
            EXPECT_FALSE(run.timed_out) << c.name;
            got = {run.exit_code, run.stderr_text, run.stdout_text};
        } else {
            auto process = RunningProcess::start(cmd, chatty, c.output);
            ASSERT_NE(process, nullptr) << c.name;
            got.exit_code = process->wait_for_exit(60s);
            got.error = process->output();
            got.output = process->standard_output();
        }
        EXPECT_EQ(got.exit_code, std::optional<DWORD>(0)) << c.name;
        const std::string last = "line " + std::to_string(lines) + "\r\n";
        if (c.output == Output::merged) {
            EXPECT_EQ(got.output, "") << c.name;
            EXPECT_EQ(count(got.error, "line "), std::size_t(lines)) << c.name;
            // Interleaved as written: an error line first, one after the last output line.
            EXPECT_TRUE(got.error.starts_with("err")) << c.name << ": " << got.error.substr(0, 40);
            EXPECT_NE(got.error.find(last + "err"), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(count(got.output, "line "), std::size_t(lines)) << c.name;
            EXPECT_TRUE(got.output.starts_with("line 1\r\n")) << c.name;
            EXPECT_TRUE(got.output.ends_with(last)) << c.name;
            EXPECT_EQ(count(got.error, "err"), 2u) << c.name << ": " << got.error;
            EXPECT_EQ(count(got.error, "line "), 0u) << c.name;
        }
    }
}

// With no standard error the child's errors go nowhere; its output still comes.
TEST(Launcher, WithoutAStandardErrorOnlyTheOutputIsCollected) {
    const ProcessResult run = run_process(cmd, chatty, 60s, Output::without_error);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(count(run.stdout_text, "line "), std::size_t(lines));
    EXPECT_EQ(count(run.stdout_text, "err"), 0u);
    EXPECT_EQ(run.stderr_text, "");
}

TEST(Launcher, AProgramThatCannotStart) {
    const ProcessResult run = run_process(L"C:\\no such folder\\missing.exe", {});
    EXPECT_EQ(run.exit_code, DWORD(-1));
    EXPECT_EQ(RunningProcess::start(L"C:\\no such folder\\missing.exe", {}, Output::separate), nullptr);
}

TEST(Launcher, ALinuxProgramIsWaitedForWithItsOutputAndExitCode) {
    // It writes only after a pause: a run that does not wait sees nothing.
    const std::vector<std::wstring> late = {L"-c", L"sleep 1; echo out; echo err >&2; exit 3"};
    for (Output output : {Output::merged, Output::separate}) {
        const ProcessResult run = run_unix_program("/usr/bin/sh", late, 20s, output);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, 3u);
        if (output == Output::merged) {
            EXPECT_EQ(run.stderr_text, "out\nerr\n");
            EXPECT_EQ(run.stdout_text, "");
        } else {
            EXPECT_EQ(run.stderr_text, "err\n");
            EXPECT_EQ(run.stdout_text, "out\n");
        }
    }
}

TEST(Launcher, ALinuxProgramIsStoppedAtItsTimeoutOrReportedMissing) {
    const ProcessResult slow = run_unix_program("/usr/bin/sleep", {L"60"}, 1s);
    EXPECT_TRUE(slow.timed_out);
    EXPECT_EQ(slow.exit_code, 124u);

    const ProcessResult missing = run_unix_program("/no/such/program", {});
    EXPECT_FALSE(missing.timed_out);
    EXPECT_EQ(missing.exit_code, 127u) << missing.stderr_text;
}

}  // namespace
