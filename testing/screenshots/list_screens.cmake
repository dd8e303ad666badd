# Run after each build of the screenshots program: writes one ctest test per screen it lists, so a
# slow or failing screen is reported by name and screens render side by side.
execute_process(COMMAND ${SCREENSHOTS} --list OUTPUT_VARIABLE names RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "screenshots --list failed")
endif()
string(REPLACE "\n" ";" names "${names}")
set(tests "")
foreach(name ${names})
  if(name STREQUAL "")
    continue()
  endif()
  # The program fails a picture it could not write or one of a single colour.
  string(APPEND tests
    "add_test([==[screenshot.${name}]==] [==[${SCREENSHOTS}]==] [==[${name}]==] [==[${OUT_DIR}/${name}.png]==])\n"
    "set_tests_properties([==[screenshot.${name}]==] PROPERTIES TIMEOUT 300 ENVIRONMENT QT_QPA_PLATFORM=offscreen)\n")
endforeach()
file(MAKE_DIRECTORY "${OUT_DIR}")
file(WRITE "${TESTS_FILE}" "${tests}")
