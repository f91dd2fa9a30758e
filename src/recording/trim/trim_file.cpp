#include "recording/trim/trim_file.h"

#include <algorithm>

Status check_trim_range(std::int64_t start, std::int64_t end) {
    if (end <= std::max<std::int64_t>(start, 0)) {
        return fail(make_error("empty trim range", make_error(fmt::format("from {} to {}", start, end))));
    }
    return {};
}

std::u16string temporary_trim_path(const std::u16string& destination) {
    constexpr std::u16string_view partial = u".partial.mp4";
    std::u16string stem = destination;
    if (stem.size() >= 4) {
        std::u16string tail = stem.substr(stem.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; });
        if (tail == u".mp4") stem.resize(stem.size() - 4);
    }
    return stem + std::u16string(partial);
}

Status write_through_temporary(const std::u16string& destination, const TrimFileOps& ops,
                               const std::function<Status(const std::u16string& temporary)>& write) {
    const std::u16string temporary = temporary_trim_path(destination);
    Status written = write(temporary);
    if (written) {
        written = ops.replace(temporary, destination);
        if (!written) written = fail(std::move(written).error().context("replace trim destination"));
    }
    // The write's error is the one to report; a failed clean-up adds nothing to it.
    if (!written) (void)ops.remove(temporary);
    return written;
}
