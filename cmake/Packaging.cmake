# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: cpack -G DEB (scripts/package) packs what cmake --install installs, below
# /usr, and fills in its dependencies from the shared libraries the programs link
# (dpkg-shlibdeps, from the dpkg-dev package). scripts/package checks the result with lintian.
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora maintainers")
# The address is a placeholder of the project (.invalid never delivers); set the real one here.
set(VELMORA_MAINTAINER "Velmora maintainers <maintainers@velmora.invalid>" CACHE STRING
    "Maintainer of the Debian package: name and e-mail address")
set(CPACK_PACKAGE_CONTACT "${VELMORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMORA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unit build weights and limits for Total Annihilation's computer player")
# Lines of the extended description stay within 80 characters (CPack keeps the line breaks).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Velmora reads the unit definitions and unit pictures from the game's archives,
shows the units side by side and category by category, and lets you decide for
each one whether the computer player may build it, how much it wants it and how
many it may have. It writes the result as the AI text of Weight and Limit
lines. velmora-cli runs the same functions from scripts; velmora-make-demo
writes a demo game folder of invented units to try Velmora without the game.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# After the strip: the compiler's version notes (.comment, .note) go too, as Debian's own
# packages drop them.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStrip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian revision of the newest changelog entry (packaging/CMakeLists.txt): version 2.0-1.
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELMORA_DEBIAN_REVISION})
# A tool for a game's files, not a game itself: section utils, and the desktop entry's main
# category Utility to match (section games would want the programs in /usr/games).
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins at run time, so no linked library names them: without the X11
# plugin the window program cannot open a window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The completion of velmora-cli's commands and of the unit cache's sides and categories is
# loaded by bash-completion.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
# What a plain `cmake --install` installs, and the Debian changelog, which only the package
# carries (packaging/CMakeLists.txt).
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${CMAKE_PROJECT_NAME};ALL;/;${CMAKE_BINARY_DIR};${CMAKE_PROJECT_NAME};debian;/")
include(CPack)
