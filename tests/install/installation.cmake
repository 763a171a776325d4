# Installs the build into a temporary prefix and checks what a desktop needs:
# the program and its libraries together, working links in bin/, the desktop
# entry, the icon and the MIME type. Run by CTest with -DBAU=<build folder>.
set(ziel "${BAU}/installations-test")
file(REMOVE_RECURSE "${ziel}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BAU}" --prefix "${ziel}"
                RESULT_VARIABLE r OUTPUT_QUIET)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${r}")
endif()
foreach(datei
    bin/Ardanis_300 bin/ardanis-umd bin/ardanis-adaptersim
    share/applications/ardanis-300.desktop
    share/icons/hicolor/scalable/apps/ardanis-300.svg
    share/mime/packages/ardanis-300.xml
    share/metainfo/com.moltravesk.ardanis300.metainfo.xml
    lib/udev/rules.d/70-ardanis-300.rules
    share/man/man1/ardanis-umd.1)
  if(NOT EXISTS "${ziel}/${datei}")
    message(FATAL_ERROR "not installed: ${datei}")
  endif()
endforeach()
file(GLOB_RECURSE bibliotheken "${ziel}/*/libKOMNET32E.so" "${ziel}/*/libtavrolink.so" "${ziel}/*/libtavrochart.so")
list(LENGTH bibliotheken n)
if(NOT n EQUAL 3)
  message(FATAL_ERROR "libraries not installed beside the program: ${bibliotheken}")
endif()
# Through the link in bin/: the installed tool finds what it needs.
execute_process(COMMAND "${ziel}/bin/ardanis-umd" --help RESULT_VARIABLE r OUTPUT_VARIABLE aus)
if(NOT r EQUAL 0 OR NOT aus MATCHES "^usage: ardanis-umd")
  message(FATAL_ERROR "installed ardanis-umd --help: ${r} ${aus}")
endif()
file(READ "${ziel}/share/applications/ardanis-300.desktop" eintrag)
if(NOT eintrag MATCHES "Exec=Ardanis_300 %f" OR NOT eintrag MATCHES "MimeType=application/x-ardanis-umd;")
  message(FATAL_ERROR "desktop entry: ${eintrag}")
endif()
file(REMOVE_RECURSE "${ziel}")
