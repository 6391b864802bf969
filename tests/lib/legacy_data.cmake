find_package(GTest REQUIRED)
find_package(SQLite3 REQUIRED)
include(GoogleTest)

add_executable(movra_legacy_data_test ${CMAKE_CURRENT_LIST_DIR}/legacy_data_test.cpp)
target_link_libraries(movra_legacy_data_test PRIVATE movra_legacy_data SQLite::SQLite3 GTest::gtest_main)
target_compile_definitions(movra_legacy_data_test
  PRIVATE MOVRA_LEGACY_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/../fixtures/legacy_data")
target_include_directories(movra_legacy_data_test PRIVATE "${PROJECT_SOURCE_DIR}/tests/support")
gtest_discover_tests(movra_legacy_data_test PROPERTIES TIMEOUT 120)
