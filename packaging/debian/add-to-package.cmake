# Run by CPack after the install into its staging folder: the files only the Debian package
# carries, beside what `cmake --install` puts everywhere.
set(overrides "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/lintian-overrides" "${overrides}/robo-orchard")
file(CHMOD "${overrides}/robo-orchard" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
