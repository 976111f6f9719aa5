# The built-in sounds are not committed: our own synthesiser writes them into
# the build tree's resources/sounds at build time, and the install copies them
# with the rest of the resources.
file(GLOB SYNTH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/synth/*.cpp ${CMAKE_SOURCE_DIR}/tools/synth/*.h)
add_executable(tarvelo-synth ${SYNTH_SOURCES})
target_link_libraries(tarvelo-synth PRIVATE Threads::Threads)
set_target_properties(tarvelo-synth PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools AUTOMOC OFF)

set(SOUNDS_DIR ${BUILD_RESOURCES}/sounds)
set(SOUNDS_STAMP ${CMAKE_BINARY_DIR}/tools/sounds.stamp)
add_custom_command(
    OUTPUT ${SOUNDS_STAMP}
    # Start from an empty folder so a renamed sound leaves no stale file behind.
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${SOUNDS_DIR}
    COMMAND tarvelo-synth ${SOUNDS_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${SOUNDS_STAMP}
    DEPENDS tarvelo-synth
    COMMENT "Synthesising the built-in sounds"
    VERBATIM)
add_custom_target(sounds ALL DEPENDS ${SOUNDS_STAMP})
add_dependencies(tarvelo sounds)

add_test(NAME sounds_are_reproducible
         COMMAND ${CMAKE_COMMAND} -DSYNTH=$<TARGET_FILE:tarvelo-synth> -DBUILT=${SOUNDS_DIR}
                 -DSCRATCH=${CMAKE_BINARY_DIR}/tools/sounds-again -P ${CMAKE_SOURCE_DIR}/cmake/CheckSounds.cmake)
