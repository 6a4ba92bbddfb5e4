# The WebAssembly build: talvero.wasm and its loader talvero.js, run by the JavaScript of wasm/
# in a worker of the page (or of Node.js), which a keyboard read waits in through Asyncify.
add_executable(talvero cmd/main.cpp ${TALVERO_CMD_SOURCES})
target_link_libraries(talvero PRIVATE talvero_driver)
target_compile_definitions(talvero PRIVATE TALVERO_DOCDIR_FROM_BINDIR="docs")
set(TALVERO_WASM_LINK_OPTIONS
  -sMODULARIZE=1
  -sEXPORT_NAME=createTalveroModule
  -sENVIRONMENT=web,worker,node
  -sFILESYSTEM=0
  -sALLOW_MEMORY_GROWTH=1
  -sASYNCIFY=1
  # The interpreter's frames between main and a keyboard read, saved while it waits.
  -sASYNCIFY_STACK_SIZE=65536
  -sINVOKE_RUN=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,ENV
  --js-library=${CMAKE_CURRENT_SOURCE_DIR}/wasm/library.js
)
target_link_options(talvero PRIVATE ${TALVERO_WASM_LINK_OPTIONS})
set_property(TARGET talvero APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/wasm/library.js)

# The JavaScript API, its worker and the Node.js command line beside the module.
set(TALVERO_WASM_SCRIPTS talvero-api.js talvero-worker.js talvero-node.js)
foreach(script ${TALVERO_WASM_SCRIPTS})
  configure_file(wasm/${script} ${CMAKE_CURRENT_BINARY_DIR}/${script} COPYONLY)
endforeach()
