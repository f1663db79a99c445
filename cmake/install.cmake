# What `cmake --install` puts in the prefix. hervo finds its data from where it runs,
# so the layout is fixed: bin/hervo beside share/hervo/ (src/host/library.h).
#   bin/hervo
#   share/hervo/demo/                 the bundled library
#   share/hervo/fonts/                the CG ROM's fonts, from xfonts-shinonome
#   share/applications/hervo.desktop
#   share/man/man1/hervo.1            made from the README's option tables

install(TARGETS hervo RUNTIME DESTINATION bin)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/demo/ DESTINATION share/hervo/demo)
install(FILES ${PROJECT_SOURCE_DIR}/data/hervo.desktop DESTINATION share/applications)

set(HERVO_FONT_DIR /usr/share/fonts/X11/misc CACHE PATH "Where the Shinonome fonts are (xfonts-shinonome)")
set(font_files "")
foreach(font shnmk16.pcf.gz shnm8x16r.pcf.gz)
  if(EXISTS ${HERVO_FONT_DIR}/${font})
    list(APPEND font_files ${HERVO_FONT_DIR}/${font})
  else()
    message(WARNING "${HERVO_FONT_DIR}/${font} not found (xfonts-shinonome): it is not installed with hervo")
  endif()
endforeach()
install(FILES ${font_files} DESTINATION share/hervo/fonts)

set(man_page ${PROJECT_BINARY_DIR}/hervo.1)
add_custom_command(OUTPUT ${man_page}
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-man ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_VERSION} ${man_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-man ${PROJECT_SOURCE_DIR}/README.md
  COMMENT "Making the manual page from the README"
  VERBATIM)
add_custom_target(man_page ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION share/man/man1)
