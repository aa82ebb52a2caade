# onx_add_test(NAME SOURCES src... LIBS lib... LABELS label... [ENV VAR=VALUE...] [TIMEOUT s])
# Builds one Qt Test executable into bin/ (beside the resource folder) and registers it with ctest.
function(onx_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  onx_warnings(${name})
  add_dependencies(${name} onx_images)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/xdg-data;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/xdg-config/${name};${T_ENV}")
  # Integration tests wait on real time: a fresh build tree has no measured costs yet, so let them start
  # first and the short unit tests fill the gaps at the end of a parallel run.
  if("integration" IN_LIST T_LABELS)
    set_tests_properties(${name} PROPERTIES COST 10)
  endif()
endfunction()
