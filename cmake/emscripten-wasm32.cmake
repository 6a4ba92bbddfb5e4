# Build of the WebAssembly module with Debian's emscripten:
#   cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten-wasm32.cmake
#   cmake --build build-wasm
# The module and its JavaScript (wasm/) land in build-wasm/; its tests run under Node.js.
find_program(EMCC_PROGRAM emcc REQUIRED)
file(REAL_PATH ${EMCC_PROGRAM} EMCC_REAL)
get_filename_component(EMSCRIPTEN_ROOT_DIR ${EMCC_REAL} DIRECTORY)
include(${EMSCRIPTEN_ROOT_DIR}/cmake/Modules/Platform/Emscripten.cmake)

# emscripten's JavaScript optimizer loads Debian's acorn, which a Node.js of another source
# does not find by itself.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# The module is what a page loads: built for size unless another type is asked for (the
# debugging information of RelWithDebInfo would make it ten times as large).
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "The WebAssembly module's build type")
endif()
