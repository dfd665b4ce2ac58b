# moc runs through cmake/moc-cache.cmake, which answers a header whose inputs it has seen before from its
# cache (see there). tm_moc_cache(<directory>) sets it for every target in and below the directory
# that runs moc. Needs tm_targets_below (cmake/Unity.cmake).

function(tm_moc_cache directory)
  if(NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  if(NOT moc)
    foreach(config RELEASE RELWITHDEBINFO NONE)
      get_target_property(moc Qt6::moc IMPORTED_LOCATION_${config})
      if(moc)
        break()
      endif()
    endforeach()
  endif()
  if(NOT moc)
    return()
  endif()
  # AUTOMOC takes one program without arguments: a launcher in the build folder names the rest.
  set(launcher ${CMAKE_BINARY_DIR}/moc-cache)
  file(CONFIGURE OUTPUT ${launcher} CONTENT
"#!/bin/sh
exec \"${CMAKE_COMMAND}\" -P \"${PROJECT_SOURCE_DIR}/cmake/moc-cache.cmake\" -- \"${moc}\" \"${PROJECT_SOURCE_DIR}\" \"${CMAKE_BINARY_DIR}\" \"$@\"
" @ONLY)
  file(CHMOD ${launcher} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
  tm_targets_below(${directory} targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE ${launcher})
    endif()
  endforeach()
endfunction()
