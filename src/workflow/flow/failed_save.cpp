#include "workflow/flow/failed_save.h"

#include <fmt/format.h>

#include "core/base/utf.h"

Error failed_save_error(std::u16string_view folder, Error cause, const std::optional<Status>& copied) {
    Error error = std::move(cause).context(fmt::format("Could not save to {}", utf16_to_utf8_lossy(folder)));
    // The sentence closes the one-line form, so it goes after the underlying error,
    // whose code and message stay as they came.
    if (copied && *copied) {
        error.chain.back() += ". The picture is on the clipboard.";
    } else if (copied) {
        error.chain.back() += fmt::format(". The picture could not be copied either: {:#}", copied->error());
    }
    return as_later_step(std::move(error));
}
