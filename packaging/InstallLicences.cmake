# Install-time step: copies the Debian copyright file of every package whose
# shared library the installed executable links (its NEEDED entries), plus the
# packages in GRIMHOLD_COMPILED_IN_PACKAGES whose code is compiled into it, to
# share/doc/grimhold/third-party/<package>. New libraries are picked up without
# editing a list. Expects GRIMHOLD_LICENCE_STAGE (a scratch folder of the build)
# and GRIMHOLD_LIBRARY_ARCHITECTURE (the multiarch triplet, may be empty).

set(_exe "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/games/grimhold")
set(_packages ${GRIMHOLD_COMPILED_IN_PACKAGES})

find_program(_readelf readelf)
find_program(_dpkg_query dpkg-query)
if(NOT _readelf OR NOT _dpkg_query)
    message(WARNING "readelf or dpkg-query missing: the linked libraries' copyright files are not installed")
else()
    execute_process(COMMAND "${_readelf}" -d --wide "${_exe}" OUTPUT_VARIABLE _dynamic RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "cannot read the dynamic section of ${_exe}")
    endif()
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" _needed "${_dynamic}")
    set(_patterns)
    foreach(_line IN LISTS _needed)
        string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" _soname "${_line}")
        # Only the executable's own architecture: */libc.so.6 alone also finds the 32-bit copies.
        if(GRIMHOLD_LIBRARY_ARCHITECTURE)
            list(APPEND _patterns "*/${GRIMHOLD_LIBRARY_ARCHITECTURE}/${_soname}")
        else()
            list(APPEND _patterns "*/${_soname}")
        endif()
    endforeach()
    # Libraries no package owns (none expected) only leave dpkg-query's exit code non-zero.
    execute_process(COMMAND "${_dpkg_query}" -S ${_patterns} OUTPUT_VARIABLE _owners ERROR_QUIET)
    string(REPLACE "\n" ";" _owners "${_owners}")
    foreach(_line IN LISTS _owners)
        if(_line MATCHES "^diversion " OR NOT _line MATCHES "^([^ ]+(, [^ ]+)*): /")
            continue()
        endif()
        string(REPLACE ", " ";" _names "${CMAKE_MATCH_1}")
        foreach(_name IN LISTS _names)
            string(REGEX REPLACE ":.*" "" _name "${_name}")
            list(APPEND _packages "${_name}")
        endforeach()
    endforeach()
endif()
list(REMOVE_DUPLICATES _packages)
list(SORT _packages)

# One scratch folder per destination, so installs to different places never share one.
string(MD5 _dest "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(GRIMHOLD_LICENCE_STAGE "${GRIMHOLD_LICENCE_STAGE}/${_dest}")
file(REMOVE_RECURSE "${GRIMHOLD_LICENCE_STAGE}")
file(MAKE_DIRECTORY "${GRIMHOLD_LICENCE_STAGE}")
set(_staged)
foreach(_package IN LISTS _packages)
    set(_src "/usr/share/doc/${_package}/copyright")
    if(NOT EXISTS "${_src}")
        message(WARNING "no copyright file for ${_package} (${_src})")
        continue()
    endif()
    # The doc folder is often a symlink to another package's; copy the text itself.
    file(READ "${_src}" _text)
    file(WRITE "${GRIMHOLD_LICENCE_STAGE}/${_package}" "${_text}")
    list(APPEND _staged "${GRIMHOLD_LICENCE_STAGE}/${_package}")
endforeach()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/grimhold/third-party" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES ${_staged})
