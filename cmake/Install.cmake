# cmake --install, and the Debian package CPack makes from the same rules (scripts/package):
# - the program and its data folders under lib/tessaromedia/ (the program reads them beside its own
#   file, which /proc/self/exe names with the links resolved), the command bin/tessaromedia as a link
#   to it, and its manual page;
# - the desktop entry, the MIME package of the project files, the icons and the AppStream description
#   under share/, the copyright file (every third-party file shipped, with its licence) and the
#   changelog under share/doc/tessaromedia/.
# package/PackageFiles.txt lists what the package holds; tests/install/ checks the installed tree
# against it. With an empty DESTDIR (a real install) the desktop's MIME, entry and icon caches are
# refreshed; the package leaves that to the triggers of the packages that own the caches.
set(TM_INSTALL_PROGRAM_DIR lib/tessaromedia)
set(TM_PACKAGE_SOURCE ${CMAKE_SOURCE_DIR}/package)
set(TM_PACKAGE_OUT ${CMAKE_BINARY_DIR}/package-files)
set(TM_RELEASE_DATE 2026-12-29)
install(TARGETS TessaroMEDIA RUNTIME DESTINATION ${TM_INSTALL_PROGRAM_DIR})
foreach(folder Audio Data LibAV2 Presets Resources Templates Themes Transitions VEff)
  install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder} DESTINATION ${TM_INSTALL_PROGRAM_DIR} OPTIONAL)
endforeach()
set(TM_SHARE_OUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/share)
install(FILES ${TM_SHARE_OUT}/com.vlmsoftware.TessaroMEDIA.desktop DESTINATION share/applications)
install(FILES ${TM_SHARE_OUT}/com.vlmsoftware.TessaroMEDIA.xml DESTINATION share/mime/packages)
install(DIRECTORY ${TM_SHARE_OUT}/icons DESTINATION share)

# The AppStream description, with this version in its releases.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${TM_PACKAGE_SOURCE}/com.vlmsoftware.TessaroMEDIA.metainfo.xml.in ${TM_PACKAGE_SOURCE}/changelog
             ${TM_PACKAGE_SOURCE}/tessaromedia.1 ${TM_PACKAGE_SOURCE}/RuntimePackages.txt
             ${CMAKE_SOURCE_DIR}/tools/titles/Fonts.json)
configure_file(${TM_PACKAGE_SOURCE}/com.vlmsoftware.TessaroMEDIA.metainfo.xml.in
               ${TM_PACKAGE_OUT}/com.vlmsoftware.TessaroMEDIA.metainfo.xml @ONLY)
install(FILES ${TM_PACKAGE_OUT}/com.vlmsoftware.TessaroMEDIA.metainfo.xml DESTINATION share/metainfo)

