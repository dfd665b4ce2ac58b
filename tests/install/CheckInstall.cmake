# Installs the build into a temporary prefix and checks the files the desktop needs:
#   cmake -DBUILD=<build folder> -DPREFIX=<empty folder> -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE result
                OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(f lib/TessaroMEDIA/TessaroMEDIA bin/TessaroMEDIA share/applications/com.vlmsoftware.TessaroMEDIA.desktop
          share/mime/packages/com.vlmsoftware.TessaroMEDIA.xml lib/TessaroMEDIA/Data lib/TessaroMEDIA/Transitions
          share/icons/hicolor/16x16/apps/com.vlmsoftware.TessaroMEDIA.png
          share/icons/hicolor/256x256/apps/com.vlmsoftware.TessaroMEDIA.png
          share/icons/hicolor/48x48/mimetypes/com.vlmsoftware.TessaroMEDIA-project.png)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "missing after the install: ${f}")
  endif()
endforeach()
if(NOT IS_SYMLINK ${PREFIX}/bin/TessaroMEDIA)
  message(FATAL_ERROR "bin/TessaroMEDIA is no link")
endif()
execute_process(COMMAND desktop-file-validate ${PREFIX}/share/applications/com.vlmsoftware.TessaroMEDIA.desktop
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0 OR out MATCHES "error")
  message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
file(READ ${PREFIX}/share/mime/globs2 globs)
if(NOT globs MATCHES "application/x-tessaromedia-project:\\*\\.prjnsp" OR
   NOT globs MATCHES "application/x-tessaromedia-project:\\*\\.prjsp")
  message(FATAL_ERROR "the MIME database lacks the project globs")
endif()
file(REMOVE_RECURSE ${PREFIX})
