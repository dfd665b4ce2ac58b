# Installs the build twice and checks what the desktop and the package need:
# - as the package is made (prefix /usr below a DESTDIR): the tree is exactly the package's file list
#   (package/PackageFiles.txt), bin/tessaromedia is a link to the program beside its data folders, and
#   the desktop entry starts that command;
# - as a real install into a prefix: the desktop entry validates and the MIME database the install
#   refreshed knows both project globs.
#   cmake -DBUILD=<build folder> -DSOURCE=<source folder> -DPREFIX=<empty folder> -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.25)
# A folder of this run's own below PREFIX: two runs of the suite in one build folder at once do not
# install over each other.
string(RANDOM LENGTH 12 tm_run_tag)
set(PREFIX ${PREFIX}/${tm_run_tag})
file(REMOVE_RECURSE ${PREFIX})
set(staged ${PREFIX}/staged)
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${staged} ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install with DESTDIR failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${staged}/usr -DLIST=${SOURCE}/package/PackageFiles.txt
                        -P ${SOURCE}/package/CheckFileList.cmake RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed tree is not the package's file list")
endif()
if(NOT IS_SYMLINK ${staged}/usr/bin/tessaromedia)
  message(FATAL_ERROR "bin/tessaromedia is no link")
endif()
file(READ_SYMLINK ${staged}/usr/bin/tessaromedia target)
if(NOT target STREQUAL "../lib/tessaromedia/TessaroMEDIA")
  message(FATAL_ERROR "bin/tessaromedia points at ${target}, not at the program beside its data")
endif()
file(STRINGS ${staged}/usr/share/applications/com.vlmsoftware.TessaroMEDIA.desktop exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=tessaromedia %f")
  message(FATAL_ERROR "the desktop entry starts '${exec}', not the installed command")
endif()

set(real ${PREFIX}/real)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${real} RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
execute_process(COMMAND desktop-file-validate ${real}/share/applications/com.vlmsoftware.TessaroMEDIA.desktop
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0 OR out MATCHES "error")
  message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
file(READ ${real}/share/mime/globs2 globs)
if(NOT globs MATCHES "application/x-tessaromedia-project:\\*\\.prjnsp" OR
   NOT globs MATCHES "application/x-tessaromedia-project:\\*\\.prjsp")
  message(FATAL_ERROR "the MIME database lacks the project globs")
endif()
file(REMOVE_RECURSE ${PREFIX})
