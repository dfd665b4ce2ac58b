# Installs the build as the package is made (prefix /usr below a DESTDIR) and runs export-check on the
# program through the installed bin/tessaromedia link.
#   cmake -DBUILD=<build> -DSOURCE=<source> -DPREFIX=<empty folder> -DMAKER=<tm_make_two_clip_project>
#         -P CheckInstalledExport.cmake
cmake_minimum_required(VERSION 3.25)
# A folder of this run's own below PREFIX: two runs of the suite in one build folder at once do not
# install over each other.
string(RANDOM LENGTH 12 tm_run_tag)
set(PREFIX ${PREFIX}/${tm_run_tag})
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${PREFIX}/staged ${CMAKE_COMMAND} --install ${BUILD}
                        --prefix /usr RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install with DESTDIR failed: ${result}")
endif()
execute_process(COMMAND ${SOURCE}/tests/install/export-check ${PREFIX}/staged/usr/bin/tessaromedia ${MAKER}
                        ${PREFIX}/work RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed program did not export the project")
endif()
file(REMOVE_RECURSE ${PREFIX})
