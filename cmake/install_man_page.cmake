# Run by "cmake --install" and cpack: installs the manual page with the paths
# of its FILES and EXAMPLES sections, written for a /usr install in the
# source, made those of the prefix installed to. Expects MAN_PAGE (the
# source), MAN_DIR and DOC_DIR (as GNUInstallDirs gives them, relative to the
# prefix or absolute) beside the install's own CMAKE_INSTALL_PREFIX.
foreach(dir MAN_DIR DOC_DIR)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
file(READ "${MAN_PAGE}" page)
string(REPLACE "/usr/share/doc/vantorell" "${DOC_DIR}" page "${page}")
# A scratch name of this install's own, since installs to several prefixes may
# run at once from one build tree (the tests do).
string(SHA1 tag "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
get_filename_component(scratch "${MAN_PAGE}.${tag}" NAME)
set(scratch "${CMAKE_CURRENT_BINARY_DIR}/${scratch}")
file(WRITE "${scratch}" "${page}")
file(INSTALL DESTINATION "${MAN_DIR}/man1" TYPE FILE RENAME vantorell.1 FILES "${scratch}")
file(REMOVE "${scratch}")
