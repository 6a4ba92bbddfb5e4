# nlohmann-json for a cross build: the library is headers only, so the build machine's copy
# (Debian's nlohmann-json3-dev) serves, made visible through a folder of its own so that no
# other header of the build machine's /usr/include reaches the target's compiler.
find_path(NLOHMANN_JSON_HOST_INCLUDE nlohmann/json.hpp PATHS /usr/include
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(NLOHMANN_JSON_INCLUDE ${CMAKE_BINARY_DIR}/cross-include)
file(MAKE_DIRECTORY ${NLOHMANN_JSON_INCLUDE})
if(NOT EXISTS ${NLOHMANN_JSON_INCLUDE}/nlohmann)
  file(CREATE_LINK ${NLOHMANN_JSON_HOST_INCLUDE}/nlohmann ${NLOHMANN_JSON_INCLUDE}/nlohmann
       SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${NLOHMANN_JSON_INCLUDE})
