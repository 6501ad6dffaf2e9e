# nupera-convert: its command line and start checks, and the converter end to
# end on generated workbooks.
include(GoogleTest)

add_executable(nupera_convert_options_test ${CMAKE_CURRENT_LIST_DIR}/nupera_convert/convert_options_test.cpp)
target_link_libraries(nupera_convert_options_test PRIVATE nupera_convert_cli nupera_test_refdb GTest::gtest_main)
gtest_discover_tests(nupera_convert_options_test)

add_executable(nupera_convert_make_test_database ${CMAKE_CURRENT_LIST_DIR}/nupera_convert/make_test_database.cpp)
target_link_libraries(nupera_convert_make_test_database PRIVATE nupera_test_refdb)
set_target_properties(nupera_convert_make_test_database PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

if(TARGET nupera-convert)
  add_test(NAME nupera_convert_cli
    COMMAND ${NUPERA_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/nupera_convert/convert_cli_test.py)
  set_tests_properties(nupera_convert_cli PROPERTIES
    ENVIRONMENT "NUPERA_CONVERT=$<TARGET_FILE:nupera-convert>;NUPERA_MAKE_TEST_DATABASE=$<TARGET_FILE:nupera_convert_make_test_database>"
    TIMEOUT 600)
endif()
