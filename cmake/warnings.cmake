# Flags for the project's own targets. Exact float results need no contraction
# into fused multiply-adds and no fast-math.
add_library(zandroval_flags INTERFACE)
target_compile_options(zandroval_flags INTERFACE
  -Wall -Wextra -Werror -ffp-contract=off -fno-fast-math)
if(WIN32)
  target_compile_definitions(zandroval_flags INTERFACE
    UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  target_link_options(zandroval_flags INTERFACE -static)
endif()
