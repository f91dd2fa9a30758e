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

# ZANDROVAL_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer on every
# target; the first report ends the process with a failure.
option(ZANDROVAL_SANITIZE "Build with AddressSanitizer and UBSan" OFF)
if(ZANDROVAL_SANITIZE)
  set(sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(zandroval_flags INTERFACE ${sanitize_flags})
  target_link_options(zandroval_flags INTERFACE ${sanitize_flags})
endif()

# ZANDROVAL_FUZZ: the portable library instrumented for libFuzzer (Clang only), and
# the fuzz targets under fuzz/; no tests, no benchmarks.
option(ZANDROVAL_FUZZ "Build the libFuzzer targets" OFF)
if(ZANDROVAL_FUZZ)
  set(fuzz_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(zandroval_flags INTERFACE ${fuzz_flags} -fsanitize=fuzzer-no-link)
  target_link_options(zandroval_flags INTERFACE ${fuzz_flags})
endif()
