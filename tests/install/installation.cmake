# Installs the built program into a temporary DESTDIR and validates what a desktop reads:
#   cmake -DBYG=<build folder> -DMAAL=<empty folder> -P installation.cmake
file(REMOVE_RECURSE ${MAAL})
set(ENV{DESTDIR} ${MAAL})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BYG} --prefix /usr RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
set(usr ${MAAL}/usr)
foreach(fil bin/pelvaro bin/pelvaro-cli share/applications/dk.pelvaro.Pelvaro.desktop
            share/metainfo/dk.pelvaro.Pelvaro.metainfo.xml share/icons/hicolor/scalable/apps/dk.pelvaro.Pelvaro.svg
            share/icons/hicolor/16x16/apps/dk.pelvaro.Pelvaro.png share/icons/hicolor/256x256/apps/dk.pelvaro.Pelvaro.png)
  if(NOT EXISTS ${usr}/${fil})
    message(FATAL_ERROR "not installed: ${fil}")
  endif()
endforeach()
execute_process(COMMAND desktop-file-validate ${usr}/share/applications/dk.pelvaro.Pelvaro.desktop RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "desktop-file-validate: ${rc}")
endif()
execute_process(COMMAND appstreamcli validate --no-net ${usr}/share/metainfo/dk.pelvaro.Pelvaro.metainfo.xml RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate: ${rc}")
endif()
