# dts_discover_tests(<executable> <unit|e2e>): registers the executable's GoogleTest cases under the label.
function(dts_discover_tests target label)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label})
endfunction()
