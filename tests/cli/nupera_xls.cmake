# nupera-xls: its argument parsing, and the tool end to end on real workbooks.
include(GoogleTest)

add_executable(nupera_xls_arguments_test ${CMAKE_CURRENT_LIST_DIR}/nupera_xls/arguments_test.cpp)
target_link_libraries(nupera_xls_arguments_test PRIVATE nupera_xls_arguments GTest::gtest_main)
gtest_discover_tests(nupera_xls_arguments_test)

if(TARGET nupera-xls)
  add_test(NAME nupera_xls_cli
    COMMAND ${NUPERA_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/nupera_xls/cli_test.py)
  set_tests_properties(nupera_xls_cli PROPERTIES
    ENVIRONMENT "NUPERA_XLS=$<TARGET_FILE:nupera-xls>;NUPERA_TEST_FIXTURES_DIR=${NUPERA_TEST_FIXTURES_DIR}"
    TIMEOUT 300)
endif()
