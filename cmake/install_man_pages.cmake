# Run at install time (cmake --install, make install): the man pages name the
# qzsetup installed beside quillzap, so they are made for the prefix the
# install has then, which --prefix may have changed since the build was
# configured. Written straight to the destination (DESTDIR honoured), never
# into the build tree, and compressed as the build compresses them (gzip -n
# leaves out the time stamp, so the package is reproducible).
# Takes QZ_MAN_SOURCE, QZ_BINDIR, QZ_MANDIR, PROJECT_VERSION and QZ_RELEASE_DATE.
foreach(dir BINDIR MANDIR)
  if(IS_ABSOLUTE "${QZ_${dir}}")
    set(full_${dir} "${QZ_${dir}}")
  else()
    set(full_${dir} "${CMAKE_INSTALL_PREFIX}/${QZ_${dir}}")
  endif()
endforeach()
set(QZ_SETUP_INSTALLED "${full_BINDIR}/qzsetup")
set(man1 "$ENV{DESTDIR}${full_MANDIR}/man1")
file(MAKE_DIRECTORY "${man1}")
foreach(page quillzap qzsetup)
  message(STATUS "Installing: ${man1}/${page}.1.gz")
  file(READ "${QZ_MAN_SOURCE}/${page}.1.in" text)
  string(CONFIGURE "${text}" text @ONLY)
  file(WRITE "${man1}/${page}.1" "${text}")
  execute_process(COMMAND gzip -9nf "${man1}/${page}.1" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${man1}/${page}.1")
  endif()
  # Read by everyone, whatever the umask of whoever installs.
  file(CHMOD "${man1}/${page}.1.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${man1}/${page}.1.gz")
endforeach()
