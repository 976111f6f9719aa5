# Checks that are not unit tests: data files, generated files, golden files.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The data manifest must be regenerated (tools/make-manifest) whenever a data file changes.
add_test(NAME data_manifest_current
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make-manifest --check)
add_test(NAME data_lint COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/lint-data)
# Every game word must have an offline definition (tools/make-offline-dictionary regenerates them).
add_test(NAME offline_dictionary_covers_game_words
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make-offline-dictionary --coverage)
# A word of a game or a lesson read with WordNet's own wording is refused: each is written by hand.
add_test(NAME offline_dictionary_refuses_wordnet_wording
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make-offline-dictionary --coverage
                 --data ${CMAKE_SOURCE_DIR}/tests/fixtures/offline-dictionary/wordnet-definition)
set_tests_properties(offline_dictionary_refuses_wordnet_wording PROPERTIES
    PASS_REGULAR_EXPRESSION "pixel \\(a lesson\\) has a WordNet definition.*saxophone \\(hard\\) has a WordNet definition")
# The lint must still find the faults planted in the loader's fixture.
add_test(NAME data_lint_finds_faults
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/lint-data
                 --data ${CMAKE_SOURCE_DIR}/tests/fixtures/worddata/full)
set_tests_properties(data_lint_finds_faults PROPERTIES
    PASS_REGULAR_EXPRESSION "hangman entry 2 needs a text word and a text hint")
