# Server database (connection, schema) and the deterministic demo data set.
set(_d ${CMAKE_CURRENT_LIST_DIR})
add_library(zenvo_appdata STATIC
  ${_d}/db.cpp ${_d}/db.h
  ${_d}/schema.cpp ${_d}/schema.h
  ${_d}/demodata.cpp ${_d}/demodata.h
  ${_d}/gifencoder.cpp ${_d}/gifencoder.h
  # Demo data: shared helpers, drawing, vocabulary and fixed parties, then one filler a table group.
  ${_d}/demo_internal.cpp ${_d}/demo_internal.h
  ${_d}/demofont.cpp ${_d}/demofont.h
  ${_d}/demopictures.cpp ${_d}/demopictures.h
  ${_d}/demovocabulary.cpp ${_d}/demovocabulary.h
  ${_d}/demoaccounts.cpp ${_d}/demoaccounts.h
  ${_d}/demo_items.cpp
  ${_d}/demo_parties.cpp
  ${_d}/demo_shipping.cpp
  ${_d}/demo_orders.cpp
  ${_d}/demo_statements.cpp
  ${_d}/demo_promotions.cpp
)
unset(_d)
set_target_properties(zenvo_appdata PROPERTIES AUTOMOC OFF)
target_link_libraries(zenvo_appdata PUBLIC zenvo_options zenvo_core Qt6::Core Qt6::Gui PkgConfig::SQLITE3)
