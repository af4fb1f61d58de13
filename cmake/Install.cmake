# What `cmake --install` puts under the prefix: the two plug-ins side by side with the window system they
# share, dtsexport, the encoder library with its public header, and the package TaveloDTS for
# find_package (target TaveloDTS::DTSEncLib).
include(CMakePackageConfigHelpers)

install(TARGETS DTSEncLib EXPORT TaveloDTSTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS TaveloDTSEncoder DTSExportHandler WindowSystem LIBRARY DESTINATION ${DTS_PLUGIN_INSTALL_DIR})
# The installed dtsexport finds the window system beside the plug-ins.
set_target_properties(dtsexport PROPERTIES INSTALL_RPATH "$ORIGIN/../${DTS_PLUGIN_INSTALL_DIR}")
install(TARGETS dtsexport RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/TaveloDTS)
install(EXPORT TaveloDTSTargets NAMESPACE TaveloDTS:: DESTINATION ${_package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TaveloDTSConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/TaveloDTSConfig.cmake
  INSTALL_DESTINATION ${_package_dir}
  PATH_VARS DTS_PLUGIN_INSTALL_DIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TaveloDTSConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TaveloDTSConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/TaveloDTSConfigVersion.cmake
  DESTINATION ${_package_dir})
