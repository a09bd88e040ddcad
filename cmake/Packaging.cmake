# Installed layout (GNUInstallDirs) and the Debian package built from it.
include(GNUInstallDirs)

set(TWINSWEEP_APP_ID io.github.quillmere.Twinsweep)
set(twinsweep_data ${PROJECT_SOURCE_DIR}/data)
set(twinsweep_gen ${PROJECT_BINARY_DIR}/data)
file(MAKE_DIRECTORY ${twinsweep_gen})

install(TARGETS twinsweep-scan twinsweep RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${twinsweep_data}/${TWINSWEEP_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${twinsweep_data}/${TWINSWEEP_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${twinsweep_data}/completion/twinsweep-scan
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# Icons: the drawing itself, and the fixed sizes rendered from it at build time.
set(icon_svg ${PROJECT_SOURCE_DIR}/resources/images/twinsweep.svg)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TWINSWEEP_APP_ID}.svg)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(generated)
foreach(size 16 22 24 32 48 64 128 256 512)
  set(png ${twinsweep_gen}/icons/${size}/${TWINSWEEP_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${twinsweep_gen}/icons/${size}
                     COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg}
                     DEPENDS ${icon_svg} VERBATIM)
  list(APPEND generated ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages, compressed as Debian wants them; -n keeps the build reproducible.
foreach(page twinsweep-scan twinsweep)
  configure_file(${twinsweep_data}/${page}.1.in ${twinsweep_gen}/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${twinsweep_gen}/${page}.1.gz
                     COMMAND gzip -9nf -k ${twinsweep_gen}/${page}.1
                     DEPENDS ${twinsweep_gen}/${page}.1 VERBATIM)
  list(APPEND generated ${twinsweep_gen}/${page}.1.gz)
  install(FILES ${twinsweep_gen}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# Debian wants the copyright file and a changelog in the package's doc folder.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/twinsweep)
set(TWINSWEEP_MAINTAINER "The Twinsweep developers <twinsweep@users.noreply.github.com>"
    CACHE STRING "Maintainer named in the Debian package")
configure_file(${twinsweep_data}/debian/changelog.in ${twinsweep_gen}/changelog @ONLY)
add_custom_command(OUTPUT ${twinsweep_gen}/changelog.gz
                   COMMAND gzip -9nf -k ${twinsweep_gen}/changelog
                   DEPENDS ${twinsweep_gen}/changelog VERBATIM)
list(APPEND generated ${twinsweep_gen}/changelog.gz)
install(FILES ${twinsweep_gen}/changelog.gz DESTINATION ${doc_dir})
install(FILES ${twinsweep_data}/debian/copyright DESTINATION ${doc_dir})

add_custom_target(twinsweep_data ALL DEPENDS ${generated})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME twinsweep)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TWINSWEEP_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "duplicate file and folder finder")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TWINSWEEP_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/quillmere/Twinsweep)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The synopsis line comes from the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Twinsweep finds duplicate files, and whole folders whose contents are\n\
duplicated, and helps you get rid of the extra copies safely: to the Trash,\n\
permanently, or replaced by links to the copy you keep. Every copy is checked\n\
to be unchanged and compared byte for byte before it is removed.\n\
.\n\
The package holds the desktop application and twinsweep-scan, the same scan\n\
from a terminal with JSON output for scripts.")
include(CPack)
