#include "core/base/replace_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/base/utf.h"

namespace {

const std::u16string destination = u"C:\\Pictures\\zandroval-20240131-235959026-aurora.png";

// A folder in memory with files by name, and a log of the calls made on it.
struct FakeFolder {
    std::map<std::u16string, std::string> files;
    std::vector<std::string> calls;
    // The step that fails, with the error it gives.
    std::optional<std::string> create_fails, write_fails, replace_fails, remove_fails;
    // How many names in a row are taken by a stale file.
    int taken = 0;

    ReplaceFileOps ops() {
        return {
            .create_new = [this](const std::u16string& path) -> Result<bool> {
                calls.push_back("create " + utf16_to_utf8_lossy(path));
                if (create_fails) return fail(*create_fails);
                if (taken > 0) {
                    --taken;
                    files[path] = "stale";
                    return false;
                }
                if (files.contains(path)) return false;
                files[path] = "";
                return true;
            },
            .remove = [this](const std::u16string& path) -> Status {
                calls.push_back("remove " + utf16_to_utf8_lossy(path));
                if (remove_fails) return fail(*remove_fails);
                files.erase(path);
                return {};
            },
            .replace = [this](const std::u16string& from, const std::u16string& to) -> Status {
                calls.push_back("replace " + utf16_to_utf8_lossy(from));
                if (replace_fails) return fail(*replace_fails);
                files[to] = files[from];
                files.erase(from);
                return {};
            },
            .process_id = 4242,
        };
    }

    Status save(const std::string& content) { return save(content, ops()); }
    Status save(const std::string& content, const ReplaceFileOps& with) {
        return write_via_temporary(destination, with, [&](const std::u16string& temporary) -> Status {
            calls.push_back("write " + utf16_to_utf8_lossy(temporary));
            // A write that fails has written part of the file.
            files[temporary] = write_fails ? content.substr(0, 3) : content;
            if (write_fails) return fail(make_error("write png", make_error(*write_fails)));
            return {};
        });
    }

    // The files other than the destination and stale ones.
    std::vector<std::u16string> leftovers() const {
        std::vector<std::u16string> left;
        for (const auto& [name, content] : files)
            if (name != destination && content != "stale") left.push_back(name);
        return left;
    }
};

bool temporary_name(const std::string& path) {
    const std::string stem = utf16_to_utf8_lossy(destination) + ".4242-";
    return path.starts_with(stem) && path.ends_with(".partial") &&
           path.substr(stem.size(), path.size() - stem.size() - 8).find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

// Every step that can fail: the destination keeps what it held, no temporary file
// stays, and the error is the failed step's own, text for text.
TEST(ReplaceFile, AFailureAtAnyStepLeavesNoFileAndKeepsItsError) {
    struct Case {
        const char* step;
        std::optional<std::string> FakeFolder::*fails;
        std::string given;
        bool remove_fails;
        std::vector<std::string> call_kinds;
        std::string error;
    };
    const std::vector<std::string> written{"create", "write", "remove"};
    const std::vector<std::string> moved{"create", "write", "replace", "remove"};
    const Case cases[] = {
        {"create", &FakeFolder::create_fails, "access denied", false, {"create"}, "access denied"},
        {"write", &FakeFolder::write_fails, "disk full", false, written, "write png: disk full"},
        {"move", &FakeFolder::replace_fails, "is a folder", false, moved, "is a folder"},
        // The clean-up fails as well: the first failure is still the one reported.
        {"write and delete", &FakeFolder::write_fails, "disk full", true, written, "write png: disk full"},
    };
    for (const Case& c : cases) {
        for (bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(c.step) + (earlier ? ", over an earlier file" : ""));
            FakeFolder folder;
            if (earlier) folder.files[destination] = "earlier picture";
            folder.*c.fails = c.given;
            if (c.remove_fails) folder.remove_fails = "sharing violation";
            Status saved = folder.save("new picture");
            ASSERT_FALSE(saved);
            EXPECT_EQ(one_line(saved.error()), c.error);
            std::vector<std::string> kinds;
            for (const std::string& call : folder.calls) kinds.push_back(call.substr(0, call.find(' ')));
            EXPECT_EQ(kinds, c.call_kinds);
            if (!c.remove_fails) {
                EXPECT_TRUE(folder.leftovers().empty());
            }
            ASSERT_EQ(folder.files.contains(destination), earlier);
            if (earlier) {
                EXPECT_EQ(folder.files[destination], "earlier picture");
            }
        }
    }
}

TEST(ReplaceFile, TheTemporaryFileIsNewBesideTheDestinationAndReplacesIt) {
    FakeFolder folder;
    folder.files[destination] = "earlier picture";
    ASSERT_TRUE(folder.save("new picture"));
    EXPECT_EQ(folder.files[destination], "new picture");
    EXPECT_TRUE(folder.leftovers().empty());
    ASSERT_EQ(folder.calls.size(), 3u);
    const std::string temporary = folder.calls[0].substr(7);
    EXPECT_TRUE(temporary_name(temporary)) << temporary;
    EXPECT_EQ(folder.calls[1], "write " + temporary);
    EXPECT_EQ(folder.calls[2], "replace " + temporary);

    // Two saves in the same millisecond get two names; a name a stale file holds is
    // passed over.
    FakeFolder again;
    again.taken = 2;
    ASSERT_TRUE(again.save("first"));
    ASSERT_TRUE(again.save("second"));
    std::vector<std::string> created;
    for (const std::string& call : again.calls)
        if (call.starts_with("create ")) created.push_back(call.substr(7));
    ASSERT_EQ(created.size(), 4u);
    for (std::size_t i = 0; i < created.size(); ++i) {
        EXPECT_TRUE(temporary_name(created[i])) << created[i];
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(created[i], created[j]);
    }
    EXPECT_EQ(again.calls[3], "write " + created[2]);
    EXPECT_EQ(again.files[destination], "second");

    // Nothing but stale names: an error, and nothing written or deleted.
    FakeFolder full;
    full.taken = 1000;
    Status saved = full.save("new");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().outermost(), "every temporary name is taken");
    for (const std::string& call : full.calls) EXPECT_TRUE(call.starts_with("create ")) << call;
}

