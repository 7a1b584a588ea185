# The minigames' frame and build costs on the generated asset pack (included by CMakeLists.txt).
pebblox_bench(games_bench SOURCES games_bench.cpp DEPS pebblox_game px_harness)
target_compile_definitions(games_bench PRIVATE PEBBLOX_BENCH_ASSETS="${CMAKE_BINARY_DIR}/assets")
