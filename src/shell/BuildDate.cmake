# Writes the day of the build into a header, touched only when the day
# changes, so that one file is compiled again once a day at most.
string(TIMESTAMP build_date "%Y-%m-%d" UTC)
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "#pragma once\n#define ORVIK_BUILD_DATE \"${build_date}\"\n")
