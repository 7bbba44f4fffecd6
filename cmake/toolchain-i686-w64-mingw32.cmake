# Cross-build for 32-bit Windows with the MinGW-w64 i686 toolchain.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KWU_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-w64.cmake)
