# Shared helpers for the subsystem targets.

# The headers every subsystem library precompiles, built once for all of them: a header of its
# own per library cost more than it saved.
# Written only when missing: a file rewritten at each configure is compiled again each build.
if(NOT EXISTS ${CMAKE_BINARY_DIR}/lumra_pch.cpp)
  file(WRITE ${CMAKE_BINARY_DIR}/lumra_pch.cpp "")
endif()
add_library(lumra_pch OBJECT ${CMAKE_BINARY_DIR}/lumra_pch.cpp)
target_link_libraries(lumra_pch PRIVATE Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
set_target_properties(lumra_pch PROPERTIES AUTOMOC OFF)
target_precompile_headers(lumra_pch PRIVATE
  <QObject> <QString> <QTimer> <QPointer> <QCoroTask> <nlohmann/json.hpp>
  <functional> <memory> <optional> <string> <vector>)

# GCC 12 at -O2 warns falsely in these files: a std::string made of a moved temporary and a
# literal overflows (-Warray-bounds or -Wstringop-overflow in char_traits.h), a variant moved out
# of a mailbox is uninitialised (-Wmaybe-uninitialized or -Wuninitialized at core/worker.h). Later
# versions do not. The warning is off only in the file that trips it, so that any other stands out.
set(LUMRA_GCC12_FALSE_POSITIVES
  features/drafts/drafts_sqlite_ds.cpp -Wno-array-bounds,-Wno-stringop-overflow
  imessage/db_queries/messages_queries.cpp -Wno-array-bounds,-Wno-stringop-overflow
  telegram/engine/receive/tdlib_receive_manager.cpp -Wno-uninitialized,-Wno-maybe-uninitialized
  telegram/engine/receive/tdlib_receive_manager_worker.cpp -Wno-uninitialized,-Wno-maybe-uninitialized
  platform/spell_checker/hunspell_spell_checker.cpp -Wno-uninitialized,-Wno-maybe-uninitialized)
function(lumra_silence_gcc12_false_positives)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    return()
  endif()
  set(pairs ${LUMRA_GCC12_FALSE_POSITIVES})
  while(pairs)
    list(POP_FRONT pairs file options)
    if("${CMAKE_SOURCE_DIR}/${file}" IN_LIST ARGN)
      string(REPLACE "," ";" options "${options}")
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
  endwhile()
endfunction()

# lumra_library(<target> SOURCES ... [DEPS ...]): one static library per subsystem
# folder, with the folder's parent as include root and the shared headers precompiled.
function(lumra_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  lumra_silence_gcc12_false_positives(${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${target} REUSE_FROM lumra_pch)
endfunction()

# lumra_test(<target> SOURCES ... DEPS ... [PROPERTIES ...]): one GoogleTest executable per
# subsystem; PROPERTIES are extra ctest properties of every test in it (e.g. RESOURCE_LOCK).
function(lumra_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} lumra_test_main GTest::gtest GTest::gmock)
  target_precompile_headers(${target} REUSE_FROM lumra_test_main)
  gtest_discover_tests(${target}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMRA_SHARED=${CMAKE_SOURCE_DIR}/../shared;LUMRA_NODE_MODULES=${LUMRA_NODE_MODULES}"
               ${ARG_PROPERTIES}
    DISCOVERY_TIMEOUT 60)
endfunction()

# Links the sanitizer runtime's default options (cmake/sanitizer_defaults.cpp) into every
# executable, so tests, their discovery and the local run behave the same wherever they start.
function(lumra_link_sanitizer_defaults)
  add_library(lumra_sanitizer_defaults OBJECT ${CMAKE_SOURCE_DIR}/cmake/sanitizer_defaults.cpp)
  set_target_properties(lumra_sanitizer_defaults PROPERTIES AUTOMOC OFF)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:lumra_sanitizer_defaults>)
      endif()
    endforeach()
  endwhile()
endfunction()
