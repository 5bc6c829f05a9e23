# Installation layout and the Debian package.
#
# The program and everything it loads from its own folder live together in lib/mivo (its
# translation catalogues in lib/mivo/translations, the MivoHWA helper it starts and the two pen
# libraries that helper loads); bin/mivo is a relative link to it. The developer tools (local
# book server, icon painter) and the tests install nothing. `scripts/package.sh` builds the
# target mivo_package_contents, which is every target whose output is installed here, and then
# the package with CPack; a target installed here must be added to it (the package_fresh_build
# test, which packages from an empty build folder, fails otherwise).

set(MIVO_PACKAGE_MAINTAINER "mivo maintainers <maintainers@mivo-pen.com>"
    CACHE STRING "Maintainer named in the Debian package")
set(MIVO_HOMEPAGE "https://www.mivo-pen.com/")
# The release date of this version: its changelog entry, manual page and AppStream release.
set(MIVO_RELEASE_DATE "2026-12-13")
set(MIVO_RELEASE_DATE_RFC2822 "Sun, 13 Dec 2026 12:00:00 +0000")
set(MIVO_APP_ID "com.mivo_pen.mivo")
set(MIVO_INSTALL_DIR "lib/mivo")

set(pkg_src "${PROJECT_SOURCE_DIR}/packaging")
set(pkg_out "${CMAKE_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${pkg_out}")

install(TARGETS mivo RUNTIME DESTINATION "${MIVO_INSTALL_DIR}")
install(DIRECTORY "${CMAKE_BINARY_DIR}/bin/translations/" DESTINATION "${MIVO_INSTALL_DIR}/translations"
        FILES_MATCHING PATTERN "mivo_*.qm")
add_custom_target(mivo_package_contents)
add_dependencies(mivo_package_contents mivo)
if(TARGET mivo_translations)
    add_dependencies(mivo_package_contents mivo_translations)
endif()
if(TARGET MivoHWA AND NOT WIN32)
    install(TARGETS MivoHWA RUNTIME DESTINATION "${MIVO_INSTALL_DIR}")
    install(TARGETS pen_firmware pen_storage LIBRARY DESTINATION "${MIVO_INSTALL_DIR}")
    add_dependencies(mivo_package_contents MivoHWA pen_firmware pen_storage)
endif()

# The pen's SCSI generic node goes to the user at the seat (systemd's uaccess), so that
# MivoHWA and the pen libraries can send the pen's commands without root or a group.
install(FILES "${pkg_src}/70-mivo-pen.rules" DESTINATION lib/udev/rules.d)
# The rule's second part asks the seat user's service manager to start this unit when the
# pen's volume appears.
install(FILES "${pkg_src}/mivo-pen.service" DESTINATION lib/systemd/user)

# A relative link, so the program also starts from a package unpacked anywhere; the program
# finds its folder through the resolved path of its executable.
file(CREATE_LINK "../${MIVO_INSTALL_DIR}/mivo" "${pkg_out}/mivo" SYMBOLIC)
install(FILES "${pkg_out}/mivo" DESTINATION bin)

# Desktop integration.
install(FILES "${pkg_src}/${MIVO_APP_ID}.desktop" DESTINATION share/applications)
configure_file("${pkg_src}/${MIVO_APP_ID}.metainfo.xml.in" "${pkg_out}/${MIVO_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${pkg_out}/${MIVO_APP_ID}.metainfo.xml" DESTINATION share/metainfo)

# The desktop icon, drawn by the icon tool at the theme sizes.
set(pkg_icon_sizes 48 128 256)
set(pkg_icons "")
foreach(size IN LISTS pkg_icon_sizes)
    list(APPEND pkg_icons "${pkg_out}/icons/hicolor/${size}x${size}/apps/mivo.png")
endforeach()
add_custom_command(OUTPUT ${pkg_icons}
    COMMAND mivo-icons --theme-icons "${pkg_out}/icons"
    DEPENDS mivo-icons
    COMMENT "Drawing the desktop icon")
add_custom_target(mivo_theme_icons ALL DEPENDS ${pkg_icons})
add_dependencies(mivo_package_contents mivo_theme_icons)
foreach(size IN LISTS pkg_icon_sizes)
    install(FILES "${pkg_out}/icons/hicolor/${size}x${size}/apps/mivo.png"
            DESTINATION "share/icons/hicolor/${size}x${size}/apps")
endforeach()

# Documentation: copyright, changelog and manual page, compressed as Debian wants them
# (gzip -9n: no name or time stamp inside, so the package is reproducible).
configure_file("${pkg_src}/copyright.in" "${pkg_out}/copyright" @ONLY)
configure_file("${pkg_src}/changelog.in" "${pkg_out}/changelog" @ONLY)
configure_file("${pkg_src}/mivo.1.in" "${pkg_out}/mivo.1" @ONLY)
foreach(doc changelog mivo.1)
    add_custom_command(OUTPUT "${pkg_out}/${doc}.gz"
        COMMAND gzip -9nkf "${pkg_out}/${doc}"
        DEPENDS "${pkg_out}/${doc}"
        COMMENT "Compressing ${doc}")
endforeach()
add_custom_target(mivo_package_docs ALL DEPENDS "${pkg_out}/changelog.gz" "${pkg_out}/mivo.1.gz")
add_dependencies(mivo_package_contents mivo_package_docs)
install(FILES "${pkg_out}/copyright" "${pkg_out}/changelog.gz" DESTINATION share/doc/mivo)
install(FILES "${pkg_out}/mivo.1.gz" DESTINATION share/man/man1)

# The Debian package: mivo_<version>_amd64.deb in the build folder.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "mivo")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The mivo developers")
set(CPACK_PACKAGE_CONTACT "${MIVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MIVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MIVO_HOMEPAGE}")
# CPack indents the lines after the first (the synopsis) itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "desktop companion of the mivo audio reading pen
Mivo finds the reading pen when it is plugged in, downloads every book on the
pen's wanted list from the book server, verifies each file against its MD5
and copies it onto the pen. It shows the books as a grid of covers with their
progress, repairs damaged books, keeps the pen's system sounds complete and
offers program and pen updates, in fourteen languages.")
# Libraries from dpkg-shlibdeps; the Qt platform plugins are loaded, not linked, so they are
# named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
# Our own postinst and postrm (the pen's udev rule applied and withdrawn at once); they also
# keep CPack from writing ldconfig calls for the private libraries in lib/mivo, which the
# loader never searches.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${pkg_src}/postinst;${pkg_src}/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
