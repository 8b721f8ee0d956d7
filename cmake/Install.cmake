# What `cmake --install` (and `make install`) puts on the machine: the programs, their bash
# completion, their manual pages, the systemd user units and the README. Pages and units are
# taken by glob, so new ones are installed without touching this file. The Debian package
# leaves pages, units and README to debhelper (KRONALYX_INSTALL_DATA=OFF).
include(GNUInstallDirs)

# Every executable that tools/ builds is a program for users; developer helpers live elsewhere.
get_directory_property(kronalyx_tool_targets DIRECTORY ${CMAKE_SOURCE_DIR}/tools
                       BUILDSYSTEM_TARGETS)
set(KRONALYX_PROGRAMS kronalyx)
foreach(target ${kronalyx_tool_targets})
  get_target_property(target_type ${target} TYPE)
  if(target_type STREQUAL "EXECUTABLE")
    list(APPEND KRONALYX_PROGRAMS ${target})
  endif()
endforeach()
install(TARGETS ${KRONALYX_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# bash-completion loads a program's completion by the program's name: one link per program.
set(KRONALYX_COMPLETIONS ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_SOURCE_DIR}/data/bash-completion/kronalyx DESTINATION ${KRONALYX_COMPLETIONS})
foreach(program ${KRONALYX_PROGRAMS})
  if(NOT program STREQUAL "kronalyx")
    install(CODE "file(CREATE_LINK kronalyx
                  \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KRONALYX_COMPLETIONS}/${program}
                  SYMBOLIC)")
  endif()
endforeach()

# Manual pages are written into the build with the version filled in, and go in compressed,
# as Debian ships them (-n: no name or time stamp inside, so the same page always gives the
# same bytes).
find_program(GZIP_PROGRAM gzip REQUIRED)
file(GLOB KRONALYX_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.[1-9])
set(kronalyx_compressed_pages)
foreach(source_page ${KRONALYX_MAN_PAGES})
  get_filename_component(page_name ${source_page} NAME)
  string(REGEX REPLACE ".*\\.([1-9])$" "\\1" section ${page_name})
  set(page ${CMAKE_BINARY_DIR}/man/${page_name})
  configure_file(${source_page} ${page} @ONLY)
  set(compressed ${page}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${GZIP_PROGRAM} -9nc ${page} > ${compressed}
    DEPENDS ${page}
    COMMENT "Compressing manual page ${page_name}"
    VERBATIM)
  list(APPEND kronalyx_compressed_pages ${compressed})
  if(KRONALYX_INSTALL_DATA)
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()
add_custom_target(kronalyx_man_pages ALL DEPENDS ${kronalyx_compressed_pages})

# systemd looks for user units in lib/systemd/user under /usr and under /usr/local alike.
if(KRONALYX_INSTALL_DATA)
  file(GLOB KRONALYX_USER_UNITS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/systemd/*.service
       ${CMAKE_SOURCE_DIR}/data/systemd/*.timer)
  install(FILES ${KRONALYX_USER_UNITS} DESTINATION lib/systemd/user)

  # The README with its pictures, where its links find them.
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  file(GLOB KRONALYX_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/pictures/*.svg)
  install(FILES ${KRONALYX_PICTURES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/pictures)
endif()

# Everything the install step copies, for a build that makes nothing else.
add_custom_target(kronalyx_installables)
add_dependencies(kronalyx_installables ${KRONALYX_PROGRAMS} kronalyx_man_pages)
