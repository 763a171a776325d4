# The desktop entry and the software centre's description as the desktop's
# own checkers see them: desktop-file-validate and appstreamcli must report
# nothing but hints, and both files must name the MIME type the shared-mime
# file defines. Run by CTest with -DQUELLE=<desktop folder> -DMETAINFO=<file>.
find_program(desktop_validate desktop-file-validate REQUIRED)
find_program(appstreamcli appstreamcli REQUIRED)

execute_process(COMMAND ${desktop_validate} "${QUELLE}/ardanis-300.desktop"
                RESULT_VARIABLE r OUTPUT_VARIABLE aus ERROR_VARIABLE aus)
string(REGEX REPLACE "[^\n]*: hint: [^\n]*\n?" "" ohne_hinweise "${aus}")
if(NOT r EQUAL 0 OR NOT ohne_hinweise STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate (${r}):\n${aus}")
endif()

execute_process(COMMAND ${appstreamcli} validate --no-net --pedantic "${METAINFO}"
                RESULT_VARIABLE r OUTPUT_VARIABLE aus ERROR_VARIABLE aus)
# Errors and warnings fail the check; infos and pedantic notes are shown.
if(NOT r EQUAL 0 OR aus MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "appstreamcli validate (${r}):\n${aus}")
endif()
message(STATUS "appstreamcli: ${aus}")

file(READ "${QUELLE}/ardanis-300-mime.xml" mime)
file(READ "${QUELLE}/ardanis-300.desktop" eintrag)
file(READ "${METAINFO}" info)
string(REGEX MATCH "mime-type type=\"([^\"]+)\"" _ "${mime}")
set(typ "${CMAKE_MATCH_1}")
if(typ STREQUAL "" OR NOT eintrag MATCHES "MimeType=${typ};" OR NOT info MATCHES "<mediatype>${typ}</mediatype>")
  message(FATAL_ERROR "the MIME type '${typ}' is not the same in all three files")
endif()
if(NOT info MATCHES "<launchable type=\"desktop-id\">ardanis-300.desktop</launchable>")
  message(FATAL_ERROR "the metainfo does not launch ardanis-300.desktop")
endif()
if(info MATCHES "@[A-Z_]+@")
  message(FATAL_ERROR "the metainfo still holds a placeholder")
endif()
