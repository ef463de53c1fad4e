# Benchmarks of the whole game on the SDL platform (scene frame costs, memory
# after a full play). Figures and commands: docs/performance.md.
add_executable(scene_bench ${CMAKE_CURRENT_LIST_DIR}/scene_bench.cpp)
target_link_libraries(scene_bench PRIVATE numberzoo_desktop benchmark::benchmark nz_warnings)
target_compile_definitions(scene_bench PRIVATE NZ_ASSET_DIR="${NZ_ASSET_DIR}")
