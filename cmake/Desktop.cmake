# Installation, the files that ship with the program, and the Debian package.
# The build folder gets a staging copy of the shipped files under share/skrytnik/, so
# the program finds them the same way from the build folder and from an installed tree.
include(GNUInstallDirs)

# Installing must not build the tests and benchmarks (cpack, scripts/package.sh).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

file(RELATIVE_PATH SKRYTNIK_DATA_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/skrytnik")
target_compile_definitions(skrytnik_core PRIVATE SKRYTNIK_DATA_FROM_BIN="${SKRYTNIK_DATA_FROM_BIN}")
file(RELATIVE_PATH SKRYTNIK_LIBEXEC_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBEXECDIR}/skrytnik")
target_compile_definitions(skrytnik_core PRIVATE SKRYTNIK_LIBEXEC_FROM_BIN="${SKRYTNIK_LIBEXEC_FROM_BIN}")

set(SKRYTNIK_ID pl.varnhold.Skrytnik)
set(STAGE_DIR ${CMAKE_BINARY_DIR}/share/skrytnik)
set(RES ${CMAKE_SOURCE_DIR}/resources)

# Icons drawn for the program, built into the windows.
qt_add_resources(skrytnik_ui "program_icons" PREFIX "/icons" BASE ${RES}/icons
  FILES ${RES}/icons/app/${SKRYTNIK_ID}.svg
        ${RES}/icons/buttons/attachment-add.svg ${RES}/icons/buttons/attachment-edit.svg
        ${RES}/icons/buttons/attachment-delete.svg ${RES}/icons/buttons/file-open.svg
        ${RES}/icons/buttons/file-unlink.svg ${RES}/icons/buttons/scan.svg
        ${RES}/icons/buttons/preview.svg ${RES}/icons/buttons/mail-send.svg
        ${RES}/icons/buttons/export-pdf.svg ${RES}/icons/buttons/rotate-left.svg
        ${RES}/icons/buttons/rotate-right.svg ${RES}/icons/buttons/mirror.svg
        ${RES}/icons/buttons/settings.svg ${RES}/icons/buttons/search.svg
        ${RES}/icons/buttons/search-clear.svg ${RES}/icons/buttons/help.svg
        ${RES}/icons/buttons/flag-pl.svg ${RES}/icons/buttons/flag-en.svg)

# Language files and the manual, staged into the build folder.
file(GLOB LANG_FILES CONFIGURE_DEPENDS ${RES}/LANG/*.txt)
file(GLOB_RECURSE HELP_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/help/*)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/share/.staged
  COMMAND ${CMAKE_COMMAND} -E make_directory ${STAGE_DIR}/LANG ${STAGE_DIR}/help
  COMMAND ${CMAKE_COMMAND} -E copy ${LANG_FILES} ${STAGE_DIR}/LANG/
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/help ${STAGE_DIR}/help
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/share/.staged
  DEPENDS ${LANG_FILES} ${HELP_FILES}
  COMMENT "Staging language files and the manual")
set(DATA_OUTPUTS ${CMAKE_BINARY_DIR}/share/.staged)

# The PDF manual is made from the same HTML; optional, the build never fails without it.
find_program(WEASYPRINT_PROGRAM weasyprint)
option(SKRYTNIK_HELP_PDF "Build the PDF manual (needs weasyprint)" ON)
if(SKRYTNIK_HELP_PDF AND WEASYPRINT_PROGRAM)
  add_custom_command(OUTPUT ${STAGE_DIR}/help/help.pdf
    COMMAND ${WEASYPRINT_PROGRAM} --quiet ${CMAKE_SOURCE_DIR}/help/index.html ${STAGE_DIR}/help/help.pdf.part
    COMMAND ${CMAKE_COMMAND} -E rename ${STAGE_DIR}/help/help.pdf.part ${STAGE_DIR}/help/help.pdf
    DEPENDS ${HELP_FILES} ${CMAKE_BINARY_DIR}/share/.staged
    COMMENT "Making the PDF manual")
  list(APPEND DATA_OUTPUTS ${STAGE_DIR}/help/help.pdf)
else()
  message(STATUS "weasyprint not found: the PDF manual is not built")
endif()

# The manual page lists the verbs as skrytnik-cli itself describes them.
set(MAN_PAGE ${CMAKE_BINARY_DIR}/share/man/man1/skrytnik-cli.1)
add_custom_command(OUTPUT ${MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:skrytnik-cli> -DIN=${RES}/skrytnik-cli.1.in
          -DOUT=${MAN_PAGE} -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  DEPENDS skrytnik-cli ${RES}/skrytnik-cli.1.in ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMENT "Writing the manual page of skrytnik-cli")
# The desktop program's page is fixed text with the version filled in.
set(MAN_PAGE_GUI ${CMAKE_BINARY_DIR}/share/man/man1/skrytnik.1)
configure_file(${RES}/skrytnik.1.in ${MAN_PAGE_GUI} @ONLY)

# Debian wants manual pages and the changelog compressed, reproducibly (no name or time
# in the header).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(DOC_STAGE ${CMAKE_BINARY_DIR}/share/doc/skrytnik)
add_custom_command(OUTPUT ${MAN_PAGE}.gz ${MAN_PAGE_GUI}.gz ${DOC_STAGE}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nkf ${MAN_PAGE} ${MAN_PAGE_GUI}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DOC_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy ${RES}/debian/changelog ${DOC_STAGE}/changelog
  COMMAND ${GZIP_PROGRAM} -9nf ${DOC_STAGE}/changelog
  DEPENDS ${MAN_PAGE} ${MAN_PAGE_GUI} ${RES}/skrytnik.1.in ${RES}/debian/changelog
  COMMENT "Compressing the manual pages and the changelog")
list(APPEND DATA_OUTPUTS ${MAN_PAGE}.gz ${MAN_PAGE_GUI}.gz ${DOC_STAGE}/changelog.gz)

add_custom_target(skrytnik_data ALL DEPENDS ${DATA_OUTPUTS})
add_dependencies(skrytnik skrytnik_data)

# Installed files.
install(TARGETS skrytnik skrytnik-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS skrytnik-textreader RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/skrytnik)
install(DIRECTORY ${STAGE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/skrytnik
        PATTERN "*.part" EXCLUDE)
install(FILES ${RES}/${SKRYTNIK_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${RES}/${SKRYTNIK_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${RES}/icons/app/${SKRYTNIK_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${RES}/icons/app/${SKRYTNIK_ID}-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${SKRYTNIK_ID}.png)
endforeach()
install(FILES ${MAN_PAGE}.gz ${MAN_PAGE_GUI}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${DOC_STAGE}/changelog.gz ${RES}/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/skrytnik)
install(FILES ${RES}/skrytnik-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME skrytnik-cli)

# Debian package: cpack -G DEB (scripts/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skrytnik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varnhold")
set(CPACK_PACKAGE_CONTACT "Varnhold <skrytnik@varnhold.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "document archive with scans, attachments and PDF reports")
# Lines of the long description stay under 80 characters (Debian policy).
set(CPACK_PACKAGE_DESCRIPTION
  "Skrytnik keeps receipts, invoices, contracts, policies and customs
declarations as records of one archive file, with their scans, photos and
PDF files attached, and finds them again through a category tree and a
search box. The interface is Polish.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://skrytnik.varnhold.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time as plugins, so shlibdeps cannot see them.
# xdg-utils: files, folders and web pages are opened through xdg-open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, libqt6svg6, fonts-dejavu-core, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, qt6-image-formats-plugins, qt6-translations-l10n, libsane1")
include(CPack)
