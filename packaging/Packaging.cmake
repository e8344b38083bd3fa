# How Grimhold installs and packages. `cmake --install BUILD --prefix P` lays the
# game out as Linux games are: P/bin/grimhold, its data in P/share/grimhold (the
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
install(TARGETS grimhold RUNTIME DESTINATION bin)
add_dependencies(grimhold grimhold_icons)
install(FILES "${CMAKE_CURRENT_LIST_DIR}/grimhold.desktop" DESTINATION share/applications)
install(DIRECTORY "${GRIMHOLD_ICONS_DIR}/hicolor" DESTINATION share/icons)
install(FILES "${CMAKE_CURRENT_LIST_DIR}/grimhold.metainfo.xml" DESTINATION share/metainfo)
install(FILES "${CMAKE_CURRENT_LIST_DIR}/copyright" DESTINATION share/doc/grimhold)

# The manual page, compressed as Debian keeps them (-n: no name or time stamp inside).
set(_grimhold_man "${PROJECT_BINARY_DIR}/packaging/grimhold.6")
add_custom_command(
    OUTPUT "${_grimhold_man}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_CURRENT_LIST_DIR}/grimhold.6" "${_grimhold_man}"
    COMMAND gzip -9nf "${_grimhold_man}"
    DEPENDS "${CMAKE_CURRENT_LIST_DIR}/grimhold.6"
    COMMENT "Compressing the manual page"
    VERBATIM
)
add_custom_target(grimhold_manual ALL DEPENDS "${_grimhold_man}.gz")
add_dependencies(grimhold grimhold_manual)
install(FILES "${_grimhold_man}.gz" DESTINATION share/man/man6)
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
