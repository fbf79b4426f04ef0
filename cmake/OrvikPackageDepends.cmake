# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once the files are installed into its
# staging folder: the package's dependencies from the shared libraries that
# the program and its libraries link, by one dpkg-shlibdeps call over them.
# CPack's own way (CPACK_DEBIAN_PACKAGE_SHLIBDEPS) runs `file` once for each
# of the more than 2,000 packed files to find them, which took minutes.

file(GLOB_RECURSE staged_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/orvik")
list(LENGTH staged_programs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "no single bin/orvik below ${CPACK_TEMPORARY_INSTALL_DIRECTORY}: ${staged_programs}")
endif()
get_filename_component(staged_bin "${staged_programs}" DIRECTORY)
get_filename_component(staged_prefix "${staged_bin}" DIRECTORY)
set(staged_libraries "${staged_prefix}/${CPACK_ORVIK_LIBRARY_DIR}")
file(GLOB staged_objects "${staged_libraries}/*.so")

find_program(ORVIK_DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
# dpkg-shlibdeps wants a debian/control beside where it runs, and no package
# knows the program's own libraries (-l: found there; --ignore-missing-info).
set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${work}")
file(WRITE "${work}/debian/control" "")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${ORVIK_DPKG_SHLIBDEPS} "-l${staged_libraries}" --ignore-missing-info -O
          ${staged_programs} ${staged_objects}
  WORKING_DIRECTORY "${work}"
  OUTPUT_VARIABLE answer
  ERROR_VARIABLE problems
  RESULT_VARIABLE status
  OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${work}")
if(NOT status EQUAL 0 OR NOT answer MATCHES "shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps failed (${status}): ${problems}")
endif()
string(REGEX REPLACE "^.*shlibs:Depends=" "" linked "${answer}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${linked}")
