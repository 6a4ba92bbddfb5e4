# The Windows build: talvero.exe and talvero-server.exe need no DLL beyond the system's own, as
# the C and C++ runtimes are linked in; --help names the reference in the docs folder beside
# them. Their manifest asks for paths longer than MAX_PATH where the system allows them. It
# sets no UTF-8 active code page: that would also make the OEM code page UTF-8, which a run
# writes to a file or a pipe, and so change the bytes a script's output has there.
enable_language(RC)
set(TALVERO_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/generated/talvero.exe.manifest)
configure_file(cmd/talvero.exe.manifest.in ${TALVERO_MANIFEST} @ONLY)
configure_file(cmd/talvero.rc.in ${CMAKE_CURRENT_BINARY_DIR}/generated/talvero.rc @ONLY)
set(TALVERO_RESOURCES ${CMAKE_CURRENT_BINARY_DIR}/generated/talvero.rc)
add_executable(talvero cmd/main.cpp ${TALVERO_CMD_SOURCES} ${TALVERO_RESOURCES})
target_link_libraries(talvero PRIVATE talvero_driver)
add_executable(talvero-server cmd/server_main.cpp ${TALVERO_CMD_SOURCES} ${TALVERO_RESOURCES})
target_link_libraries(talvero-server PRIVATE ${TALVERO_SERVER_LIBRARIES})
foreach(binary ${TALVERO_BINARIES})
  target_link_options(${binary} PRIVATE -static -Wl,--gc-sections)
  target_compile_definitions(${binary} PRIVATE TALVERO_DOCDIR_FROM_BINDIR="docs")
endforeach()

# The Windows package: cpack -G ZIP in the build directory gives a folder holding talvero.exe
# and talvero-server.exe, README.md, the documents and the examples, whose helper programs are
# the Windows ones (the POSIX helpers would be found first by the program look-up, and Windows
# cannot run them).
install(TARGETS ${TALVERO_BINARIES} RUNTIME DESTINATION .)
install(FILES README.md DESTINATION .)
foreach(licence LICENSE LICENSE.md LICENSE.txt COPYING)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${licence})
    install(FILES ${licence} DESTINATION .)
  endif()
endforeach()
install(DIRECTORY docs/ DESTINATION docs FILES_MATCHING PATTERN "*.md")
install(DIRECTORY examples/ DESTINATION examples FILES_MATCHING PATTERN "*.TVR"
        PATTERN windows EXCLUDE)
install(DIRECTORY examples/windows/ DESTINATION examples)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME talvero)
set(CPACK_PACKAGE_VENDOR "talvero developers")
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_STRIP_FILES ON)
include(CPack)
