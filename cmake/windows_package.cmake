# Read by cpack for the Windows package (cmake/windows.cmake): the zip holds
# what the component `windows` installs as it is, so the staging that the
# Linux packages need (their manual page's paths, the .deb's files) is left out.
set(CPACK_PRE_BUILD_SCRIPTS "")
