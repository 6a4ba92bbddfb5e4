# The manual page and the other gzipped documents, made at configure time for the tests and
# again at install time, when the prefix that the page's paths name is known.
#
# In: TALVERO_SOURCE_DIR, TALVERO_OUTPUT_DIR, PROJECT_VERSION, TALVERO_PREFIX, TALVERO_DOCDIR.
# Out: TALVERO_OUTPUT_DIR/talvero.1, and with TALVERO_GZIP also talvero.1.gz and changelog.gz.

# The page's date is the last commit's (or SOURCE_DATE_EPOCH's), never the clock, so the same
# sources make the same page.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP TALVERO_DATE "%Y-%m-%d" UTC)
else()
  execute_process(COMMAND git -C "${TALVERO_SOURCE_DIR}" log -1 --format=%cs
                  OUTPUT_VARIABLE TALVERO_DATE RESULT_VARIABLE git_status
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT git_status EQUAL 0 OR NOT TALVERO_DATE MATCHES "^[0-9]+-[0-9]+-[0-9]+$")
    set(TALVERO_DATE "2026-12-22")  # a tree without git: the date of the release
  endif()
endif()

if(IS_ABSOLUTE "${TALVERO_DOCDIR}")
  set(TALVERO_DOC_PATH "${TALVERO_DOCDIR}")
else()
  set(TALVERO_DOC_PATH "${TALVERO_PREFIX}/${TALVERO_DOCDIR}")
endif()
configure_file("${TALVERO_SOURCE_DIR}/docs/talvero.1" "${TALVERO_OUTPUT_DIR}/talvero.1" @ONLY)

if(TALVERO_GZIP)
  # talvero-server, which talvero --lsp starts, is described by talvero's page.
  file(WRITE "${TALVERO_OUTPUT_DIR}/talvero-server.1" ".so man1/talvero.1\n")
  # -n: no name or time stamp inside, so the archive too is the same from the same sources.
  foreach(pair "talvero.1;${TALVERO_OUTPUT_DIR}/talvero.1" "changelog;${TALVERO_SOURCE_DIR}/changelog"
          "talvero-server.1;${TALVERO_OUTPUT_DIR}/talvero-server.1")
    list(GET pair 0 name)
    list(GET pair 1 source)
    execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${TALVERO_OUTPUT_DIR}/${name}.gz"
                    RESULT_VARIABLE gzip_status)
    if(NOT gzip_status EQUAL 0)
      message(FATAL_ERROR "gzip of ${source} failed")
    endif()
  endforeach()
endif()
