# How Grimhold installs and packages. `cmake --install BUILD --prefix P` lays the
# game out as Debian lays out games: P/games/grimhold, its data in P/share/grimhold (the
# generated sounds and textures in its generated/), the desktop entry and icons
# in the XDG folders, and the licence texts in P/share/doc/grimhold. The game
# finds P/share/grimhold relative to its own executable, so the prefix can move.
# `cpack -G DEB` in the build folder makes the Debian package from the same rules.
# The manual page and the AppStream entry (for software centres) go along.

# The whole assets tree, so new asset folders ship without touching this file;
# only the scenes the tests build are left out.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/assets/" DESTINATION share/grimhold
        REGEX "/scenes/tests$" EXCLUDE)
install(DIRECTORY "${GRIMHOLD_GENERATED_ASSETS_DIR}/" DESTINATION share/grimhold/generated)
install(TARGETS grimhold RUNTIME DESTINATION games)
add_dependencies(grimhold grimhold_icons)
install(DIRECTORY "${GRIMHOLD_ICONS_DIR}/hicolor" DESTINATION share/icons)
install(FILES "${CMAKE_CURRENT_LIST_DIR}/copyright" DESTINATION share/doc/grimhold)

# The game's web address: the software centre's link and the base of its screenshots
# (docs/screenshots/ published under it). Set it to where the game is published.
set(GRIMHOLD_HOMEPAGE "https://grimhold.example.org" CACHE STRING "Web address of the game's page")
set(GRIMHOLD_APP_ID org.grimhold.grimhold)

# packaging/changelog is the one list of releases: its newest entry gives the Debian
# package its changelog and the AppStream entry its release (version and date).
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/changelog" _grimhold_changelog)
list(GET _grimhold_changelog 0 _grimhold_head)
string(REGEX MATCH "\\(([^)]+)\\)" _ "${_grimhold_head}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "packaging/changelog's newest entry is ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}")
endif()
foreach(_line IN LISTS _grimhold_changelog)
    if(_line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
        list(FIND _months "${CMAKE_MATCH_2}" _m)
        math(EXPR _m "${_m} + 1")
        string(LENGTH "${_m}" _ml)
        if(_ml EQUAL 1)
            set(_m "0${_m}")
        endif()
        set(GRIMHOLD_RELEASE_DATE "${CMAKE_MATCH_3}-${_m}-${CMAKE_MATCH_1}")
        break()
    endif()
endforeach()
if(NOT GRIMHOLD_RELEASE_DATE)
    message(FATAL_ERROR "packaging/changelog's newest entry has no trailer line with a date")
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/${GRIMHOLD_APP_ID}.metainfo.xml.in"
               "${PROJECT_BINARY_DIR}/packaging/${GRIMHOLD_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/packaging/${GRIMHOLD_APP_ID}.metainfo.xml" DESTINATION share/metainfo)

# The desktop entry starts the game by name where the prefix is the system's (/usr/games is
# on every user's PATH), and by its full path anywhere else (~/.local/games is on nobody's).
install(CODE "
if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(GRIMHOLD_DESKTOP_EXEC grimhold)
else()
    set(GRIMHOLD_DESKTOP_EXEC \"\${CMAKE_INSTALL_PREFIX}/games/grimhold\")
endif()
configure_file(\"${CMAKE_CURRENT_LIST_DIR}/${GRIMHOLD_APP_ID}.desktop.in\"
               \"${PROJECT_BINARY_DIR}/packaging/desktop/${GRIMHOLD_APP_ID}.desktop\" @ONLY)
file(INSTALL \"${PROJECT_BINARY_DIR}/packaging/desktop/${GRIMHOLD_APP_ID}.desktop\"
     DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\")
")

# The manual page and the changelog, compressed as Debian keeps them (-n: no name or time stamp inside).
set(_grimhold_man "${PROJECT_BINARY_DIR}/packaging/grimhold.6")
add_custom_command(
    OUTPUT "${_grimhold_man}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_CURRENT_LIST_DIR}/grimhold.6" "${_grimhold_man}"
    COMMAND gzip -9nf "${_grimhold_man}"
    DEPENDS "${CMAKE_CURRENT_LIST_DIR}/grimhold.6"
    COMMENT "Compressing the manual page"
    VERBATIM
)
set(_grimhold_changes "${PROJECT_BINARY_DIR}/packaging/changelog")
add_custom_command(
    OUTPUT "${_grimhold_changes}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_CURRENT_LIST_DIR}/changelog" "${_grimhold_changes}"
    COMMAND gzip -9nf "${_grimhold_changes}"
    DEPENDS "${CMAKE_CURRENT_LIST_DIR}/changelog"
    COMMENT "Compressing the changelog"
    VERBATIM
)
add_custom_target(grimhold_manual ALL DEPENDS "${_grimhold_man}.gz" "${_grimhold_changes}.gz")
add_dependencies(grimhold grimhold_manual)
install(FILES "${_grimhold_man}.gz" DESTINATION share/man/man6)
install(FILES "${_grimhold_changes}.gz" DESTINATION share/doc/grimhold)
# Debian packages whose code is compiled into the executable rather than linked
# (a static library, header-only libraries), the font the UI loads at run time, and
# libcurl, which the online services open at run time.
set(GRIMHOLD_COMPILED_IN_PACKAGES libimgui-dev nlohmann-json3-dev fonts-dejavu-core libcurl4)
install(CODE "
set(GRIMHOLD_COMPILED_IN_PACKAGES \"${GRIMHOLD_COMPILED_IN_PACKAGES}\")
set(GRIMHOLD_LICENCE_STAGE \"${PROJECT_BINARY_DIR}/licences\")
set(GRIMHOLD_LIBRARY_ARCHITECTURE \"${CMAKE_LIBRARY_ARCHITECTURE}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/InstallLicences.cmake\")
")

# Who answers for the Debian package (its Maintainer field).
set(GRIMHOLD_PACKAGE_MAINTAINER "The Grimhold developers <grimhold@example.invalid>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME grimhold)
set(CPACK_PACKAGE_VENDOR "The Grimhold developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person horror escape game")
set(CPACK_PACKAGE_DESCRIPTION "You wake up in a house that a hostile occupant patrols. Sneak past\n\
him, carry and throw things to lure him away, solve a chain of small\n\
puzzles and escape.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GRIMHOLD_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the linked libraries; these the game opens at run time:
# OpenGL and EGL through libepoxy, libcurl for the online services (engine/net/Curl.h), the UI's
# font, and the certificates the online services check https with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, libcurl4, fonts-dejavu-core, ca-certificates")
include(CPack)
