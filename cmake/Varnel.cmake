# Sources share heavy headers: compiled in batches, those are parsed and their inline code
# compiled once a batch, not once a file.
option(VARNEL_UNITY_BUILD "Compile the libraries and test programs in batches of sources" ON)

# A subsystem folder is one static library of every .cpp below it
# (a program's entry point, main.cpp in any folder, and admin/ are left out).
function(varnel_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${name}/*.cpp ${CMAKE_SOURCE_DIR}/${name}/*.h)
  list(FILTER sources EXCLUDE REGEX "/${name}/(.*/)?main\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "/${name}/admin/")
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  target_compile_definitions(${name} PUBLIC
    VARNEL_VERSION="${PROJECT_VERSION}" VARNEL_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    VARNEL_VERSION_MINOR=${PROJECT_VERSION_MINOR} VARNEL_VERSION_PATCH=${PROJECT_VERSION_PATCH})
  target_precompile_headers(${name} REUSE_FROM varnel_pch)
  # One batch a library: each batch pays for the shared header and the inline code it uses.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${VARNEL_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 0)
endfunction()

# One GoogleTest program per subsystem test folder; each test case is its own CTest test.
# SUPPORT names its test library (testcommon, on the shipped account set, by default).
function(varnel_tests name)
  cmake_parse_arguments(ARG "" "SUPPORT" "" ${ARGN})
  if(NOT ARG_SUPPORT)
    set(ARG_SUPPORT testcommon)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_SUPPORT} GTest::gtest Qt6::Test)
  target_precompile_headers(test_${name} REUSE_FROM varnel_pch)
  set_target_properties(test_${name} PROPERTIES UNITY_BUILD ${VARNEL_UNITY_BUILD} AUTOMOC OFF)
  # The test code itself is not shipped: -O1 compiles it in about four fifths of the time,
  # while the libraries under test keep the program's -O2.
  target_compile_options(test_${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
  add_dependencies(test_${name} resources)
  if(ARG_SUPPORT STREQUAL testcommon)
    add_dependencies(test_${name} data)
  endif()
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS ${name})
endfunction()
