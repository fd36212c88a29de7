# Packages of both programs, made by CPack from what `cmake --install` puts in place.
set(CPACK_PACKAGE_NAME "bgate")
set(CPACK_PACKAGE_VENDOR "Thornfield")
set(CPACK_PACKAGE_CONTACT "Thornfield <bgate@thornfield.example>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Jazz Jackrabbit 2 online game launcher (Brindlegate) and chat tool (Glimmer Chat)")
set(CPACK_PACKAGE_DESCRIPTION
    "Brindlegate serves and joins online games of Jazz Jackrabbit 2, shows the public games of a\n\
list server and fixes the game's list server settings; Glimmer Chat decorates the game's chat\n\
line with accented look-alike letters. On Linux the game runs under Wine.")
set(CPACK_STRIP_FILES ON)

if(NOT WIN32)
    # One Debian package with both programs: libSkinForm.so lies beside glimmerchat in bin/.
    set(CPACK_GENERATOR "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION "games")
    set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
    # The Qt 6 libraries come from the programs' own links; what they load at run time, the
    # game's runner and the fonts are named here. The game is a 32-bit program: wine32.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, wine, wine32, fonts-liberation")
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils")
elseif(WIN32)
    # One folder that the player unpacks into the game's folder: both programs, SkinForm.dll,
    # the Qt DLLs and plugins they load, and mingw's runtime DLLs.
    install(IMPORTED_RUNTIME_ARTIFACTS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network
        DESTINATION ${BGATE_INSTALL_BINDIR})
    install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsIntegrationPlugin
        DESTINATION ${BGATE_INSTALL_BINDIR}/platforms)
    install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsVistaStylePlugin
        DESTINATION ${BGATE_INSTALL_BINDIR}/styles)
    install(FILES ${BGATE_MINGW_RUNTIME_DLLS} DESTINATION ${BGATE_INSTALL_BINDIR})

    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "bgate-${PROJECT_VERSION}-windows-x86_64")
    # The zip's files sit at its top, so unpacking it into the game's folder puts bgate.exe
    # beside jazz2.exe.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()

include(CPack)
