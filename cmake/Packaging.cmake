# The Debian package: cpack -G DEB (scripts/package) packs what cmake --install installs, below
# /usr, and fills in its dependencies from the shared libraries the programs link
# (dpkg-shlibdeps, from the dpkg-dev package).
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora developers")
set(CPACK_PACKAGE_CONTACT "Velmora developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unit build weights and limits for Total Annihilation's computer player")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Velmora reads the unit definitions and unit pictures from the game's archives, shows the
units side by side and category by category, and lets you decide for each one whether the
computer player may build it, how much it wants it and how many it may have. It writes the
result as the AI text of Weight and Limit lines. velmora-cli runs the same functions from
scripts.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins at run time, so no linked library names them: without the X11
# plugin the window program cannot open a window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)
