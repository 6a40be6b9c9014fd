# The three dependencies that Debian's archive lacks, from the prefix that
# deps/install.sh fills and scripts/setup.sh passes as TOLVANE_DEPS_PREFIX:
#   tolvane::llama                llama.cpp and ggml (headers and shared libraries)
#   tolvane::onnxruntime_headers  the ONNX Runtime C API headers; the runtime itself is loaded at run time
# and the paths of what is loaded or run at run time:
#   TOLVANE_SQLITE_VEC_PATH  TOLVANE_ONNXRUNTIME_PATH  TOLVANE_LLAMA_SERVER_PATH
#   TOLVANE_GGUF_PY_DIR      TOLVANE_LLAMA_VOCAB_DIR

if(NOT TOLVANE_DEPS_PREFIX)
  message(FATAL_ERROR
    "TOLVANE_DEPS_PREFIX is empty. Run scripts/setup.sh: it installs the pinned dependencies "
    "that Debian lacks (sqlite-vec, ONNX Runtime, llama.cpp) and configures the build with "
    "-DTOLVANE_DEPS_PREFIX=<their prefix>.")
endif()

set(TOLVANE_SQLITE_VEC_PATH ${TOLVANE_DEPS_PREFIX}/lib/vec0.so)
set(TOLVANE_ONNXRUNTIME_PATH ${TOLVANE_DEPS_PREFIX}/lib/libonnxruntime.so.1)
set(TOLVANE_LLAMA_SERVER_PATH ${TOLVANE_DEPS_PREFIX}/bin/llama-server)
set(TOLVANE_GGUF_PY_DIR ${TOLVANE_DEPS_PREFIX}/share/llama.cpp/gguf-py)
set(TOLVANE_LLAMA_VOCAB_DIR ${TOLVANE_DEPS_PREFIX}/share/llama.cpp/models)

foreach(required
    ${TOLVANE_SQLITE_VEC_PATH} ${TOLVANE_ONNXRUNTIME_PATH} ${TOLVANE_LLAMA_SERVER_PATH}
    ${TOLVANE_GGUF_PY_DIR} ${TOLVANE_DEPS_PREFIX}/include/onnxruntime/onnxruntime_c_api.h)
  if(NOT EXISTS ${required})
    message(FATAL_ERROR
      "The dependency prefix ${TOLVANE_DEPS_PREFIX} lacks ${required}. "
      "Run scripts/setup.sh to (re)install it.")
  endif()
endforeach()

add_library(tolvane_onnxruntime_headers INTERFACE)
add_library(tolvane::onnxruntime_headers ALIAS tolvane_onnxruntime_headers)
target_include_directories(tolvane_onnxruntime_headers SYSTEM INTERFACE
  ${TOLVANE_DEPS_PREFIX}/include/onnxruntime)

find_package(llama CONFIG REQUIRED PATHS ${TOLVANE_DEPS_PREFIX}/lib/cmake NO_DEFAULT_PATH)
add_library(tolvane::llama INTERFACE IMPORTED)
target_link_libraries(tolvane::llama INTERFACE llama)
