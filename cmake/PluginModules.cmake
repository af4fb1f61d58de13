# Helpers for the modules a host loads: effect libraries, and modules that find the window system
# in their own folder.

# qpx_add_effect(<target> <sources>...): an effect library loadable by a host. Its sources define
# createEffectInstance(); the library exports only its entry "main".
function(qpx_add_effect target)
  add_library(${target} MODULE ${ARGN} ${PROJECT_SOURCE_DIR}/effect/framework/EffectMain.cpp)
  target_link_libraries(${target} PRIVATE QpxFramework)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(NOT APPLE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
  endif()
endfunction()

# ws_use_beside(<module>): the module finds the window system in its own folder ($ORIGIN), where a
# copy is placed after each build, as an installation puts it beside the plug-ins.
function(ws_use_beside target)
  target_link_libraries(${target} PRIVATE WindowSystem)
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:WindowSystem> $<TARGET_FILE_DIR:${target}>)
endfunction()
