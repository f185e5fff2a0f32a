add_library(bench_common STATIC common/campaign.h common/campaign.cpp common/offscreen.h common/rawsql.h common/rawsql.cpp common/printref.h common/printref.cpp common/journalwindow.h common/timing.h common/peakmemory.h)
target_include_directories(bench_common PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(bench_common PUBLIC abitorium_core)
# Generated campaigns are kept between runs in the build folder, not in a temporary folder
# that other programs share.
target_compile_definitions(bench_common PRIVATE ABITORIUM_BENCH_CAMPAIGNS="${CMAKE_CURRENT_BINARY_DIR}/campaigns")

add_executable(bench_generate generate.cpp)
target_link_libraries(bench_generate PRIVATE bench_common)
add_executable(bench_dbopen dbopen.cpp)
target_link_libraries(bench_dbopen PRIVATE bench_common)
