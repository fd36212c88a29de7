# Packages of both programs, made by CPack from what `cmake --install` puts in place.
set(CPACK_PACKAGE_NAME "bgate")
set(CPACK_PACKAGE_VENDOR "Thornfield")
set(CPACK_PACKAGE_CONTACT "Thornfield <bgate@thornfield.example>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Jazz Jackrabbit 2 online game launcher and chat tool")
# Lines of at most 79 characters, as Debian shows them on a terminal.
set(CPACK_PACKAGE_DESCRIPTION
    "Brindlegate serves and joins online games of Jazz Jackrabbit 2, shows the\n\
public games of a list server and fixes the game's list server settings;\n\
Glimmer Chat decorates the game's chat line with accented look-alike letters.\n\
On Linux the game runs under Wine.")
set(CPACK_STRIP_FILES ON)

if(NOT WIN32)
    # One Debian package with both programs: libSkinForm.so and the tool's Windows helper
    # glimmerchat-helper.exe lie beside glimmerchat in libexec/bgate/, and bin/glimmerchat is a
    # link to the tool there.
    set(CPACK_GENERATOR "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    # Debian's games section is for the games themselves, which go to /usr/games; these two
    # programs serve, join and chat in online games.
    set(CPACK_DEBIAN_PACKAGE_SECTION "net")
    set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
    # The Qt 6 libraries come from the programs' own links; what they load at run time, the
    # game's runner and the fonts are named here. The game is a 32-bit program: wine32. The
    # library that reads the Wine managers' YAML files (libyaml-cpp0.7) comes from the links too.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, wine, wine32, fonts-liberation")
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils")

    # Debian wants both in every package's doc folder: the copyright in its machine-readable
    # form, made from LICENSE so that the two never differ, and the changelog, gzipped.
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
    string(FIND "${license}" "Permission is hereby granted" start)
    if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)" OR start LESS 0)
        message(FATAL_ERROR "LICENSE holds no MIT licence with a copyright line")
    endif()
    set(BGATE_COPYRIGHT "${CMAKE_MATCH_1}")
    string(SUBSTRING "${license}" ${start} -1 text)
    string(STRIP "${text}" text)
    # A field's text goes on lines of its own, each begun with a blank; "." is an empty line.
    string(REPLACE "\n\n" "\n.\n" text "${text}")
    string(REPLACE "\n" "\n " text "${text}")
    set(BGATE_LICENSE_TEXT " ${text}")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in
        ${CMAKE_BINARY_DIR}/debian/copyright @ONLY)

    set(changelog ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
    file(STRINGS ${changelog} newest LIMIT_COUNT 1)
    if(NOT newest MATCHES "^bgate \\(${PROJECT_VERSION}\\) ")
        message(FATAL_ERROR "cmake/debian/changelog begins with \"${newest}\", "
            "not with an entry for version ${PROJECT_VERSION}")
    endif()
    find_program(BGATE_GZIP gzip REQUIRED)
    # -n leaves out the name and time, so the same changelog makes the same bytes.
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${changelog} ${CMAKE_BINARY_DIR}/debian/changelog
        COMMAND ${BGATE_GZIP} -9nf ${CMAKE_BINARY_DIR}/debian/changelog
        DEPENDS ${changelog} VERBATIM)
    add_custom_target(bgate_debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
    install(FILES ${CMAKE_BINARY_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

    # A manual page for each program, gzipped as Debian keeps them. Each names the version that
    # the program's --version prints.
    set(bgate_version ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
    set(glimmerchat_version ${PROJECT_VERSION})
    foreach(program bgate glimmerchat)
        set(page ${PROJECT_SOURCE_DIR}/docs/man/${program}.1)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
        file(STRINGS ${page} heading LIMIT_COUNT 1)
        string(REPLACE "." "\\." version_pattern "${${program}_version}")
        if(NOT heading MATCHES "^\\.TH [A-Z]+ 1 \"[0-9-]+\" \"${program} ${version_pattern}\" ")
            message(FATAL_ERROR "docs/man/${program}.1 begins with \"${heading}\", "
                "not with the heading of ${program} ${${program}_version}")
        endif()
        set(gz ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
        add_custom_command(OUTPUT ${gz}
            COMMAND ${CMAKE_COMMAND} -E copy ${page} ${CMAKE_BINARY_DIR}/man/${program}.1
            COMMAND ${BGATE_GZIP} -9nf ${CMAKE_BINARY_DIR}/man/${program}.1
            DEPENDS ${page} VERBATIM)
        list(APPEND BGATE_MAN_PAGES ${gz})
    endforeach()
    add_custom_target(bgate_man_pages ALL DEPENDS ${BGATE_MAN_PAGES})
    install(FILES ${BGATE_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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

    # The licences of all that, in a folder of their own: ours, Qt's (LGPL 3, which adds to the
    # GPL 3), and those of mingw's runtime DLLs, taken from the Debian packages they come from.
    set(licences ${BGATE_INSTALL_BINDIR}/licences)
    find_program(BGATE_DPKG_QUERY dpkg-query REQUIRED)
    # The Debian package that holds a file, and its version.
    function(bgate_debian_owner file out_package out_version)
        file(REAL_PATH ${file} real)
        execute_process(COMMAND ${BGATE_DPKG_QUERY} -S ${real}
            OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET)
        if(failed OR NOT owner MATCHES "^([^:,]+)")
            message(FATAL_ERROR "no Debian package holds ${real}")
        endif()
        set(package ${CMAKE_MATCH_1})
        execute_process(COMMAND ${BGATE_DPKG_QUERY} -W -f=\${Version} ${package}
            OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
        set(${out_package} ${package} PARENT_SCOPE)
        set(${out_version} ${version} PARENT_SCOPE)
    endfunction()
    set(libstdcxx ${BGATE_MINGW_RUNTIME_DLLS})
    list(FILTER libstdcxx INCLUDE REGEX "/libstdc\\+\\+-6\\.dll$")
    set(winpthread ${BGATE_MINGW_RUNTIME_DLLS})
    list(FILTER winpthread INCLUDE REGEX "/libwinpthread-1\\.dll$")
    bgate_debian_owner(${libstdcxx} gcc_package gcc_version)
    bgate_debian_owner(${winpthread} winpthread_package winpthread_version)
    set(BGATE_GCC_PACKAGE "${gcc_package} ${gcc_version}")
    set(BGATE_WINPTHREAD_PACKAGE "${winpthread_package} ${winpthread_version}")
    # Qt for Windows is built from the source of the host's Qt of the same version, whose
    # package carries Debian's copyright of that source.
    execute_process(COMMAND ${BGATE_DPKG_QUERY} -W -f=\${source:Package}\ \${Version} libqt6core6
        OUTPUT_VARIABLE host_qt OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(BGATE_QT_VERSION ${Qt6Core_VERSION})
    if(NOT host_qt MATCHES "^([^ ]+) (${BGATE_QT_VERSION}[^ ]*)$")
        message(FATAL_ERROR "the host's Qt (libqt6core6 \"${host_qt}\") is not Qt ${BGATE_QT_VERSION}, "
            "so its copyright is not that of the Qt in the zip")
    endif()
    set(BGATE_QT_SOURCE ${CMAKE_MATCH_1})
    set(BGATE_QT_DEBIAN_VERSION ${CMAKE_MATCH_2})
    set(BGATE_QT_MINOR ${Qt6Core_VERSION_MAJOR}.${Qt6Core_VERSION_MINOR})
    configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/licences.txt.in
        ${CMAKE_BINARY_DIR}/licences/README.txt @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/licences/README.txt DESTINATION ${licences})
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${licences} RENAME Brindlegate-LICENSE.txt)
    install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION ${licences} RENAME LGPL-3.txt)
    install(FILES /usr/share/common-licenses/GPL-3 DESTINATION ${licences} RENAME GPL-3.txt)
    install(FILES /usr/share/doc/libqt6core6/copyright
        DESTINATION ${licences} RENAME Qt-copyright.txt)
    install(FILES /usr/share/doc/${gcc_package}/copyright
        DESTINATION ${licences} RENAME GCC-copyright.txt)
    install(FILES /usr/share/doc/${winpthread_package}/copyright
        DESTINATION ${licences} RENAME mingw-w64-copyright.txt)

    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "bgate-${PROJECT_VERSION}-windows-x86_64")
    # The zip's files sit at its top, so unpacking it into the game's folder puts bgate.exe
    # beside jazz2.exe.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()

include(CPack)
