#pragma once
// The message box that shows an error ending the program when the process has no
// standard error to write its report to (started from Explorer, a shortcut or the
// Run key): otherwise nobody would ever see it.
#include <cstdint>
#include <string>

#include "core/base/error.h"

enum class StartupBoxIcon : std::uint8_t { information, error };

struct StartupBox {
    std::string text;  // the error's one-line form, without the report's "Error: "
    StartupBoxIcon icon = StartupBoxIcon::error;
    friend bool operator==(const StartupBox&, const StartupBox&) = default;
};

inline constexpr char startup_box_caption[] = "Zandroval";

// A tray that runs already is news, not a failure: the information icon. Every
// other error gets the error icon.
StartupBox startup_error_box(const Error& error);
