# Fails when a file includes a header of a layer above its own.  Run by the
# build (target layer_check, which every library waits for):
#   cmake -DSOURCE_DIR=<repo> -DSTAMP=<file> -P cmake/layer_check.cmake
#
# The layers, from the bottom: platform and the pure statistics (stats/ but
# its *_window files), then worksheet, the shared prompts and procedure kit,
# charts, the procedures' windows (stats/*_window), the program (the rest of
# shell/).  The headless backend is test support: only the tests include it.

# Layer of a repository path, or "" for a file outside the layers.
function(layer_of path result)
  if(path MATCHES "^platform/headless\\.")
    set(layer headless)
  elseif(path MATCHES "^platform/")
    set(layer platform)
  elseif(path MATCHES "^stats/.*_window\\.(h|cpp)$")
    set(layer procedures)
  elseif(path MATCHES "^stats/")
    set(layer stats)
  elseif(path MATCHES "^worksheet/")
    set(layer worksheet)
  elseif(path MATCHES "^shell/(prompts|procedure_kit|count_entry)\\.(h|cpp)$" OR path STREQUAL "shell/look.h")
    set(layer prompts)
  elseif(path MATCHES "^shell/")
    set(layer program)
  elseif(path MATCHES "^charts/")
    set(layer charts)
  else()
    set(layer "")
  endif()
  set(${result} ${layer} PARENT_SCOPE)
endfunction()

# What each layer may include besides itself.
set(may_include_platform "")
set(may_include_headless platform)
set(may_include_stats "")
set(may_include_worksheet platform stats)
set(may_include_prompts platform stats worksheet)
set(may_include_charts platform stats worksheet prompts)
set(may_include_procedures platform stats worksheet prompts charts)
set(may_include_program platform stats worksheet prompts charts procedures)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp
  ${SOURCE_DIR}/stats/*.h ${SOURCE_DIR}/stats/*.cpp
  ${SOURCE_DIR}/worksheet/*.h ${SOURCE_DIR}/worksheet/*.cpp
  ${SOURCE_DIR}/shell/*.h ${SOURCE_DIR}/shell/*.cpp
  ${SOURCE_DIR}/charts/*.h ${SOURCE_DIR}/charts/*.cpp)
list(SORT files)

set(violations "")
foreach(file IN LISTS files)
  layer_of(${file} own)
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    layer_of(${header} theirs)
    if(theirs STREQUAL "" OR theirs STREQUAL own)
      continue()
    endif()
    list(FIND may_include_${own} ${theirs} allowed)
    if(allowed EQUAL -1)
      string(APPEND violations "\n  ${file} (${own}) includes ${header} (${theirs})")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "An include goes up the layers "
    "(platform, stats < worksheet < prompts < charts < procedures < program):${violations}")
endif()
file(TOUCH ${STAMP})
