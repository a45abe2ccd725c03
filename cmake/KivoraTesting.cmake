# kivora_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [ENV VAR=value ...] [TIMEOUT s]
#                 [WRAPPER command ...])
# One place that registers a QtTest program with CTest and gives every test the same
# surroundings: no display, a fixed locale and time zone, the program folder at hand, and a
# configuration folder of its own, so that no test reads or writes the user's own settings.
# A WRAPPER runs the test program inside it (a display with a window manager).
function(kivora_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV;WRAPPER" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE
    KIVORA_PROGRAM_DIR="${KIVORA_PROGRAM_DIR}"
    KIVORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_WRAPPER} $<TARGET_FILE:${T_NAME}>)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=ja_JP.UTF-8;LC_ALL=C.UTF-8;TZ=Asia/Tokyo;QT_LOGGING_RULES=qt.qpa.*=false;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.config;${T_ENV}")
endfunction()

# Runs a test again with its books on the test server (KIVORA_TEST_ENGINE=server: the test's
# TestCompany makes each book there). Label "server"; without a server the books stay files.
function(kivora_add_server_variant name)
  add_test(NAME ${name}_server COMMAND $<TARGET_FILE:${name}>)
  get_test_property(${name} ENVIRONMENT environment)
  get_test_property(${name} TIMEOUT timeout)
  set_tests_properties(${name}_server PROPERTIES TIMEOUT ${timeout} LABELS server
    ENVIRONMENT "${environment};KIVORA_TEST_ENGINE=server")
endfunction()
