# dts_discover_tests(<executable> <labels>): registers the executable's GoogleTest cases under the labels
# (unit or e2e, and tsan for the cases the ThreadSanitizer build runs); a case that hangs (a window test
# waiting on a server) fails after five minutes instead of CTest's 25.
# The target tsan_tests builds every executable with a case labelled tsan, and what it loads.
if(NOT TARGET tsan_tests)
  add_custom_target(tsan_tests)
endif()
function(dts_discover_tests target labels)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  if("tsan" IN_LIST labels)
    add_dependencies(tsan_tests ${target})
  endif()
  # The cases are known only once the executable lists them: CTest gives them their labels after
  # it has read them (a list of labels does not pass through the discovery's own properties).
  set(labelling ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  file(WRITE ${labelling} "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labelling})
endfunction()
