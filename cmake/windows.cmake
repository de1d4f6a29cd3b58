# The Windows build (the `windows` preset, cmake/windows-toolchain.cmake):
# one vantorell.exe that needs no DLL beyond those every Windows has, its
# arguments read as UTF-16 by wmain (src/windows_main.cpp).
target_sources(vantorell PRIVATE ${CMAKE_SOURCE_DIR}/src/windows_main.cpp)
target_link_options(vantorell PRIVATE -static -municode)
target_link_libraries(vantorell PRIVATE winspool)
# Windows 7's calls are the oldest the platform uses.
target_compile_definitions(vantorell_core PUBLIC _WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
