/*
 * Refuses trim ranges with no time at or after 0, and sends a trim's output through a temporary
 * file, adding context when the final move fails.
 */
#include "recording/trim/trim_file.h"

#include <algorithm>

Status check_trim_range(std::int64_t start, std::int64_t end) {
    // Times before 0 hold nothing: start −5 with end 0 is empty, as is any end at or before start.
    if (end <= std::max<std::int64_t>(start, 0)) {
        return fail(make_error("empty trim range", make_error(fmt::format("from {} to {}", start, end))));
    }
    return {};
}

Status write_through_temporary(const std::u16string& destination, const TrimFileOps& ops,
                               const std::function<Status(const std::u16string& temporary)>& write) {
    ReplaceFileOps moving = ops;
    moving.replace = [&ops](const std::u16string& from, const std::u16string& to) -> Status {
        Status moved = ops.replace(from, to);
        if (!moved) return fail(std::move(moved).error().context("replace trim destination"));
        return moved;
    };
    return write_via_temporary(destination, moving, write, u".mp4");
}
