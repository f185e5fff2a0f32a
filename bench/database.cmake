add_library(bench_common STATIC common/campaign.h common/campaign.cpp common/offscreen.h common/rawsql.h common/rawsql.cpp common/printref.h common/printref.cpp common/journalwindow.h common/timing.h common/peakmemory.h)
target_include_directories(bench_common PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(bench_common PUBLIC abitorium_core)

add_executable(bench_generate generate.cpp)
target_link_libraries(bench_generate PRIVATE bench_common)
add_executable(bench_dbopen dbopen.cpp)
target_link_libraries(bench_dbopen PRIVATE bench_common)
