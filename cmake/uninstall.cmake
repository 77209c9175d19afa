# Removes what `cmake --install` puts under a prefix, honouring DESTDIR as
# the install did. The list of files is the install's own: the build is
# installed again into a scratch directory, and what lands there is removed
# from the real place.
#
#   DESTDIR=... cmake -DBUILD_DIR=build-program -DPREFIX=/usr/local -P cmake/uninstall.cmake
if(NOT BUILD_DIR OR NOT PREFIX)
  message(FATAL_ERROR "uninstall: give -DBUILD_DIR=... and -DPREFIX=...")
endif()
get_filename_component(build "${BUILD_DIR}" ABSOLUTE)
set(scratch "${build}/uninstall-scratch")
file(REMOVE_RECURSE "${scratch}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${scratch}"
                        "${CMAKE_COMMAND}" --install "${build}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "uninstall: cannot list the installed files of ${build}")
endif()

set(destdir "$ENV{DESTDIR}")
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${scratch}" "${scratch}/*")
foreach(file IN LISTS installed)
  set(path "${destdir}/${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
  endif()
endforeach()

# The package's own directories (share/doc/veradozi) go when left empty;
# shared ones (bin, man1) stay.
file(GLOB_RECURSE own LIST_DIRECTORIES true RELATIVE "${scratch}" "${scratch}/*")
foreach(directory IN LISTS own)
  get_filename_component(name "${directory}" NAME)
  set(path "${destdir}/${directory}")
  if(name STREQUAL "veradozi" AND IS_DIRECTORY "${path}")
    file(GLOB left "${path}/*" "${path}/.*")
    if(NOT left)
      message(STATUS "Removing: ${path}")
      file(REMOVE_RECURSE "${path}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE "${scratch}")
