# dts_discover_tests(<executable> <unit|e2e>): registers the executable's GoogleTest cases under the label;
# a case that hangs (a window test waiting on a server) fails after five minutes instead of CTest's 25.
function(dts_discover_tests target label)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label} TIMEOUT 300)
endfunction()
