# The Debian package: programs, data, desktop entry and metadata, icon, German manual pages
# and bash completion. `cpack` in the build folder (scripts/paket.sh) writes
# sonabel_<version>_<arch>.deb. The manual pages and the completion are made at build time
# from the programs' own --help, so they always say what the programs do.
find_program(HELP2MAN help2man)
find_program(LOCALEDEF localedef)
find_program(GZIP gzip)
if(NOT HELP2MAN OR NOT LOCALEDEF OR NOT GZIP)
    message(STATUS "help2man, localedef oder gzip fehlt: keine Handbuchseiten "
        "(scripts/pakete.sh paket installiert sie)")
    return()
endif()

set(paket ${CMAKE_BINARY_DIR}/paket)

# help2man writes German section headings under a German locale. It is made here, in the
# build folder (LOCPATH), so that the build needs no change to the system's locales.
set(locale_ordner ${paket}/locale)
add_custom_command(OUTPUT ${locale_ordner}/de_DE.UTF-8/LC_CTYPE
    COMMAND ${CMAKE_COMMAND} -E make_directory ${locale_ordner}
    COMMAND ${LOCALEDEF} -i de_DE -f UTF-8 ${locale_ordner}/de_DE.UTF-8
    COMMENT "Deutsche Locale für help2man")

set(handbuchseiten)
foreach(programm sonabel sonabel-cli pegelwart sonabel-medien)
    set(seite ${paket}/man/${programm}.1)
    set(einschub ${CMAKE_CURRENT_LIST_DIR}/man/${programm}.h2m)
    add_custom_command(OUTPUT ${seite}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${paket}/man
        COMMAND ${CMAKE_COMMAND} -E env LOCPATH=${locale_ordner}
            ${HELP2MAN} --locale=de_DE.UTF-8 --no-info --section=1
            --version-string=${PROJECT_VERSION}
            --include=${einschub} --output=${seite} $<TARGET_FILE:${programm}>
        COMMAND ${GZIP} -9nf ${seite}
        DEPENDS ${programm} ${einschub} ${locale_ordner}/de_DE.UTF-8/LC_CTYPE
        COMMENT "Handbuchseite ${programm}(1)" VERBATIM)
    list(APPEND handbuchseiten ${seite}.gz)
endforeach()

set(vervollstaendigung ${paket}/sonabel-cli.bash)
add_custom_command(OUTPUT ${vervollstaendigung}
    COMMAND ${CMAKE_COMMAND} -DPROGRAMM=$<TARGET_FILE:sonabel-cli> -DAUSGABE=${vervollstaendigung}
        -P ${CMAKE_CURRENT_LIST_DIR}/vervollstaendigung.cmake
    DEPENDS sonabel-cli ${CMAKE_CURRENT_LIST_DIR}/vervollstaendigung.cmake
    COMMENT "Tab-Vervollständigung von sonabel-cli" VERBATIM)
add_custom_target(sonabel_paketdateien ALL DEPENDS ${handbuchseiten} ${vervollstaendigung})

set(app_id de.sonabelprojekt.sonabel)
# The program speaks only German: its pages are also the ones `man` shows without a German
# locale.
install(FILES ${handbuchseiten} DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
install(FILES ${handbuchseiten} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${vervollstaendigung} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME sonabel-cli)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${app_id}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/sonabel.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sonabel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Sonabel-Projekt <sonabel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "WAV-Rekorder und -Editor ganz mit der Tastatur, für Bildschirmleser")
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Sonabel nimmt von der Soundkarte in nummerierte WAV-Tracks auf, spielt sie ab
und bearbeitet ganze Tracks (Vollaussteuerung, Blenden, Lautstärke,
Zusammenfassen, Zerlegen an Pausen, Kanaltausch, Balance, MP3), dazu ein Editor,
Klangeffekte und ein Mischpult. Jedes Fenster wird allein mit der Tastatur
bedient und ist für den Bildschirmleser Orca gemacht. sonabel-cli bietet die
Bearbeitungen für Skripte.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The libraries' packages are computed from what the programs link; lame is started as a
# program, Orca is what the user hears the windows through.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS lame)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS orca)
set(CPACK_OUTPUT_FILE_PREFIX ${paket})
include(CPack)

# The ThreadSanitizer build makes only the media layer's test programs, not the programs.
if(SONABEL_TESTS AND NOT SONABEL_TSAN)
    add_test(NAME PaketProgrammeHilfeVersion COMMAND ${CMAKE_CURRENT_LIST_DIR}/programme_test.sh
        ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
endif()
