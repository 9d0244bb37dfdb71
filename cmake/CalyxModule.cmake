# calyx_module(<target> <NAME> <EXT> [DIR <dir>] [FILE <file>] [SHARED_IMAGE])
#
# Lays a module target out where the host's loader finds it: after the
# target builds, its file is copied to <dir>/<NAME>.<EXT> (default dir: the
# build's module folder CALYX_MODULE_DIR), for example VXGRE.DLL or
# HPPD.PDR.  FILE gives the file name as a whole instead (a test can lay out
# a lower-case vxlower.dll).
#
# SHARED_IMAGE is for host libraries that the program also links at load
# time (VXSPL): the module folder gets a symbolic link to the library
# instead of a copy, so that loading the module by name finds the library
# already mapped in the process (one image, one state) rather than mapping
# a second copy of it.
#
# The layout step is the target <target>_layout (built with "all"); tests
# that load the module add it to their dependencies.
#
# Modules of the build's module folder (not those of tests) are installed
# under the same file name in CALYX_INSTALL_MODULE_DIR; a shared image as
# a relative link to the installed library.
#
# Modules laid out as copies are linked with -Bsymbolic: each is loaded
# with local binding, and its export table must point at its own entry
# points even where the program exports functions of the same names.
function(calyx_module target name ext)
  cmake_parse_arguments(ARG "SHARED_IMAGE" "DIR;FILE" "" ${ARGN})
  set(installed FALSE)
  if(NOT ARG_DIR)
    set(ARG_DIR ${CALYX_MODULE_DIR})
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/tests/" in_tests)
    if(NOT in_tests EQUAL 0 AND CALYX_INSTALL_MODULE_DIR)
      set(installed TRUE)
    endif()
  endif()
  if(ARG_FILE)
    set(file ${ARG_FILE})
  else()
    set(file ${name}.${ext})
  endif()
  set(out ${ARG_DIR}/${file})
  if(ARG_SHARED_IMAGE)
    set(lay ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${target}> ${out})
    # Loaded through the link (where the program has not mapped it
    # already), the library's own folder is the module folder: the host
    # libraries are one folder up from the installed one.
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN;$ORIGIN/..")
  else()
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
    # The host libraries lie in the build's lib folder beside the module
    # folder, and one folder up from the installed module folder.
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib;$ORIGIN/..")
    set(lay ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${out})
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_DIR}
    COMMAND ${lay}
    DEPENDS ${target}
    COMMENT "Laying out module ${file}"
    VERBATIM)
  add_custom_target(${target}_layout ALL DEPENDS ${out})
  if(installed)
    set(dest "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CALYX_INSTALL_MODULE_DIR}")
    if(ARG_SHARED_IMAGE)
      install(CODE "file(MAKE_DIRECTORY \"${dest}\")
        file(CREATE_LINK \"../$<TARGET_FILE_NAME:${target}>\" \"${dest}/${file}\" SYMBOLIC)")
    else()
      install(TARGETS ${target} LIBRARY DESTINATION ${CALYX_INSTALL_MODULE_DIR})
      install(CODE "file(RENAME \"${dest}/$<TARGET_FILE_NAME:${target}>\" \"${dest}/${file}\")")
    endif()
  endif()
endfunction()
