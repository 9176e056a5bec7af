# The Debian package, made by CPack from the installed files (scripts/make-deb).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvinel)
set(CPACK_PACKAGE_VERSION ${TARVINEL_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarvinel developers")
set(TARVINEL_MAINTAINER "Tarvinel developers <tarvinel@tarvinel.org>"
  CACHE STRING "Name and e-mail address of the Debian package's maintainer")
set(CPACK_PACKAGE_CONTACT ${TARVINEL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "address envelopes and labels on PCL laser printers")
# The long description under the summary; CPack indents its lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tarvinel prints envelopes and labels on PCL laser printers. It keeps twenty
setups of return and destination addresses, fonts, bar codes and logos, and
prints whole mailing lists one envelope after another.

It offers POSTNET and Intelligent Mail bar codes, soft fonts and PCX logos
sent to the printer, mailing lists imported from and exported to CSV files,
and output to a printer port, a network printer, the spooler or a PDF file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The run-time libraries come from the binary, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The faces the program draws with: the screen's (DejaVu) and the printer fonts' in the preview
# and PDF pages (the URW base 35 faces, which keep the printer fonts' metrics).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-urw-base35")
# The gLabels template library gives the label stocks beside the built-in sheet.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS glabels-data)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Directories as Debian makes them, whatever the umask of the one who builds.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
