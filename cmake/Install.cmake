# What `cmake --install` puts under the prefix: the player and the content tools in bin/, the two
# native libraries in lib/ with the C headers of their entries in include/.
#
# The programs load libtolvane.so by module name at run time; the resolver (platform/native/resolver.h)
# looks beside the program, as in the build tree, then in bin/'s sibling lib/, as installed.
set(SHELL_INSTALLED_PROGRAMS gameshell keygen publisher bundle_packer archive_packer filelist_maker)
set(SHELL_INSTALLED_LIBRARIES tolvane CvImSdk)

install(TARGETS ${SHELL_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${SHELL_INSTALLED_LIBRARIES}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
