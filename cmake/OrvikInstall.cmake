# Installation and the Debian package.
#
#   cmake --install <build> --prefix <p>
#     <p>/bin/orvik                      the program
#     <p>/lib/orvik/                     its libraries and plug-ins
#     <p>/share/orvik/                   the theme (themes/default/), translations/,
#                                        scan_conf.txt, locations/ and the sample
#                                        multiplexes/ of the virtual stick
#     <p>/share/applications/, share/icons/hicolor/scalable/apps/,
#     share/metainfo/, share/man/man1/   desktop entry, icon, AppStream, manual
#     <p>/share/doc/orvik/               copyright and changelog
#   cpack -G DEB (in the build directory): the same files under /usr.
#
# The installed program and libraries find these folders relative to their
# own; the relative paths are compiled in. A build tree keeps its own layout
# (everything beside the program and in lib/).

set(ORVIK_DESKTOP_ID com.velk.orvik)
set(ORVIK_INSTALL_BIN_DIR bin)
set(ORVIK_INSTALL_LIBRARY_DIR lib/orvik)
set(ORVIK_INSTALL_DATA_DIR share/orvik)

file(RELATIVE_PATH bin_to_library /prefix/${ORVIK_INSTALL_BIN_DIR} /prefix/${ORVIK_INSTALL_LIBRARY_DIR})
file(RELATIVE_PATH bin_to_data /prefix/${ORVIK_INSTALL_BIN_DIR} /prefix/${ORVIK_INSTALL_DATA_DIR})
file(RELATIVE_PATH library_to_data /prefix/${ORVIK_INSTALL_LIBRARY_DIR} /prefix/${ORVIK_INSTALL_DATA_DIR})
target_compile_definitions(orvik_base PRIVATE
  ORVIK_INSTALLED_LIBRARY_DIR="${bin_to_library}" ORVIK_INSTALLED_DATA_DIR="${bin_to_data}")
target_compile_definitions(orvik_controller PRIVATE ORVIK_DESKTOP_ID="${ORVIK_DESKTOP_ID}")
target_compile_definitions(tvplugin PRIVATE ORVIK_INSTALLED_DATA_FROM_LIBRARY="${library_to_data}")
target_compile_definitions(smsctrllib_lite PRIVATE ORVIK_INSTALLED_DATA_FROM_LIBRARY="${library_to_data}")

# The libraries the program links and those the engine and the middleware
# load from the library directory.
set(ORVIK_INSTALLED_LIBRARIES
  mediacore tvplugin sitables tuner recorder pipeline umcsink umcsession
  velk velk_player umc smsctrllib_lite sysactivity mdnsadapter)
# tools/run builds them all; an install needs no other target.
add_dependencies(orvik_runtime ${ORVIK_INSTALLED_LIBRARIES})
install(TARGETS orvik RUNTIME DESTINATION ${ORVIK_INSTALL_BIN_DIR})
install(TARGETS ${ORVIK_INSTALLED_LIBRARIES} LIBRARY DESTINATION ${ORVIK_INSTALL_LIBRARY_DIR})
set_target_properties(orvik PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_library}")
set_target_properties(${ORVIK_INSTALLED_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(DIRECTORY ${PROJECT_SOURCE_DIR}/theme/ DESTINATION ${ORVIK_INSTALL_DATA_DIR}/themes/default)
install(FILES ${ORVIK_RUN_THEME_DIR}/icons.rcc DESTINATION ${ORVIK_INSTALL_DATA_DIR}/themes/default)
install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations/ DESTINATION ${ORVIK_INSTALL_DATA_DIR}/translations
  FILES_MATCHING PATTERN "*.qm")
install(FILES ${PROJECT_SOURCE_DIR}/data/library/scan_conf.txt DESTINATION ${ORVIK_INSTALL_DATA_DIR})
# The cities' files are made by the build.
install(DIRECTORY ${ORVIK_LIBRARY_DIR}/locations/ DESTINATION ${ORVIK_INSTALL_DATA_DIR}/locations
  FILES_MATCHING PATTERN "*.txt")
file(GLOB ORVIK_INSTALLED_MULTIPLEXES ${PROJECT_SOURCE_DIR}/data/multiplexes/*.ts)
install(FILES ${ORVIK_INSTALLED_MULTIPLEXES} DESTINATION ${ORVIK_INSTALL_DATA_DIR}/multiplexes)

set(desktop ${PROJECT_SOURCE_DIR}/data/desktop)
install(FILES ${desktop}/${ORVIK_DESKTOP_ID}.desktop DESTINATION share/applications)
install(FILES ${desktop}/${ORVIK_DESKTOP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${desktop}/${ORVIK_DESKTOP_ID}.metainfo.xml DESTINATION share/metainfo)
# The manual page and the changelog compressed as Debian keeps them: gzip -9,
# without name and time, so that every build makes the same bytes.
find_program(ORVIK_GZIP gzip REQUIRED)
set(package_docs ${CMAKE_BINARY_DIR}/package-docs)
add_custom_command(OUTPUT ${package_docs}/orvik.1.gz ${package_docs}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${package_docs}
  COMMAND ${ORVIK_GZIP} -9nc ${desktop}/orvik.1 > ${package_docs}/orvik.1.gz
  COMMAND ${ORVIK_GZIP} -9nc ${PROJECT_SOURCE_DIR}/data/package/changelog > ${package_docs}/changelog.gz
  DEPENDS ${desktop}/orvik.1 ${PROJECT_SOURCE_DIR}/data/package/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(orvik_package_docs ALL DEPENDS ${package_docs}/orvik.1.gz ${package_docs}/changelog.gz)
add_dependencies(orvik_runtime orvik_package_docs)
install(FILES ${package_docs}/orvik.1.gz DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/data/package/copyright ${package_docs}/changelog.gz DESTINATION share/doc/orvik)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvik)
set(CPACK_PACKAGE_VENDOR "Velk Technologies")
set(CPACK_PACKAGE_CONTACT "Velk Technologies <orvik@velk.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "watch and record Brazilian digital terrestrial TV")
# Lines of the package's description as Debian shows them (80 columns at most).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Orvik TV shows the free-to-air digital terrestrial television of Brazil"
  "(ISDB-T, SBTVD) from a USB tuner stick driven by the kernel's DVB interface:"
  "live channels, a programme guide with reminders, recordings, time-shift and"
  "playback. A virtual tuner stick plays sample channels when no stick is"
  "plugged in.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# Qt's platform plug-ins are loaded, not linked: no library names them. The
# script adds what the program and its libraries link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/OrvikPackageDepends.cmake)
set(CPACK_ORVIK_LIBRARY_DIR ${ORVIK_INSTALL_LIBRARY_DIR})
# Qt's own texts (dialog buttons) in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
