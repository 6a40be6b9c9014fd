# tolvane-ffmpeg: Debian's ffmpeg, placed beside the project's programs under
# the name they run it by. Copied rather than linked so that the folder of
# programs stands on its own.
find_program(TOLVANE_SYSTEM_FFMPEG ffmpeg PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(TOLVANE_FFMPEG_SIDECAR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/tolvane-ffmpeg)
add_custom_command(
  OUTPUT ${TOLVANE_FFMPEG_SIDECAR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  COMMAND ${CMAKE_COMMAND} -E copy ${TOLVANE_SYSTEM_FFMPEG} ${TOLVANE_FFMPEG_SIDECAR}
  DEPENDS ${TOLVANE_SYSTEM_FFMPEG}
  COMMENT "Placing tolvane-ffmpeg"
  VERBATIM)
add_custom_target(tolvane_ffmpeg_sidecar ALL DEPENDS ${TOLVANE_FFMPEG_SIDECAR})
