# Read by cpack before it makes the Debian package (CPACK_PROJECT_CONFIG_FILE). Sets Depends to
# the libraries the player links (as dpkg-shlibdeps finds them) and what it loads at run time,
# and Recommends to what only jukora-web links besides: without the web engine the player runs
# on, and only the preferences window's web pages are missing.
# Needs JUKORA_PLAYER_FILE, JUKORA_WEB_HOST_FILE, JUKORA_RUNTIME_DEPENDS, JUKORA_SHLIBDEPS_FOLDER.

# The shared-library dependencies of one program, as "package (>= version), ...".
function(jukora_shlibdeps program out)
  # dpkg-shlibdeps wants to run in a source tree with a control file; an empty one is enough.
  file(MAKE_DIRECTORY "${JUKORA_SHLIBDEPS_FOLDER}/debian")
  file(TOUCH "${JUKORA_SHLIBDEPS_FOLDER}/debian/control")
  execute_process(
    COMMAND dpkg-shlibdeps -O "${program}"
    WORKING_DIRECTORY "${JUKORA_SHLIBDEPS_FOLDER}"
    OUTPUT_VARIABLE found
    ERROR_VARIABLE problems
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps could not list the libraries of ${program}: ${problems}")
  endif()
  string(REGEX REPLACE "^shlibs:Depends=" "" found "${found}")
  string(STRIP "${found}" found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The package names of a dependency list ("a (>= 1), b | c" gives a;b;c).
function(jukora_package_names list out)
  string(REGEX REPLACE " *\\([^)]*\\)" "" names "${list}")
  string(REGEX REPLACE " *[,|] *" ";" names "${names}")
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

if(CPACK_GENERATOR STREQUAL "DEB")
  jukora_shlibdeps("${JUKORA_PLAYER_FILE}" player_depends)
  jukora_shlibdeps("${JUKORA_WEB_HOST_FILE}" web_depends)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${JUKORA_RUNTIME_DEPENDS}, ${player_depends}")
  jukora_package_names("${CPACK_DEBIAN_PACKAGE_DEPENDS}" depended)
  set(recommends "")
  string(REPLACE ", " ";" web_list "${web_depends}")
  foreach(item IN LISTS web_list)
    string(REGEX REPLACE " .*" "" name "${item}")
    list(FIND depended "${name}" at)
    if(at EQUAL -1)
      list(APPEND recommends "${item}")
    endif()
  endforeach()
  # Qt's image plugins read the .webp pictures of the background folder.
  list(APPEND recommends "qt6-image-formats-plugins")
  list(JOIN recommends ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
endif()
