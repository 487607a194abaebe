# Installation of both programs with their launcher, a desktop entry and an icon, and a Debian
# package through CPack (cpack -G DEB in the build directory).
include(GNUInstallDirs)

foreach(program pelmar kt9modem)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()
# The launcher beside the programs, with the converter start it shares with run.sh.
install(PROGRAMS packaging/pelmar-start DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES scripts/converter.sh scripts/launch.sh DESTINATION ${CMAKE_INSTALL_DATADIR}/pelmar)
install(FILES packaging/pelmar.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/pelmar.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME pelmar)
set(CPACK_PACKAGE_VENDOR "Pelmar developers")
set(CPACK_PACKAGE_CONTACT "Pelmar developers <pelmar@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SSTV picture transfer with a software converter")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries: the window system plugin, the German Qt texts and the fonts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-dejavu-core")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_GENERATOR DEB)
include(CPack)
