# Runs at install time (make install, cmake --install), after the program and
# its icon are in place. Writes the desktop entry for the prefix being
# installed into, inside the prefix and where the desktop's launcher looks:
#   TARVELO_DESKTOP_DIR (environment) when set;
#   nowhere else when DESTDIR is set (a package's own rules place it);
#   /usr/local/share/applications when root installs outside its home folder;
#   otherwise $XDG_DATA_HOME/applications (default ~/.local/share/applications).

set(prefix "${CMAKE_INSTALL_PREFIX}")
set(program "${prefix}/bin/tarvelo")

# Exec= takes the path in double quotes, with the desktop-entry escapes.
string(REPLACE "\\" "\\\\\\\\" quoted "${program}")
foreach(c "\"" "`" "$")
    string(REPLACE "${c}" "\\\\${c}" quoted "${quoted}")
endforeach()
string(REPLACE "%" "%%" quoted "${quoted}")
set(EXEC "\"${quoted}\"")
set(TRY_EXEC "${program}")
set(ICON "${prefix}/share/icons/hicolor/scalable/apps/${TARVELO_BUNDLE_ID}.svg")

set(name "${TARVELO_BUNDLE_ID}.desktop")
set(places "$ENV{DESTDIR}${prefix}/share/applications")
if(NOT "$ENV{XDG_DATA_HOME}" STREQUAL "" AND IS_ABSOLUTE "$ENV{XDG_DATA_HOME}")
    set(user_place "$ENV{XDG_DATA_HOME}/applications")
else()
    set(user_place "$ENV{HOME}/.local/share/applications")
endif()
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
string(FIND "${prefix}/" "$ENV{HOME}/" in_home)
if(DEFINED ENV{TARVELO_DESKTOP_DIR} AND NOT "$ENV{TARVELO_DESKTOP_DIR}" STREQUAL "")
    list(APPEND places "$ENV{TARVELO_DESKTOP_DIR}")
elseif(NOT "$ENV{DESTDIR}" STREQUAL "")
    # A package's own rules place the entry.
elseif(uid STREQUAL "0" AND NOT (in_home EQUAL 0 AND NOT "$ENV{HOME}" STREQUAL "/"))
    # Installed for everyone: every user's launcher finds it.
    list(APPEND places "/usr/local/share/applications")
elseif(NOT "$ENV{HOME}" STREQUAL "")
    list(APPEND places "${user_place}")
endif()
list(REMOVE_DUPLICATES places)

foreach(place IN LISTS places)
    message(STATUS "Installing: ${place}/${name}")
    configure_file("${TARVELO_DESKTOP_TEMPLATE}" "${place}/${name}" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${place}/${name}")
endforeach()
