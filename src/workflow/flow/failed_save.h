#pragma once
// How the after-capture flow reports a capture file it could not write. The copy
// to the clipboard does not depend on the file, so the report also says where the
// picture went: a save folder on a stick that was pulled, a read-only folder or a
// folder that Windows guards must not lose the capture without a word.
#include <optional>
#include <string_view>

#include "core/base/error.h"

// "Could not save to {folder}: {cause}", then ". The picture is on the clipboard."
// when copied succeeded, or ". The picture could not be copied either: {copy error}"
// when it failed; nothing more when no copy was made (nullopt). The error is a
// failure of a step after the capture.
Error failed_save_error(std::u16string_view folder, Error cause, const std::optional<Status>& copied);
