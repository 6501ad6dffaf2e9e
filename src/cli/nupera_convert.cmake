# nupera-convert: the conversion run from the command line.

# Everything but the workbook itself, so its tests build without the engine.
add_library(nupera_convert_cli STATIC
  ${CMAKE_CURRENT_LIST_DIR}/nupera_convert_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nupera_convert_progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nupera_convert_session.cpp
)
target_include_directories(nupera_convert_cli PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(nupera_convert_cli PUBLIC nupera_engine nupera_refdb nupera_settings nupera_title)

if(TARGET nupera_engine_xls)
  add_executable(nupera-convert ${CMAKE_CURRENT_LIST_DIR}/nupera_convert_main.cpp)
  target_link_libraries(nupera-convert PRIVATE nupera_convert_cli nupera_engine_xls)
endif()
