# Runs cmake/figcount_pins.cmake on a table of pin files and checks each outcome: the header
# it writes, or the sentence it stops on. Work files go under WORK.
#   cmake -DPINS_SCRIPT=<figcount_pins.cmake> -DWORK=<folder> -P check_detector_pins.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(A "c51dd860a7b7b1cba2e00ca979c094ee9f85f67702a4237b534f38453fb0449b")
set(B "f1dda3aadc3615dc03cf10f591e7301655434a741371cfbde7cf2edb85d44d27")
# The digest of 458 zero bytes.
set(ZEROS "3b9e9d4ed135268270adc99df1f1ceb9f5df2752e3e5c20ae5b42690d5113e16")
function(pin file bytes digest out)
  set(${out} "{\"file\": \"${file}\", \"bytes\": ${bytes}, \"sha256\": \"${digest}\"}" PARENT_SCOPE)
endfunction()
pin(fasterrcnn_v2.onnx 458 ${A} first)
pin(maskrcnn_v2.onnx 460 ${B} second)
pin(maskrcnn_v2.onnx 458 ${ZEROS} zeros)
pin(maskrcnn_v2.onnx 460 "0000000000000000000000000000000000000000000000000000000000000000" naught)
pin(maskrcnn_v2.onnx 460 "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" empty_file)
pin(maskrcnn_v2.onnx 460 "C51DD860A7B7B1CBA2E00CA979C094EE9F85F67702A4237B534F38453FB0449B" upper)
pin(maskrcnn_v2.onnx 460 "c51dd860" short)
pin(maskrcnn_v2.onnx 0 ${B} empty)
pin(maskrcnn_v2.onnx 1000000000000 ${B} terabyte)
pin(maskrcnn_v2.onnx 1073741825 ${B} past_largest)
pin(person.onnx 460 ${B} foreign)

# name | pin file text ("-" for no file) | "ok" or the end of the refusal
set(cases
  "both|{\"detectors\": [${first}, ${second}]}|ok"
  "none|-|ok"
  "zeros|{\"detectors\": [${first}, ${zeros}]}|gives maskrcnn_v2.onnx the digest of a file of zeros."
  "all zeros|{\"detectors\": [${first}, ${naught}]}|gives maskrcnn_v2.onnx a digest of nothing but zeros."
  "empty file|{\"detectors\": [${first}, ${empty_file}]}|gives maskrcnn_v2.onnx the digest of an empty file."
  "upper case|{\"detectors\": [${first}, ${upper}]}|gives maskrcnn_v2.onnx a digest that is not 64 lower-case hexadecimal characters."
  "short|{\"detectors\": [${first}, ${short}]}|gives maskrcnn_v2.onnx a digest that is not 64 lower-case hexadecimal characters."
  "size 0|{\"detectors\": [${first}, ${empty}]}|gives maskrcnn_v2.onnx the size 0."
  "a terabyte|{\"detectors\": [${first}, ${terabyte}]}|gives maskrcnn_v2.onnx the size 1000000000000, beyond the largest a detector may have (1073741824 bytes)."
  "past 1 GiB|{\"detectors\": [${first}, ${past_largest}]}|gives maskrcnn_v2.onnx the size 1073741825, beyond the largest a detector may have (1073741824 bytes)."
  "one missing|{\"detectors\": [${first}]}|does not pin both fasterrcnn_v2.onnx and maskrcnn_v2.onnx."
  "no list|{\"detectors\": []}|does not pin both fasterrcnn_v2.onnx and maskrcnn_v2.onnx."
  "foreign file|{\"detectors\": [${first}, ${foreign}]}|names person.onnx, which is no detector file.")

set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 text)
  list(GET fields 2 expected)
  math(EXPR index "${index} + 1")
  set(header ${WORK}/${index}.hpp)
  set(pins "")
  if(NOT text STREQUAL "-")
    set(pins ${WORK}/${index}.json)
    file(WRITE ${pins} "${text}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DPINS=${pins} -DOUT=${header} -P ${PINS_SCRIPT}
                  RESULT_VARIABLE rc ERROR_VARIABLE stderr)
  string(REGEX REPLACE "[ \n]+" " " stderr "${stderr}")
  if(expected STREQUAL "ok")
    if(NOT rc EQUAL 0)
      list(APPEND failures "${name}: refused: ${stderr}")
      continue()
    endif()
    file(READ ${header} written)
    if(name STREQUAL "none")
      set(wanted "FASTERRCNN_BYTES = 0;" "FASTERRCNN_SHA256 = \"\";" "MASKRCNN_BYTES = 0;"
                 "MASKRCNN_SHA256 = \"\";")
    else()
      set(wanted "FASTERRCNN_BYTES = 458;" "FASTERRCNN_SHA256 = \"${A}\";" "MASKRCNN_BYTES = 460;"
                 "MASKRCNN_SHA256 = \"${B}\";")
    endif()
    foreach(line IN LISTS wanted)
      string(FIND "${written}" "${line}" at)
      if(at LESS 0)
        list(APPEND failures "${name}: the header lacks ${line}")
      endif()
    endforeach()
  else()
    string(FIND "${stderr}" "${expected}" at)
    if(rc EQUAL 0 OR at LESS 0)
      list(APPEND failures "${name}: wanted a refusal ending \"${expected}\", got ${rc}: ${stderr}")
    endif()
    if(EXISTS ${header})
      list(APPEND failures "${name}: a refused file still wrote the header")
    endif()
  endif()
endforeach()

if(failures)
  string(REPLACE ";" "\n  " failures "${failures}")
  message(FATAL_ERROR "detector pins:\n  ${failures}")
endif()
