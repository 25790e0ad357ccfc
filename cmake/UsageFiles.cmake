# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages and the bash completion of velmora-cli, made at build time from the programs'
# own usage by velmora-usage-files (src/app), so that they always say what --help says. The
# manual pages are gzipped (-9n: no name, no time stamp) as Debian installs them.
# The pages are dated with the date of the sources (cmake/SourceDate.cmake), so that two
# builds of the same commit write the same pages.
set(VELMORA_USAGE_DIR ${PROJECT_BINARY_DIR}/usage)
file(MAKE_DIRECTORY ${VELMORA_USAGE_DIR}/completions)

set(velmora_manual_pages ${VELMORA_USAGE_DIR}/velmora-cli.1.gz ${VELMORA_USAGE_DIR}/velmora-make-demo.1.gz)
foreach(program velmora-cli velmora velmora-make-demo)
  add_custom_command(OUTPUT ${VELMORA_USAGE_DIR}/${program}.1.gz
    COMMAND velmora-usage-files manual ${program} ${VELMORA_USAGE_DIR}/${program}.1 "${VELMORA_SOURCE_DATE}"
    COMMAND gzip -9nf ${VELMORA_USAGE_DIR}/${program}.1
    DEPENDS velmora-usage-files
    COMMENT "Writing the manual page of ${program}"
    VERBATIM)
endforeach()
if(VELMORA_BUILD_UI)
  list(APPEND velmora_manual_pages ${VELMORA_USAGE_DIR}/velmora.1.gz)
endif()

set(velmora_completion_template ${PROJECT_SOURCE_DIR}/packaging/velmora-cli.bash-completion.in)
add_custom_command(OUTPUT ${VELMORA_USAGE_DIR}/completions/velmora-cli
  COMMAND velmora-usage-files completion ${velmora_completion_template}
          ${VELMORA_USAGE_DIR}/completions/velmora-cli
  DEPENDS velmora-usage-files ${velmora_completion_template}
  COMMENT "Writing the bash completion of velmora-cli"
  VERBATIM)

add_custom_target(velmora_usage_files ALL
  DEPENDS ${velmora_manual_pages} ${VELMORA_USAGE_DIR}/completions/velmora-cli)

install(FILES ${velmora_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Where Debian's bash-completion loads a command's completion from on first use.
install(FILES ${VELMORA_USAGE_DIR}/completions/velmora-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
