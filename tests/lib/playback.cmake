find_package(GTest REQUIRED)
include(GoogleTest)

add_executable(movra_playback_test ${CMAKE_CURRENT_LIST_DIR}/playback_test.cpp)
target_link_libraries(movra_playback_test PRIVATE movra_playback GTest::gtest_main)
target_include_directories(movra_playback_test PRIVATE "${PROJECT_SOURCE_DIR}/tests/support")
gtest_discover_tests(movra_playback_test PROPERTIES TIMEOUT 120)
