# `cpack -G DEB` (and `make package`) makes a Debian package of what Install.cmake installs.
# The package always installs under /usr, whatever prefix a plain `make install` uses.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kronalyx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kronalyx developers <kronalyx@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reports how long programs were used")
# Debian wants the lines of the long description within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Kronalyx is a full-screen text-mode program that reports how long other
programs were used, from the usage data files its recorder kronalyx-record
writes: pick a file and a period on a month calendar, then see the total,
page through every use, or print the list.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library dependencies come from the binaries themselves, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The recorder loads the X libraries itself, only where DISPLAY names a server, so
# dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client, libx11-6, libxss1")
include(CPack)
