# Install rules, which belong to this project's own build, never to a
# parent's (CMakeLists.txt includes this file at the top level alone): the
# program and its manual page (component Runtime); the header, the library,
# the CMake package files and the pkg-config file (component Development).
# Every installed path is relative to the prefix, so the tree can be moved.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The page carries the build's date; SOURCE_DATE_EPOCH, when set (as Debian's
# package build sets it from debian/changelog), makes that date reproducible.
string(TIMESTAMP LISTPRIORITYQUEUE_DATE "%Y-%m-%d" UTC)
configure_file(docs/ListPriorityQueue.1.in ListPriorityQueue.1 @ONLY)
install(TARGETS ListPriorityQueue RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
                                          COMPONENT Runtime)
install(FILES "${PROJECT_BINARY_DIR}/ListPriorityQueue.1"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT Runtime)

set(config_dir "${CMAKE_INSTALL_LIBDIR}/cmake/ListPriorityQueue")
install(
  TARGETS ListPriorityQueue_queue
  EXPORT ListPriorityQueueTargets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Development
  INCLUDES
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(FILES ListPriorityQueue.h DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
        COMPONENT Development)
# The queue needs nothing of its own, so the exported targets are the whole
# package configuration.
install(
  EXPORT ListPriorityQueueTargets
  NAMESPACE ListPriorityQueue::
  FILE ListPriorityQueueConfig.cmake
  DESTINATION "${config_dir}"
  COMPONENT Development)
write_basic_package_version_file(ListPriorityQueueConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/ListPriorityQueueConfigVersion.cmake"
        DESTINATION "${config_dir}" COMPONENT Development)

# pkg-config finds the prefix from where the file lies, unless the library
# directory is an absolute path; an absolute directory stays as given.
set(pc_dir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
if(IS_ABSOLUTE "${pc_dir}")
  set(pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH pc_up "/${pc_dir}" "/")
  string(REGEX REPLACE "/$" "" pc_up "${pc_up}")
  set(pc_prefix "\${pcfiledir}/${pc_up}")
endif()
foreach(dir IN ITEMS INCLUDEDIR LIBDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(pc_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(pc_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(cmake/listpriorityqueue.pc.in listpriorityqueue.pc @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/listpriorityqueue.pc"
        DESTINATION "${pc_dir}" COMPONENT Development)
