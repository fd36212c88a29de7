# Packages of the installed programs, made by CPack.
set(CPACK_PACKAGE_NAME bgate)
set(CPACK_PACKAGE_VENDOR "Thornfield")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Brindlegate game launcher and Glimmer Chat")

if(WIN32)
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
