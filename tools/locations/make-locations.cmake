# Writes one location file per city of the project's copy of dtv-scan-tables
# (data/dtv-scan-tables/isdbt-br.txt), in the format the broadcast plug-in
# reads from the library directory's "locations" folder:
#
#   COUNTRY:<name>      the location's name, shown on the location page
#   FLAG:<file>         its picture in the theme's flag folder
#   <frequency> <bandwidth>   one line per channel, in Hz
#
# Run by the build:  cmake -DCOPY=<copy> -DOUT_DIR=<dir> -P make-locations.cmake
#
# Names are written in ASCII: the bridge reads them as Latin-1 and gives
# them back as the user's choice, and only ASCII survives both ways alike.
# Frequencies are the channels' centres: the tables list them with the
# 1/7 MHz offset, which the provider adds itself when it tunes.
cmake_minimum_required(VERSION 3.25)

if(NOT COPY OR NOT OUT_DIR)
  message(FATAL_ERROR "make-locations.cmake needs -DCOPY=<copy of the tables> and -DOUT_DIR=<locations folder>")
endif()

set(flag "br.png")
set(offset 142857)
# Letters of Brazilian place names and their ASCII forms.
set(letters
  "á" "a" "à" "a" "â" "a" "ã" "a" "ä" "a" "é" "e" "ê" "e" "è" "e" "í" "i" "ì" "i"
  "ó" "o" "ô" "o" "õ" "o" "ö" "o" "ú" "u" "ü" "u" "ç" "c" "ñ" "n"
  "Á" "A" "À" "A" "Â" "A" "Ã" "A" "É" "E" "Ê" "E" "Í" "I" "Ó" "O" "Ô" "O" "Õ" "O"
  "Ú" "U" "Ü" "U" "Ç" "C" "Ñ" "N" "´" "'" "’" "'")

file(MAKE_DIRECTORY "${OUT_DIR}")
file(STRINGS "${COPY}" lines ENCODING UTF-8)
set(written 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^(br-[a-z][a-z]-[^|/]+)\\|([^|]+)\\|([0-9/ ]+)$")
    message(FATAL_ERROR "${COPY}: a line that is no city: ${line}")
  endif()
  set(stem "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  set(channels "${CMAKE_MATCH_3}")

  set(pairs ${letters})
  while(pairs)
    list(POP_FRONT pairs from to)
    string(REPLACE "${from}" "${to}" name "${name}")
  endwhile()
  if(name MATCHES "[^ -~]")
    message(FATAL_ERROR "${COPY}: ${stem}: a letter without an ASCII form in \"${name}\"")
  endif()

  set(text "# ${name}: ISDB-T channels from dtv-scan-tables (${stem}); generated, do not edit\n")
  string(APPEND text "COUNTRY:${name}\nFLAG:${flag}\n")
  string(REPLACE " " ";" channels "${channels}")
  foreach(channel IN LISTS channels)
    if(NOT channel MATCHES "^([0-9]+)/([0-9]+)$")
      message(FATAL_ERROR "${COPY}: ${stem}: \"${channel}\" is no frequency/bandwidth")
    endif()
    set(frequency "${CMAKE_MATCH_1}")
    set(bandwidth "${CMAKE_MATCH_2}")
    math(EXPR rest "${frequency} % 1000000")
    if(rest EQUAL offset)
      math(EXPR frequency "${frequency} - ${offset}")
    endif()
    string(APPEND text "${frequency} ${bandwidth}\n")
  endforeach()
  file(CONFIGURE OUTPUT "${OUT_DIR}/${stem}.txt" CONTENT "${text}" @ONLY)
  math(EXPR written "${written} + 1")
endforeach()
message(STATUS "${written} location files in ${OUT_DIR}")
