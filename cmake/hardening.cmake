# The program built as distributions build theirs: a position-independent
# executable, the C library's checked variants of string and memory functions
# (_FORTIFY_SOURCE, which needs optimisation), a stack protector, and every
# relocation bound at start so that the tables can be made read-only (full
# RELRO). The sanitizer and fuzzer presets switch it off: the sanitizers
# check every access themselves.
option(VANTORELL_HARDENING "Build with PIE, _FORTIFY_SOURCE, stack protector and full RELRO" ON)

if(VANTORELL_HARDENING)
  # -fPIE rather than CMake's POSITION_INDEPENDENT_CODE, which compiles the
  # static libraries with -fPIC: code made for a shared library, whose calls
  # between functions may be interposed and so are not inlined.
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
    message(FATAL_ERROR "the linker cannot make a position-independent executable; "
                        "configure with -DVANTORELL_HARDENING=OFF")
  endif()
  # Code built position-independent for shared objects (-fPIC) serves a PIE
  # as well, and -pie is for programs alone.
  add_compile_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:POSITION_INDEPENDENT_CODE>>>:-fPIE>"
                      -fstack-protector-strong)
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-pie>")
  # Level 2: level 3 also checks sizes known only at run time, which cost the
  # fields benchmark 13% more instructions. A level already given in CXXFLAGS
  # (a distribution's own) is left as it is.
  if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>")
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
