function(hervo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# hervo_test(NAME DIR [DEPS...]): one GoogleTest program from every *_test.cpp in DIR.
function(hervo_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE HERVO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  hervo_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
