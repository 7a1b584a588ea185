# Headless frame times of the GLES renderer against a bare GL loop (included by CMakeLists.txt).
pebblox_bench(render_bench SOURCES render_bench.cpp DEPS px_render px_core)
