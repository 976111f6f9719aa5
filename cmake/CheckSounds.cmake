# Writes the built-in sounds a second time and compares them with the build's:
# the synthesiser must give the same bytes on every run.
# cmake -DSYNTH=<tarvelo-synth> -DBUILT=<resources/sounds> -DSCRATCH=<folder> -P CheckSounds.cmake
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${SYNTH} ${SCRATCH} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "the synthesiser failed: ${failed}")
endif()
file(GLOB again RELATIVE ${SCRATCH} ${SCRATCH}/*)
file(GLOB built RELATIVE ${BUILT} ${BUILT}/*)
list(SORT again)
list(SORT built)
if(NOT again STREQUAL built)
    message(FATAL_ERROR "different files: ${again} against ${built}")
endif()
foreach(name IN LISTS again)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${name} ${BUILT}/${name}
                    RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${name} came out different the second time")
    endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
