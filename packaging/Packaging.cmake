# Installation (cmake --install, make install PREFIX=...), manual pages and the Debian package.
include(GNUInstallDirs)

# The drawing module of tessara-cli lives in the program's private library folder; tessara-cli
# finds it there relative to its own place (bin/../lib/tessara), so the installed programs run
# from any folder without a search path.
set(TESSARA_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/tessara)
file(RELATIVE_PATH TESSARA_LIBRARY_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${TESSARA_PRIVATE_LIBDIR})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/app/cli/DrawingLoader.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             TESSARA_INSTALLED_LIBRARY_FOLDER="${TESSARA_LIBRARY_FROM_BIN}")

install(TARGETS tessara tessara-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET kestrum)
  # The MP launcher starts kestrum from the folder of the program.
  install(TARGETS kestrum RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS tessara-cli-drawing LIBRARY DESTINATION ${TESSARA_PRIVATE_LIBDIR})

set(TESSARA_APP_ID org.tessara.Tessara)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${TESSARA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${TESSARA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${TESSARA_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${TESSARA_APP_ID}.xml)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${TESSARA_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${TESSARA_APP_ID}-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${TESSARA_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessara)
if(EXISTS ${CMAKE_SOURCE_DIR}/docs)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessara)
endif()

# Manual pages made from the programs' own --help at build time, so they never drift: one for
# tessara, one for tessara-cli, one per command (tessara-cli-mj(1), ...), one for kestrum.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(man_dir ${CMAKE_BINARY_DIR}/man)
  set(man_pages)
  set(man_version ${PROJECT_VERSION})
  macro(tessara_man_page page program_path description)
    add_custom_command(OUTPUT ${man_dir}/${page}.1
      COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
      COMMAND ${HELP2MAN} --no-info --no-discard-stderr --version-string=${man_version} --section=1
              --name=${description} --output=${man_dir}/${page}.1 ${program_path}
      DEPENDS ${ARGN} VERBATIM)
    list(APPEND man_pages ${man_dir}/${page}.1)
  endmacro()
  # help2man runs a program; each page's program is a two-line script that runs it through
  # help-for-manual.sh, which keeps a wrapped usage line in one piece.
  set(help_filter ${CMAKE_SOURCE_DIR}/packaging/help-for-manual.sh)
  macro(tessara_man_wrapper name command)
    set(wrapper ${CMAKE_BINARY_DIR}/man-wrappers/${name})
    file(GENERATE OUTPUT ${wrapper} CONTENT "#!/bin/sh\nexec /bin/sh \"${help_filter}\" ${command} \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endmacro()
  tessara_man_wrapper(tessara \"$<TARGET_FILE:tessara>\")
  tessara_man_page(tessara ${wrapper} "draw and analyse phylogenetic networks of haplotypes" tessara ${help_filter})
  tessara_man_wrapper(tessara-cli \"$<TARGET_FILE:tessara-cli>\")
  tessara_man_page(tessara-cli ${wrapper} "build, draw and analyse haplotype networks without windows"
                   tessara-cli tessara-cli-drawing ${help_filter})
  foreach(src IN LISTS CLI_COMMAND_SOURCES)
    get_filename_component(stem ${src} NAME_WE)
    string(REPLACE "cmd_" "" cmd ${stem})
    if(cmd STREQUAL "version")
      continue()
    endif()
    tessara_man_wrapper(tessara-cli-${cmd} "\"$<TARGET_FILE:tessara-cli>\" ${cmd}")
    file(READ ${src} text)
    string(REGEX MATCH "cliSummary_${cmd}[ \t\r\n]*=[ \t\r\n]*\"([^\"]*)\"" found "${text}")
    set(summary "${CMAKE_MATCH_1}")
    if(NOT summary)
      set(summary "the ${cmd} command of tessara-cli")
    endif()
    tessara_man_page(tessara-cli-${cmd} ${wrapper} "${summary}" tessara-cli tessara-cli-drawing ${help_filter})
  endforeach()
  if(TARGET kestrum)
    tessara_man_wrapper(kestrum \"$<TARGET_FILE:kestrum>\")
    tessara_man_page(kestrum ${wrapper} "find the shortest trees of a haplotype network" kestrum ${help_filter})
  endif()
  add_custom_target(manpages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# make package: a Debian package whose dependencies dpkg-shlibdeps reads off the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessara)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tessara developers <tessara@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "build, draw and analyse phylogenetic networks of haplotypes")
set(CPACK_PACKAGE_DESCRIPTION
    "Tessara computes median-joining, reduced-median and star-contraction networks of DNA, amino acid, binary, RFLP and STR data, reduces them to their shortest trees, lays them out and styles them as figures, estimates ages, draws mismatch distributions and simulates populations. tessara-cli does the same work from the command line.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The map's coastlines and borders (data only; the map is drawn without land when missing).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gmt-gshhg-low")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