TEST(ReplaceFile, TemporaryPathKeepsTheFolderAndAnEnding) {
    EXPECT_EQ(temporary_path(u"C:\\v\\rec-trim.mp4", 17, 3, u".mp4"), u"C:\\v\\rec-trim.mp4.17-3.partial.mp4");
    EXPECT_EQ(temporary_path(u"C:\\a\\config.json", 4294967295u, 18446744073709551615ull),
              u"C:\\a\\config.json.4294967295-18446744073709551615.partial");
}

namespace {

using namespace std::chrono_literals;

// The folder's move behind the retry, with a fake clock that only the pauses and
// the tries themselves advance. The first `blocked` tries fail with `code`.
struct BlockedMove {
    FakeFolder folder;
    std::uint32_t code = 0;
    int blocked = 0;
    std::chrono::nanoseconds try_takes{0};
    std::chrono::nanoseconds clock{0};
    std::vector<std::chrono::nanoseconds> tries;  // when each try began
    std::vector<std::chrono::nanoseconds> pauses;

    Status save() {
        ReplaceFileOps ops = folder.ops();
        ops.replace = retrying_replace(
            [this, move = ops.replace](const std::u16string& from, const std::u16string& to) -> Status {
                tries.push_back(clock);
                clock += try_takes;
                if (int(tries.size()) <= blocked) {
                    return fail(
                        make_platform_error(fmt::format("refused (os error {})", code), ErrorCodeKind::Win32, code));
                }
                return move(from, to);
            },
            {
                .now = [this] { return clock; },
                .sleep =
                    [this](std::chrono::nanoseconds pause) {
                        pauses.push_back(pause);
                        clock += pause;
                    },
            });
        return folder.save("new picture", ops);
    }
};

std::vector<std::chrono::nanoseconds> ms(std::initializer_list<int> values) {
    std::vector<std::chrono::nanoseconds> out;
    for (int v : values) out.push_back(std::chrono::milliseconds(v));
    return out;
}

}  // namespace

// A scanner or sync client that holds the new file for a moment: the move is tried
// again after growing pauses, for at most two seconds from the first try; any other
// failure ends it at once. A move that still fails gives its own error and leaves no
// temporary file; the earlier picture stays.
TEST(ReplaceFile, AMoveThatAnotherProgramHoldsUpIsTriedAgainForAtMostTwoSeconds) {
    constexpr std::uint32_t access_denied = 5, sharing_violation = 32, lock_violation = 33, path_not_found = 3;
    struct Case {
        const char* what;
        std::uint32_t code;
        int blocked;
        std::chrono::nanoseconds try_takes;
        bool moved;
        std::vector<std::chrono::nanoseconds> pauses;
    };
    const auto forever = ms({10, 20, 40, 80, 160, 200, 200, 200, 200, 200, 200, 200, 200, 90});
    const Case cases[] = {
        {"access denied three times", access_denied, 3, 0ns, true, ms({10, 20, 40})},
        {"sharing violation three times", sharing_violation, 3, 0ns, true, ms({10, 20, 40})},
        {"lock violation three times", lock_violation, 3, 0ns, true, ms({10, 20, 40})},
        {"blocked until after the pauses grew to their longest", sharing_violation, 8, 0ns, true,
         ms({10, 20, 40, 80, 160, 200, 200, 200})},
        {"held longer than two seconds", sharing_violation, 1000, 0ns, false, forever},
        // The limit counts from the first try, the tries' own time included.
        {"held, each try taking 700 ms", access_denied, 1000, 700ms, false, ms({10, 20})},
        {"another error", path_not_found, 1000, 0ns, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockedMove move;
        move.code = c.code;
        move.blocked = c.blocked;
        move.try_takes = c.try_takes;
        move.folder.files[destination] = "earlier picture";
        Status saved = move.save();
        EXPECT_EQ(move.pauses, c.pauses);
        EXPECT_EQ(move.tries.size(), c.pauses.size() + 1);
        EXPECT_TRUE(move.folder.leftovers().empty());
        if (c.moved) {
            ASSERT_TRUE(saved) << one_line(saved.error());
            EXPECT_EQ(move.folder.files[destination], "new picture");
            continue;
        }
        ASSERT_FALSE(saved);
        EXPECT_EQ(one_line(saved.error()), fmt::format("refused (os error {})", c.code));
        EXPECT_EQ(saved.error().code, c.code);
        EXPECT_EQ(move.folder.files[destination], "earlier picture");
        // The final try comes at the limit, not after it.
        if (c.try_takes == 0ns && !c.pauses.empty()) {
            EXPECT_EQ(move.tries.back(), move_retry_limit);
        }
    }
}
