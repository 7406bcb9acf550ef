# What `cmake --install` puts under the prefix: the player and the content tools in bin/, the two
# native libraries in lib/ with the C headers of their entries in include/.
#
# The programs load libtolvane.so by module name at run time (native/resolver.h): in the build
# tree it lies beside them; installed, their run path names the prefix's library folder, which
# the dynamic loader searches for a library opened by name.
include(GNUInstallDirs)

set(SHELL_INSTALLED_PROGRAMS gameshell keygen publisher bundle_packer archive_packer filelist_maker)
set(SHELL_INSTALLED_LIBRARIES tolvane CvImSdk)

file(RELATIVE_PATH _libFromBin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(${SHELL_INSTALLED_PROGRAMS} PROPERTIES INSTALL_RPATH "$ORIGIN/${_libFromBin}")

install(TARGETS ${SHELL_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${SHELL_INSTALLED_LIBRARIES}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