# The lint refuses each fault it guards the learner against, one small fixture each: a vowel-less
# lesson vocabulary word, an abbreviation in the spelling list, a list word that hides a learner's
# misspelling, a missing weekday or month, a title the spell checker would flag ("Mr"), a
# Category Challenge answer that is neither on its list nor a word or is written so the game cannot
# take it, an exercise a learner would type otherwise than it is written from what is read out (a
# silent space, a number or symbol name that is a word), an unexplained way of reading capitals, a
# pangram that lacks a letter, a word of the word test said alone that sounds like another, and a
# practice sentence that cannot be typed back exactly from what is heard (one fixture for each way
# it goes wrong).
file(GLOB LINT_FIXTURES LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/fixtures/lint/*)
foreach(fixture IN LISTS LINT_FIXTURES)
    get_filename_component(fault ${fixture} NAME)
    add_test(NAME data_lint_refuses_${fault}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/scripts/lint_refuses.py
                     ${CMAKE_SOURCE_DIR}/tools/lint-data ${fixture})
endforeach()

# Every JSON text from outside is parsed by SafeJSON::parse, whose depth limit keeps a file from
# making any later copy or walk of its value recurse without end.
add_test(NAME json_parsed_with_depth_limit
         COMMAND bash -c "! grep -rnE '(json|Json)::parse[(]' \"$0/src\" \"$0/tools\" | grep -v '/src/data/SafeJSON.cpp:'"
                 ${CMAKE_SOURCE_DIR})

# Includes point down the floors of docs/layers.md and each test sits in the folder of what it
# tests; the fixture plants one fault of each kind, which the check must find.
add_test(NAME include_floors COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check-includes)
add_test(NAME include_floors_finds_faults
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/scripts/check_includes_finds_faults.py
                 ${CMAKE_SOURCE_DIR}/tools/check-includes ${CMAKE_SOURCE_DIR}/tests/fixtures/includes)

# The key dump needs no display and is pinned word for word.
add_test(NAME dump_keys_golden
         COMMAND bash -c "set -o pipefail; env -u DISPLAY -u WAYLAND_DISPLAY \"$0\" --dump-keys | diff -u \"$1\" -"
                 $<TARGET_FILE:tarvelo> ${CMAKE_SOURCE_DIR}/tests/golden/dump-keys.txt)

# The self-test's reference vectors must be regenerated (tools/make-vectors) when the lessons,
# the name tables, the common words or the US/UK pairs change.
add_test(NAME selftest_vectors_current
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make-vectors --check)

# The help pages, printed without a display, pinned word for word with the keys in force.
add_test(NAME dump_help_golden
         COMMAND bash -c "set -o pipefail; env -u DISPLAY -u WAYLAND_DISPLAY \"$0\" --dump-help | diff -u \"$1\" -"
                 $<TARGET_FILE:tarvelo> ${CMAKE_SOURCE_DIR}/tests/golden/dump-help.txt)

# The program started as a user starts it, under a real X server without a screen.
find_program(XVFB_RUN xvfb-run)
# Each X server runs with -noreset: Xvfb otherwise starts afresh whenever its last client goes,
# and a program started again at that moment (most checks restart it) finds no server to connect to.
find_program(XDOTOOL xdotool)
if(XVFB_RUN AND XDOTOOL)
    add_test(NAME shell_launch
             COMMAND ${XVFB_RUN} -a -s -noreset bash ${CMAKE_SOURCE_DIR}/tests/app/shell_launch_test.sh $<TARGET_FILE:tarvelo>)
    set_tests_properties(shell_launch PROPERTIES TIMEOUT 90 RUN_SERIAL TRUE)
    # A first start, driven by real key presses under Xvfb from the title to the main menu, and a start
    # after a crash: what was saved, and what was said first and last.
    add_test(NAME startup_flow_keys
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x900x24 -noreset"
                     ${CMAKE_SOURCE_DIR}/tests/scripts/startup_flow_check.sh $<TARGET_FILE:tarvelo>)
    set_tests_properties(startup_flow_keys PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
    # Main menu -> Games -> each game's menu and difficulty -> back, and Quick Play, by keys alone:
    # every sentence heard is the expected one, once.
    add_test(NAME games_menu_keys
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x900x24 -noreset"
                     ${CMAKE_SOURCE_DIR}/tests/scripts/games_menu_keys_check.sh $<TARGET_FILE:tarvelo>)
    set_tests_properties(games_menu_keys PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
    # The five games played from the main menu to their final scores by keys alone, on known words of a
    # fixture resources folder; Word Scramble saved, the program restarted and the game resumed; and each
    # game on data it cannot be played with.
    add_test(NAME games_play_keys
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x900x24 -noreset" ${Python3_EXECUTABLE}
                     ${CMAKE_SOURCE_DIR}/tests/scripts/games_play_keys_check.py $<TARGET_FILE:tarvelo>)
    set_tests_properties(games_play_keys PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
    # Three games saved and left, two played to their end, then a saved one resumed and given up, by keys:
    # a saved game is not a game played, and a game with misses before its save is no perfect game.
    add_test(NAME games_saved_results_keys
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x900x24 -noreset" ${Python3_EXECUTABLE}
                     ${CMAKE_SOURCE_DIR}/tests/scripts/games_saved_results_check.py $<TARGET_FILE:tarvelo>)
    set_tests_properties(games_saved_results_keys PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
    # The dictionary against the local mock and a journal entry spell-checked and saved, by keys alone;
    # then a second entry, the program killed and started again: the draft comes back word for word.
    add_test(NAME writing_tools_keys
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x900x24 -noreset"
                     ${CMAKE_SOURCE_DIR}/tests/scripts/writing_tools_keys_check.sh $<TARGET_FILE:tarvelo>)
    set_tests_properties(writing_tools_keys PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
    # Send Feedback written, read back and sent to a mock host by keys alone, and Check the Keyboard
    # from the Help menu; the crash log after a killed run, a logout signal and failures made on
    # purpose (a test build only).
    add_test(NAME feedback_keys
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x900x24 -noreset"
                     ${CMAKE_SOURCE_DIR}/tests/update/feedback_keys_check.sh $<TARGET_FILE:tarvelo-test-build>)
    set_tests_properties(feedback_keys PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
    # A logout, a closed terminal, Control+C and an X11 session manager's logout, each with a window
    # open over the main one (opened by keys): a clean exit through the goodbye, and what was typed kept.
    pkg_check_modules(SESSION_MANAGEMENT IMPORTED_TARGET sm ice)
    set(MINI_SESSION_MANAGER "")
    if(SESSION_MANAGEMENT_FOUND)
        add_executable(tarvelo-mini-session-manager ${CMAKE_SOURCE_DIR}/tests/app/mini_session_manager.c)
        target_link_libraries(tarvelo-mini-session-manager PRIVATE PkgConfig::SESSION_MANAGEMENT)
        set_target_properties(tarvelo-mini-session-manager PROPERTIES
            RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-builds)
        set(MINI_SESSION_MANAGER $<TARGET_FILE:tarvelo-mini-session-manager>)
    endif()
    add_test(NAME quit_with_dialogs_keys
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x900x24 -noreset"
                     ${CMAKE_SOURCE_DIR}/tests/app/quit_dialogs_check.sh $<TARGET_FILE:tarvelo> ${MINI_SESSION_MANAGER})
    set_tests_properties(quit_with_dialogs_keys PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
    # Quitting during a slow update download, feedback to a slow host and a long spell check, by keys:
    # gone within a second and a half of the goodbye, nothing half-downloaded, the feedback still queued.
    add_test(NAME quit_during_background_work
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x900x24 -noreset"
                     ${CMAKE_SOURCE_DIR}/tests/app/quit_background_check.sh $<TARGET_FILE:tarvelo-test-build>
                     $<TARGET_FILE:tarvelo-sign-update> ${CMAKE_BINARY_DIR}/resources)
    set_tests_properties(quit_during_background_work PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
    add_test(NAME crash_log_keys
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x900x24 -noreset"
                     ${CMAKE_SOURCE_DIR}/tests/update/crash_log_check.sh $<TARGET_FILE:tarvelo-test-build>
                     $<TARGET_FILE:tarvelo>)
    set_tests_properties(crash_log_keys PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
    # Statistics (with the export), Achievements and High Scores read out by keys alone in German from a
    # seeded data folder, every figure checked against the stores and the export; then a practice of the
    # missed words, checked against session_data.json.
    add_test(NAME progress_screens_keys
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x900x24 -noreset"
                     ${CMAKE_SOURCE_DIR}/tests/scripts/progress_keys_check.sh $<TARGET_FILE:tarvelo>)
    set_tests_properties(progress_screens_keys PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
    # A speech server that never answers a text: the program starts, says so on screen, answers keys,
    # and Control+Q and SIGTERM end it within the goodbye's time plus 2 seconds.
    add_test(NAME speech_server_silent
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x900x24 -noreset"
                     ${CMAKE_SOURCE_DIR}/tests/scripts/speech_hang_check.sh $<TARGET_FILE:tarvelo>)
    set_tests_properties(speech_server_silent PROPERTIES TIMEOUT 90)
    # The typing tutor by keys alone: lesson 1 at 60 words per minute, the 30-second word
    # test that alone sets the best speed, and a Keyboard Feedback sweep that leaves only on a plain Escape.
    add_test(NAME typing_keys
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x900x24 -noreset"
                     ${CMAKE_SOURCE_DIR}/tests/scripts/typing_keys_check.sh $<TARGET_FILE:tarvelo>)
    set_tests_properties(typing_keys PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
endif()

# Tarvelo with Orca running, by keys, checked against what Orca itself said; each on a desktop of its own
# (tests/orca/orca-session: its own X server, buses, sound sink, speech server and Orca). They could run
# side by side, but under a heavy load Orca misses focus events and the checks fail: one at a time. orca_end_to_end: a first start, the main menu, Info, Options, Preferences and a help page;
# orca_games: a word game to its result, Practice Mode, Statistics; orca_typing: a typing lesson and
# Keyboard Feedback; orca_writing: the dictionary against its mock and a journal entry spell-checked;
# orca_help_tools: Send Feedback, Check the Keyboard and an update offer against the mock hosts.
find_program(ORCA_PROGRAM orca)
find_program(PAREC_PROGRAM parec)
if(ORCA_PROGRAM AND PAREC_PROGRAM AND XDOTOOL)
    foreach(scenario IN ITEMS "end_to_end=e2e" "games=games" "typing=typing_tutor" "writing=writing"
                              "help_tools=help_tools")
        string(REPLACE "=" ";" scenario ${scenario})
        list(GET scenario 0 name)
        list(GET scenario 1 script)
        add_test(NAME orca_${name}
                 COMMAND ${CMAKE_SOURCE_DIR}/tests/orca/orca-session /usr/bin/python3
                         ${CMAKE_SOURCE_DIR}/tests/orca/${script}.py $<TARGET_FILE:tarvelo>
                         $<TARGET_FILE:tarvelo-test-build> $<TARGET_FILE:tarvelo-sign-update>)
        set_tests_properties(orca_${name} PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
    endforeach()
    # Clocks that start once their prompt has been heard, against speech-dispatcher's own record of when
    # each message ended: orca_timing with Orca at a slow rate, orca_system_voice on the same desktop
    # without Orca (the program's own voice), with its focus moves.
    add_test(NAME orca_timing
             COMMAND ${CMAKE_SOURCE_DIR}/tests/orca/orca-session /usr/bin/python3
                     ${CMAKE_SOURCE_DIR}/tests/orca/timing.py $<TARGET_FILE:tarvelo>)
    add_test(NAME orca_system_voice
             COMMAND ${CMAKE_SOURCE_DIR}/tests/orca/orca-session /usr/bin/python3
                     ${CMAKE_SOURCE_DIR}/tests/orca/system_voice.py $<TARGET_FILE:tarvelo>)
    set_tests_properties(orca_timing PROPERTIES TIMEOUT 420 RUN_SERIAL TRUE
                         ENVIRONMENT "TV_SPEECHD_LOG_LEVEL=5;TV_ORCA_RATE=30")
    set_tests_properties(orca_system_voice PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE
                         ENVIRONMENT "TV_SPEECHD_LOG_LEVEL=5;TV_NO_ORCA=1")
endif()