# The manual page and the changelog, compressed as Debian wants them (no name or time in the header,
# so every build gives the same bytes).
file(MAKE_DIRECTORY ${TM_PACKAGE_OUT})
foreach(pair "tessaromedia.1;tessaromedia.1.gz" "changelog;changelog.gz")
  list(GET pair 0 tm_plain)
  list(GET pair 1 tm_packed)
  execute_process(COMMAND gzip -9 -n -c ${TM_PACKAGE_SOURCE}/${tm_plain} OUTPUT_FILE ${TM_PACKAGE_OUT}/${tm_packed}
                  RESULT_VARIABLE tm_gzip_result)
  if(NOT tm_gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip could not compress package/${tm_plain}")
  endif()
endforeach()
install(FILES ${TM_PACKAGE_OUT}/tessaromedia.1.gz DESTINATION share/man/man1)
install(FILES ${TM_PACKAGE_OUT}/changelog.gz DESTINATION share/doc/tessaromedia)

# The copyright file: the program's own notice, then every font of Resources/Fonts (tools/titles/
# Fonts.json) with its family and licence; the copyright file of its Debian package, which names its
# authors and holds the licence's text, ships beside the fonts as <package>.copyright.
set(tm_copyright "TessaroMEDIA\nCopyright (C) 2026 VLM Software. All rights reserved.\n\n")
string(APPEND tm_copyright "The program, its pictures, presets, sounds and other data are VLM Software's own work,\n")
string(APPEND tm_copyright "except for the files named below.\n\n")
string(APPEND tm_copyright "Third-party files\n=================\n\n")
file(READ ${CMAKE_SOURCE_DIR}/tools/titles/Fonts.json tm_fonts_json)
string(JSON tm_fonts_n LENGTH "${tm_fonts_json}" fonts)
math(EXPR tm_fonts_last "${tm_fonts_n} - 1")
foreach(i RANGE ${tm_fonts_last})
  string(JSON tm_f_package GET "${tm_fonts_json}" fonts ${i} package)
  string(JSON tm_f_file GET "${tm_fonts_json}" fonts ${i} file)
  string(JSON tm_f_family GET "${tm_fonts_json}" fonts ${i} family)
  string(JSON tm_f_face GET "${tm_fonts_json}" fonts ${i} face)
  string(JSON tm_f_licence GET "${tm_fonts_json}" fonts ${i} licence)
  string(APPEND tm_copyright "/usr/${TM_INSTALL_PROGRAM_DIR}/Resources/Fonts/${tm_f_file}\n"
         "  ${tm_f_family}, ${tm_f_face}, from the Debian package ${tm_f_package}\n")
  string(APPEND tm_copyright "  Licence: ${tm_f_licence}\n"
         "  Copyright and licence text: /usr/${TM_INSTALL_PROGRAM_DIR}/Resources/Fonts/${tm_f_package}.copyright\n\n")
endforeach()
string(APPEND tm_copyright "/usr/${TM_INSTALL_PROGRAM_DIR}/Resources/Fonts/*.copyright\n"
       "  The copyright files of the font packages above, as Debian ships them.\n")
file(CONFIGURE OUTPUT ${TM_PACKAGE_OUT}/copyright CONTENT "${tm_copyright}")
install(FILES ${TM_PACKAGE_OUT}/copyright DESTINATION share/doc/tessaromedia)

install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${root}/bin\")
  file(CREATE_LINK ../${TM_INSTALL_PROGRAM_DIR}/TessaroMEDIA \"\${root}/bin/tessaromedia\" SYMBOLIC)
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    find_program(update_mime update-mime-database)
    find_program(update_desktop update-desktop-database)
    find_program(update_icons gtk-update-icon-cache)
    if(update_mime)
      execute_process(COMMAND \${update_mime} \"\${root}/share/mime\")
    endif()
    if(update_desktop)
      execute_process(COMMAND \${update_desktop} \"\${root}/share/applications\")
    endif()
    if(update_icons)
      execute_process(COMMAND \${update_icons} -q -t -f \"\${root}/share/icons/hicolor\")
    endif()
  endif()
")

# ---- The Debian package ----
# The runtime packages no link of the binary reveals, from the list scripts/setup reads too.
file(STRINGS ${TM_PACKAGE_SOURCE}/RuntimePackages.txt tm_runtime_lines REGEX "^[a-z0-9]")
set(tm_runtime_packages "")
foreach(line IN LISTS tm_runtime_lines)
  string(REGEX MATCH "^[^ \t#]+" tm_runtime_package "${line}")
  list(APPEND tm_runtime_packages ${tm_runtime_package})
endforeach()
list(JOIN tm_runtime_packages ", " tm_runtime_depends)

set(TM_PACKAGE_MAINTAINER "TessaroMEDIA packaging <packages@tessaro.example>" CACHE STRING
    "The Maintainer field of the Debian package")
# cpack installs what is built; scripts/package builds the program (and so its data) first, so the
# package step compiles nothing beyond it (the tests' build is not made again).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaromedia)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VLM Software")
set(CPACK_PACKAGE_CONTACT "${TM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "video editor for clips, photos, titles and music")
# The long description under the summary; CPack indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "TessaroMEDIA builds a video from clips, photos, title slides, music and
voice on a storyboard and a multi-track timeline with overlay layers, with
transitions, effects, colour correction, pan and zoom, crop and censoring,
previews it and saves it as a video file.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${tm_runtime_depends}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
