# What cmake --install lays out (GNU install directories), and the Debian
# package CPack makes of it (scripts/package).  The modules install
# themselves (calyx_module).
install(TARGETS prnprobe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vxspl-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The programs find the host libraries in LIBDIR/prnprobe when installed,
# in the build's lib folder beside bin in the build tree.
set_target_properties(prnprobe vxspl-tool PROPERTIES INSTALL_RPATH "$ORIGIN/../${CALYX_INSTALL_LIB_DIR};$ORIGIN/../lib")
# Every shared library of the host and the modules (not those of tests
# or benchmarks), wherever a folder defines it.
function(calyx_install_shared_libraries dir)
  string(FIND "${dir}/" "${PROJECT_SOURCE_DIR}/tests/" in_tests)
  string(FIND "${dir}/" "${PROJECT_SOURCE_DIR}/bench/" in_bench)
  if(in_tests EQUAL 0 OR in_bench EQUAL 0)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      install(TARGETS ${t} LIBRARY DESTINATION ${CALYX_INSTALL_LIB_DIR})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    calyx_install_shared_libraries(${sub})
  endforeach()
endfunction()
calyx_install_shared_libraries(${PROJECT_SOURCE_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/prnprobe.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/prnprobe.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/data/man/prnprobe.1 ${PROJECT_SOURCE_DIR}/data/man/vxspl.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/script.md
        ${PROJECT_SOURCE_DIR}/docs/virtual-printer.md ${PROJECT_SOURCE_DIR}/docs/parallel-port.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/prnprobe)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/prnprobe/examples)

set(CPACK_PACKAGE_NAME prnprobe)
set(CPACK_PACKAGE_VENDOR "PrnProbe")
set(CPACK_PACKAGE_CONTACT "PrnProbe developers <prnprobe@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Test console of the Calyx print subsystem, with its simulated host")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What the program, vxspl and the host libraries load at run time (the
# window's toolkit with its platform plugins, the store's SQLite).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.36), libstdc++6 (>= 12), libgcc-s1, libsqlite3-0 (>= 3.40), libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), qt6-qpa-plugins (>= 6.4)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
include(CPack)
