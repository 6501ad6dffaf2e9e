# nupera-xls: the workbook engine from the command line.

# Argument parsing knows nothing of workbooks, so its tests build without the engine.
add_library(nupera_xls_arguments STATIC
  ${CMAKE_CURRENT_LIST_DIR}/nupera_xls_arguments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nupera_xls_columns.cpp
)
target_include_directories(nupera_xls_arguments PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(nupera_xls_arguments PUBLIC Qt6::Core nupera_error)

if(TARGET nupera_xls)
  add_executable(nupera-xls
    ${CMAKE_CURRENT_LIST_DIR}/nupera_xls_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nupera_xls_commands.cpp
  )
  target_link_libraries(nupera-xls PRIVATE nupera_xls_arguments nupera_xls)
endif()
