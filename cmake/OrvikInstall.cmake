# Installation.
#
#   cmake --install <build> --prefix <p>
#     <p>/bin/orvik                      the program
#     <p>/lib/orvik/                     its libraries and plug-ins
#     <p>/share/orvik/                   the theme (themes/default/), translations/,
#                                        scan_conf.txt, locations/ and the sample
#                                        multiplexes/ of the virtual stick
#
# The installed program and libraries find these folders relative to their
# own; the relative paths are compiled in. A build tree keeps its own layout
# (everything beside the program and in lib/).

set(ORVIK_INSTALL_BIN_DIR bin)
set(ORVIK_INSTALL_LIBRARY_DIR lib/orvik)
set(ORVIK_INSTALL_DATA_DIR share/orvik)

file(RELATIVE_PATH bin_to_library /prefix/${ORVIK_INSTALL_BIN_DIR} /prefix/${ORVIK_INSTALL_LIBRARY_DIR})
file(RELATIVE_PATH bin_to_data /prefix/${ORVIK_INSTALL_BIN_DIR} /prefix/${ORVIK_INSTALL_DATA_DIR})
file(RELATIVE_PATH library_to_data /prefix/${ORVIK_INSTALL_LIBRARY_DIR} /prefix/${ORVIK_INSTALL_DATA_DIR})
target_compile_definitions(orvik_base PRIVATE
  ORVIK_INSTALLED_LIBRARY_DIR="${bin_to_library}" ORVIK_INSTALLED_DATA_DIR="${bin_to_data}")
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
