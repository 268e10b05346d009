# hxlfleet, the fleet store, in the native tree: its pure units and their tests under the
# sanitizers, the program, and its whole-program tests against SQLite and PostgreSQL.
set(HXL_FLEET_DIR ${CMAKE_SOURCE_DIR}/fleet)
find_package(PkgConfig REQUIRED)
pkg_check_modules(HXL_FLEET_LIBS REQUIRED IMPORTED_TARGET sqlite3 libpq zlib libzstd nettle)

add_library(hxl_fleet_model STATIC
  ${HXL_FLEET_DIR}/model/FleetReport.cpp ${HXL_FLEET_DIR}/model/CodePages.cpp ${HXL_FLEET_DIR}/model/Identity.cpp
  ${HXL_FLEET_DIR}/model/History.cpp ${HXL_FLEET_DIR}/model/CollectTime.cpp)
target_include_directories(hxl_fleet_model PUBLIC ${HXL_FLEET_DIR}/model)
target_link_libraries(hxl_fleet_model PUBLIC hxl_viewer_model_native PkgConfig::HXL_FLEET_LIBS)

add_library(hxl_fleet_store STATIC
  ${HXL_FLEET_DIR}/store/DbSqlite.cpp ${HXL_FLEET_DIR}/store/DbPostgres.cpp ${HXL_FLEET_DIR}/store/Schema.cpp
  ${HXL_FLEET_DIR}/store/Store.cpp ${HXL_FLEET_DIR}/store/Questions.cpp)
target_include_directories(hxl_fleet_store PUBLIC ${HXL_FLEET_DIR}/store)
target_link_libraries(hxl_fleet_store PUBLIC hxl_fleet_model)

add_executable(hxlfleet ${HXL_FLEET_DIR}/cli/main.cpp ${HXL_FLEET_DIR}/cli/Output.cpp ${HXL_FLEET_DIR}/cli/ReadAhead.cpp)
target_include_directories(hxlfleet PRIVATE ${HXL_FLEET_DIR}/cli)
target_link_libraries(hxlfleet PRIVATE hxl_fleet_store pthread)

if(NOT HXL_FUZZ)
  file(GLOB HXL_FLEET_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fleet/*.cpp)
  add_executable(hxl_fleet_tests ${HXL_FLEET_TESTS})
  target_link_libraries(hxl_fleet_tests PRIVATE hxl_fleet_store hxl_gtest pthread)
  add_test(NAME fleet_units COMMAND hxl_fleet_tests)
  set_tests_properties(fleet_units PROPERTIES ENVIRONMENT "HXL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  add_test(NAME fleet_sqlite COMMAND bash ${CMAKE_SOURCE_DIR}/tests/fleet/fleet.sh $<TARGET_FILE:hxlfleet> sqlite)
  add_test(NAME fleet_postgresql COMMAND bash ${CMAKE_SOURCE_DIR}/tests/fleet/fleet.sh $<TARGET_FILE:hxlfleet> postgresql)
  set_tests_properties(fleet_sqlite fleet_postgresql PROPERTIES TIMEOUT 900)
endif()
