# Run by cpack on the files staged for a package, before it is made.
#
# The .deb gets what Debian asks of a package: the manual page and the
# changelog compressed (gzip -9n: no name or time stamp, so the same bytes on
# every build), the licence as a machine-readable copyright file in place of
# LICENSE, and no .comment section in the program. The .tar.gz is unpacked
# at a prefix of the user's choosing; its manual page names the configured one.
set(root "${CPACK_TEMPORARY_DIRECTORY}")
if(CPACK_GENERATOR STREQUAL "DEB")
  string(APPEND root "${CPACK_PACKAGING_INSTALL_PREFIX}")
endif()
set(docdir "${root}/${CPACK_VANTORELL_DOCDIR}")
set(page "${root}/${CPACK_VANTORELL_MANDIR}/man1/vantorell.1")

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  file(READ "${page}" text)
  string(REPLACE "${CPACK_TEMPORARY_DIRECTORY}/" "${CPACK_VANTORELL_PREFIX}/" text "${text}")
  file(WRITE "${page}" "${text}")
  return()
endif()

function(compress file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9nf ${file} failed")
  endif()
endfunction()

compress("${page}")

# The changelog in Debian's format, made from CHANGELOG.md, which stays beside it.
execute_process(COMMAND awk -v "package=${CPACK_PACKAGE_NAME}" -v "maintainer=${CPACK_PACKAGE_CONTACT}"
                        -f "${CMAKE_CURRENT_LIST_DIR}/debian_changelog.awk" "${docdir}/CHANGELOG.md"
                OUTPUT_FILE "${docdir}/changelog" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the Debian changelog could not be made from CHANGELOG.md")
endif()
compress("${docdir}/changelog")

# The copyright file in the machine-readable format, from LICENSE: its
# copyright line, and the licence's text as the format indents it.
file(STRINGS "${docdir}/LICENSE" license)
set(holders "")
set(text "")
foreach(line IN LISTS license)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(holders "${CMAKE_MATCH_1}")
  elseif(holders STREQUAL "")
    continue()  # the licence's name, above the copyright line
  elseif(line STREQUAL "")
    string(APPEND text " .\n")
  else()
    string(APPEND text " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" text "${text}")
if(holders STREQUAL "")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) ...'")
endif()
file(WRITE "${docdir}/copyright"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${CPACK_PACKAGE_NAME}\n"
     "Upstream-Contact: ${CPACK_PACKAGE_CONTACT}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holders}\n"
     "License: Expat\n"
     "${text}")
file(REMOVE "${docdir}/LICENSE")

execute_process(COMMAND "${CPACK_VANTORELL_OBJCOPY}" --remove-section=.comment
                        "${root}/${CPACK_VANTORELL_BINDIR}/vantorell" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objcopy could not remove the .comment section of the program")
endif()
