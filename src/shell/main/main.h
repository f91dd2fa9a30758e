#pragma once
#include "core/base/error.h"

namespace zandroval {

// Prepares the process, then runs one developer command (when there are arguments)
// or the tray program. The entry point reports an error and exits with code 1.
Status main();

}  // namespace zandroval
