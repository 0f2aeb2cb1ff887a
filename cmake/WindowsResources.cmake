# The Windows resources of a program: version information and a manifest
# (visual styles, per-monitor DPI awareness, the UTF-8 code page, long
# paths); `extra` adds lines (the editor's icon). Adds the compiled resource
# to `target`.
function(costume_windows_resources target description extra)
  enable_language(RC)
  # "0.3a" -> 0,3,0,0: Windows versions are four numbers.
  string(REGEX MATCHALL "[0-9]+" _numbers "${COSTUME_VERSION}")
  list(APPEND _numbers 0 0 0 0)
  list(SUBLIST _numbers 0 4 _numbers)
  string(REPLACE ";" "," COSTUME_VERSION_QUAD "${_numbers}")
  string(REPLACE ";" "." COSTUME_VERSION_QUAD_DOTS "${_numbers}")
  set(COSTUME_RC_NAME ${target})
  set(COSTUME_RC_FILE ${target}.exe)
  set(COSTUME_RC_DESCRIPTION "${description}")
  set(COSTUME_RC_EXTRA "${extra}")
  set(COSTUME_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/costume.manifest.in ${COSTUME_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/costume.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()
