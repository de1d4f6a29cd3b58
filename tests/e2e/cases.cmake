# The end-to-end cases and the examples as tests of PROGRAM, the Linux
# build's program or the Windows build's under Wine (windows/tests.cmake).
# A test named in VANTORELL_SKIPPED_TESTS is added but disabled.

# Every folder below CASES that holds a "cmd" file is one end-to-end case,
# named PREFIX/ and its folder: the real binary runs in a scratch directory
# and its files and console are compared byte for byte with the case's
# expectations.
function(vantorell_add_cases program cases prefix)
  file(GLOB_RECURSE cmd_files CONFIGURE_DEPENDS ${cases}/*/cmd)
  foreach(cmd_file ${cmd_files})
    get_filename_component(case_dir ${cmd_file} DIRECTORY)
    file(RELATIVE_PATH case_name ${cases} ${case_dir})
    set(name ${prefix}/${case_name})
    add_test(NAME ${name}
             COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run_case.sh ${program} ${case_dir})
    if(name IN_LIST VANTORELL_SKIPPED_TESTS)
      set_tests_properties(${name} PROPERTIES DISABLED TRUE)
    endif()
  endforeach()
endfunction()

# Every example that ships with an .expected document must keep producing it.
function(vantorell_add_examples program)
  file(GLOB templates CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.txt)
  foreach(template ${templates})
    get_filename_component(example ${template} NAME_WE)
    if(EXISTS ${CMAKE_SOURCE_DIR}/examples/${example}.expected)
      add_test(NAME examples/${example}
               COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run_example.sh ${program} ${template})
      # Under --check the same runs are clean and write nothing.
      add_test(NAME examples/${example}/check
               COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run_example.sh ${program} ${template}
                       check)
    endif()
  endforeach()
endfunction()
