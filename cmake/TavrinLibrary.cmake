# One static library per subsystem folder: every .cpp/.h in the folder and its subfolders belongs to
# it, so adding a class means adding its two files and nothing else.
# EXCLUDE_DIRS names subfolders that build targets of their own.
function(tavrin_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.ui" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(_skip IN LISTS ARG_EXCLUDE_DIRS)
    list(FILTER _sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${_skip}/")
  endforeach()
  if(_sources)
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# One GoogleTest binary per test folder, each test case run by CTest in its own process.
# EXCLUDE names files and subfolders (relative to the folder) that belong to other targets: a test
# folder of its own, the test library of a helper that other test binaries share.
function(tavrin_test name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(_skip IN LISTS ARG_EXCLUDE)
    list(FILTER _sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${_skip}(/|$)")
  endforeach()
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  # The sanitizer build keeps line tables alone for the test code itself (the code under test keeps
  # full debug information): a report's stack still names every frame's function, file and line, and
  # the test sources, which are most of that build, compile and link somewhat faster.
  if(TAVRIN_SANITIZE)
    target_compile_options(${name} PRIVATE -g1)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "TAVRIN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
