# Every binary of the build is hardened as Debian hardens its packages, the game and the server
# alike (both read replay files from anywhere): a stack protector, fortified libc calls, a
# read-only relocation table bound at start-up, and position-independent executables.
option(RO_HARDEN "Harden the binaries: stack protector, FORTIFY, full RELRO, PIE" ON)
if(NOT RO_HARDEN)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong)
# FORTIFY checks only what the optimiser can size, and warns without optimisation: the optimised
# builds get it, the Debug build not. Nor does the sanitizer build, whose own checks replace it
# (AddressSanitizer does not see through the fortified calls). Undefined first, so a compiler or
# environment that already sets a level does not warn of a redefinition.
if(NOT RO_SANITIZE)
  add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()

add_link_options(-Wl,-z,relro -Wl,-z,now)
