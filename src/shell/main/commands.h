#pragma once
// The developer command line: exactly one command runs and the program ends.
#include <string>
#include <vector>

#include "core/base/error.h"

// args holds the arguments after the program name (at least one), as UTF-8.
Status run_developer_command(const std::vector<std::string>& args);
