# A Debian package from the install rules: cpack -G DEB in the build directory.
set(CPACK_PACKAGE_NAME quillzap)
set(CPACK_PACKAGE_VENDOR "the quillzap developers")
# The package is built where it is used, so whoever builds it maintains it
# (scripts/package.sh takes DEBFULLNAME and DEBEMAIL); cpack refuses without.
set(QZ_PACKAGE_MAINTAINER "" CACHE STRING "The package's Maintainer field, Name <address>")
set(CPACK_PACKAGE_CONTACT "${QZ_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download command file builder for a terminal program")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "quillzap builds, at a text-mode menu, a command file that a terminal\n"
       "program later runs to dial a host, log in, go to a forum, open a file\n"
       "library, download the named files and log off. qzsetup writes the five\n"
       "settings it reads.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# No Homepage field: the project has no public page.

# Debian wants the licence as doc/copyright and a compressed changelog.
set(QZ_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quillzap)
set(QZ_PKG_DIR ${CMAKE_CURRENT_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${QZ_PKG_DIR}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${QZ_PKG_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${QZ_PKG_DIR}/changelog.gz COMMAND gzip -9nc ${QZ_PKG_DIR}/changelog > ${QZ_PKG_DIR}/changelog.gz
                   DEPENDS ${QZ_PKG_DIR}/changelog)
add_custom_target(package_docs ALL DEPENDS ${QZ_PKG_DIR}/changelog.gz)
install(FILES ${QZ_PKG_DIR}/copyright ${QZ_PKG_DIR}/changelog.gz DESTINATION ${QZ_DOC_DIR})
# The compiler's name and version in every object: nothing a program needs.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program quillzap qzsetup)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
include(CPack)
