# The Windows build (the `windows` preset, cmake/windows-toolchain.cmake):
# one vantorell.exe that needs no DLL beyond those every Windows has, its
# arguments read as UTF-16 by wmain (src/windows_main.cpp).
target_sources(vantorell PRIVATE ${CMAKE_SOURCE_DIR}/src/windows_main.cpp)
target_link_options(vantorell PRIVATE -static -municode)
# Windows 7's calls are the oldest the platform uses.
target_compile_definitions(vantorell_core PUBLIC _WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)

# The package: `cpack --preset windows` makes vantorell-VERSION-win64.zip, one
# folder holding the program, the README, the licence, the changes, the
# examples and the manual page as text (groff, from doc/vantorell.1), all in
# the component `windows`, which alone goes into the zip.
find_program(VANTORELL_GROFF groff)
if(VANTORELL_GROFF)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/vantorell.txt
                     COMMAND ${VANTORELL_GROFF} -man -Tutf8 -P-cbou ${CMAKE_SOURCE_DIR}/doc/vantorell.1 >
                             ${CMAKE_BINARY_DIR}/vantorell.txt
                     DEPENDS ${CMAKE_SOURCE_DIR}/doc/vantorell.1 VERBATIM)
  add_custom_target(manual_page_text ALL DEPENDS ${CMAKE_BINARY_DIR}/vantorell.txt)
  install(FILES ${CMAKE_BINARY_DIR}/vantorell.txt DESTINATION . COMPONENT windows)
else()
  message(WARNING "groff not found: the Windows package will lack the manual page as text")
endif()
install(TARGETS vantorell RUNTIME DESTINATION . COMPONENT windows)
install(FILES README.md LICENSE CHANGELOG.md DESTINATION . COMPONENT windows)
install(DIRECTORY examples DESTINATION . COMPONENT windows)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};windows;/")
# Read by cpack after the settings of the Linux packages, which it undoes.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/windows_package.cmake)
