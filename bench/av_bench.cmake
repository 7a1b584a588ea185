# Sound backend and video player costs (included by CMakeLists.txt).
pebblox_bench(av_bench SOURCES av_bench.cpp DEPS px_video px_audio_sdl px_resources px_platform)
