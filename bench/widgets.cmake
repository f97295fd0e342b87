# Included from bench/CMakeLists.txt when the widget parts are built.
add_executable(grid_load grid_load.cpp)
set_target_properties(grid_load PROPERTIES AUTOMOC OFF)
target_link_libraries(grid_load PRIVATE zenvo_widgets)

# Decodes on the client runner's pool threads.
add_executable(table_decode table_decode.cpp)
set_target_properties(table_decode PROPERTIES AUTOMOC OFF)
target_link_libraries(table_decode PRIVATE zenvo_app)

# Quick order: pasted lines resolved by the window beside sequential searches.
add_executable(quick_order quick_order.cpp)
set_target_properties(quick_order PROPERTIES AUTOMOC OFF)
target_link_libraries(quick_order PRIVATE zenvo_hizlisiparis zenvo_testsupport zenvo_testgui
  zenvo_appdata)
