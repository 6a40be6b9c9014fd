# Writes the header that fixes the figure-count detectors' sizes and digests, from the JSON
# file PINS ({"detectors": [{"file": …, "bytes": …, "sha256": …}, …]} naming both detector
# files). With PINS empty every size is 0 and every digest empty: the check is unavailable.
# A size beyond LARGEST_DETECTOR_BYTES, a digest that is not 64 lower-case hexadecimal
# characters, or a placeholder rather than an export's (nothing but zeros, the empty file's, or
# that of a file of zeros of that size), stops the build.
#
#   cmake -DPINS=<file or empty> -DOUT=<header> -P figcount_pins.cmake
# or include() it with TOLVANE_FIGCOUNT_DETECTOR_PINS and TOLVANE_FIGCOUNT_PINS_HEADER set.

if(CMAKE_SCRIPT_MODE_FILE)
  set(pins_file "${PINS}")
  set(header "${OUT}")
else()
  set(pins_file "${TOLVANE_FIGCOUNT_DETECTOR_PINS}")
  set(header "${TOLVANE_FIGCOUNT_PINS_HEADER}")
endif()

set(detector_files fasterrcnn_v2.onnx maskrcnn_v2.onnx)
set(detector_names FASTERRCNN MASKRCNN)
list(JOIN detector_files " and " both_files)
# Each detector is some 175 MB; a pin past 1 GiB is a slip, and the zeros check would hash it.
set(LARGEST_DETECTOR_BYTES 1073741824)

foreach(name ${detector_names})
  set(${name}_bytes 0)
  set(${name}_sha256 "")
endforeach()

if(pins_file)
  if(NOT EXISTS "${pins_file}")
    message(FATAL_ERROR "The figure-count detector pins ${pins_file} do not exist.")
  endif()
  file(READ "${pins_file}" pins_json)
  string(JSON count ERROR_VARIABLE json_error LENGTH "${pins_json}" detectors)
  if(json_error)
    message(FATAL_ERROR "${pins_file} cannot be read as detector pins: ${json_error}")
  endif()
  if(count EQUAL 0)
    message(FATAL_ERROR "${pins_file} does not pin both ${both_files}.")
  endif()
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON file GET "${pins_json}" detectors ${index} file)
    string(JSON bytes GET "${pins_json}" detectors ${index} bytes)
    string(JSON sha256 GET "${pins_json}" detectors ${index} sha256)
    list(FIND detector_files "${file}" position)
    if(position LESS 0)
      message(FATAL_ERROR "${pins_file} names ${file}, which is no detector file.")
    endif()
    if(NOT bytes MATCHES "^[1-9][0-9]*$")
      message(FATAL_ERROR "${pins_file} gives ${file} the size ${bytes}.")
    endif()
    if(bytes GREATER LARGEST_DETECTOR_BYTES)
      message(FATAL_ERROR "${pins_file} gives ${file} the size ${bytes}, beyond the largest a "
                          "detector may have (${LARGEST_DETECTOR_BYTES} bytes).")
    endif()
    string(LENGTH "${sha256}" sha256_length)
    if(NOT sha256 MATCHES "^[0-9a-f]+$" OR NOT sha256_length EQUAL 64)
      message(FATAL_ERROR
        "${pins_file} gives ${file} a digest that is not 64 lower-case hexadecimal characters.")
    endif()
    # Placeholders, not exports: a digest of nothing but zeros, and the empty file's.
    if(sha256 MATCHES "^0+$")
      message(FATAL_ERROR "${pins_file} gives ${file} a digest of nothing but zeros.")
    endif()
    if(sha256 STREQUAL "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")
      message(FATAL_ERROR "${pins_file} gives ${file} the digest of an empty file.")
    endif()
    execute_process(COMMAND head -c ${bytes} /dev/zero COMMAND sha256sum
                    OUTPUT_VARIABLE zeros_digest COMMAND_ERROR_IS_FATAL ANY)
    string(SUBSTRING "${zeros_digest}" 0 64 zeros_digest)
    if(sha256 STREQUAL zeros_digest)
      message(FATAL_ERROR "${pins_file} gives ${file} the digest of a file of zeros.")
    endif()
    list(GET detector_names ${position} name)
    set(${name}_bytes ${bytes})
    set(${name}_sha256 ${sha256})
  endforeach()
  foreach(name ${detector_names})
    if(${name}_bytes EQUAL 0)
      message(FATAL_ERROR "${pins_file} does not pin both ${both_files}.")
    endif()
  endforeach()
  set(source "${pins_file}")
else()
  set(source "no file: the figure-count check is unavailable in this build")
endif()

set(text "#pragma once
// Written by cmake/figcount_pins.cmake from ${source}.

#include <cstdint>
#include <string_view>

namespace tolvane::figcount::detector_pins {
")
foreach(name ${detector_names})
  string(APPEND text "inline constexpr std::uint64_t ${name}_BYTES = ${${name}_bytes};
inline constexpr std::string_view ${name}_SHA256 = \"${${name}_sha256}\";
")
endforeach()
string(APPEND text "}  // namespace tolvane::figcount::detector_pins
")
# Left untouched when unchanged, so a new configure rebuilds nothing.
file(CONFIGURE OUTPUT "${header}" CONTENT "${text}" @ONLY)
