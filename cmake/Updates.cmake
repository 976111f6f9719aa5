# The updater's share of the build: libarchive in the core library (where the
# unpacking lives), the one small generated file per executable that holds its
# version and kind of build, the test builds that the update tests install
# and update, the signing tool, and the tests that need them.

target_link_libraries(tarvelo_core PUBLIC PkgConfig::ARCHIVE)

# tarvelo_build_variant(<target> <version> <TRUE for a test build>)
function(tarvelo_build_variant target version testBuild)
    set(TARVELO_VARIANT_VERSION ${version})
    if(testBuild)
        set(TARVELO_VARIANT_TEST_BUILD true)
    else()
        set(TARVELO_VARIANT_TEST_BUILD false)
    endif()
    set(file ${CMAKE_BINARY_DIR}/generated/BuildVariant-${target}.cpp)
    configure_file(${CMAKE_SOURCE_DIR}/src/app/BuildVariant.cpp.in ${file} @ONLY)
    target_sources(${target} PRIVATE ${file})
endfunction()

tarvelo_build_variant(tarvelo ${PROJECT_VERSION} FALSE)

# Makes key pairs, canonical manifests, signed envelopes and update tarballs.
add_executable(tarvelo-sign-update tools/sign-update/main.cpp)
target_link_libraries(tarvelo-sign-update PRIVATE tarvelo_core)
set_target_properties(tarvelo-sign-update PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools AUTOMOC OFF)
tarvelo_build_variant(tarvelo-sign-update ${PROJECT_VERSION} FALSE)

if(NOT TARVELO_BUILD_TESTS)
    return()
endif()

tarvelo_build_variant(tarvelo_tests ${PROJECT_VERSION} TRUE)
if(TARGET tarvelo_bench)
    tarvelo_build_variant(tarvelo_bench ${PROJECT_VERSION} FALSE)
endif()

# The test builds: the program as the update tests install it, and a newer one to update it to.
foreach(variant IN ITEMS "tarvelo-test-build=${PROJECT_VERSION}" "tarvelo-test-build-next=9.9.9")
    string(REPLACE "=" ";" variant ${variant})
    list(GET variant 0 name)
    list(GET variant 1 version)
    add_executable(${name} src/program/main.cpp)
    target_link_libraries(${name} PRIVATE tarvelo_program tarvelo_selftest tarvelo_gui)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-builds)
    # Copied and packed many times over by the tests: no debugging information.
    target_link_options(${name} PRIVATE -Wl,--strip-debug)
    tarvelo_build_variant(${name} ${version} TRUE)
    # The unit tests start and install them.
    add_dependencies(tarvelo_tests ${name})
endforeach()

# The command-line modes and the signing tool against a mock update host.
add_test(NAME update_command_line
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/update/update_cli_check.py
                 $<TARGET_FILE:tarvelo-test-build> $<TARGET_FILE:tarvelo-sign-update> $<TARGET_FILE:tarvelo>)
set_tests_properties(update_command_line PROPERTIES TIMEOUT 120)

# A scratch install updated end to end by real key presses under Xvfb, and a hostile update refused.
if(XVFB_RUN AND XDOTOOL)
    add_test(NAME update_install_keys
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x900x24 -noreset"
                     ${CMAKE_SOURCE_DIR}/tests/update/update_install_check.sh ${CMAKE_BINARY_DIR}
                     $<TARGET_FILE:tarvelo-test-build> $<TARGET_FILE:tarvelo-test-build-next>
                     $<TARGET_FILE:tarvelo-sign-update>)
    set_tests_properties(update_install_keys PROPERTIES TIMEOUT 180)
endif()
