# The folders of src/ from the bottom up. Each one's library links only the
# one below it (and so, through it, all those further down): a call from a
# folder into one above it has nothing to link against.
set(VANTORELL_LAYERS core builtins expr directives fields driver)

# Makes the static library PREFIX_LAYER of every folder.
function(vantorell_add_layers prefix)
  set(below "")
  foreach(layer IN LISTS VANTORELL_LAYERS)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/*.cpp)
    add_library(${prefix}_${layer} STATIC ${sources})
    target_include_directories(${prefix}_${layer} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    if(below)
      target_link_libraries(${prefix}_${layer} PUBLIC ${below})
    endif()
    set(below ${prefix}_${layer})
  endforeach()
endfunction()

# A static archive links whatever an object of the program defines, so a call
# that looks up can still link. The check links the objects of each folder
# once more as a shared object that must resolve every symbol it uses
# (-Wl,--no-undefined) from the shared objects of the folders below it and
# the system's libraries alone; target layer_check builds them all.
function(vantorell_check_layers prefix)
  set(below "")
  set(checks "")
  foreach(layer IN LISTS VANTORELL_LAYERS)
    set(check ${prefix}_${layer}_layer)
    add_library(${check} SHARED $<TARGET_OBJECTS:${prefix}_${layer}>)
    target_link_options(${check} PRIVATE -Wl,--no-undefined)
    if(below)
      target_link_libraries(${check} PUBLIC ${below})
    endif()
    set(below ${check})
    list(APPEND checks ${check})
  endforeach()
  add_custom_target(layer_check DEPENDS ${checks})
endfunction()
