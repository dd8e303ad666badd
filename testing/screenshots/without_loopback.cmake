# ctest: a screen of the whole app, in a network namespace whose loopback is down, ends with an
# error that names the cause, well within its time-out.
execute_process(COMMAND unshare -n ${SCREENSHOTS} settings ${OUT}
                RESULT_VARIABLE rendered ERROR_VARIABLE errors TIMEOUT 50)
if(rendered EQUAL 0 OR NOT rendered MATCHES "^[0-9]+$")
  message(FATAL_ERROR "expected a failure in time, got: ${rendered}")
endif()
if(NOT errors MATCHES "cannot render settings: .*is loopback up")
  message(FATAL_ERROR "the cause is not named: ${errors}")
endif()
