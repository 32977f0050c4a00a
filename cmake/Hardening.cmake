# Debian's hardening flags, as dpkg-buildflags gives them with every hardening feature on, in
# every build but Debug (the fortified functions need the optimiser): the fortified C library
# functions, the stack protector, and relocations read-only and bound at start (relro, now).
# Only those flags are taken: the optimisation and debugging flags stay the build type's. A
# machine without dpkg-buildflags builds without them, and says so.
option(T4_HARDENING "Build with Debian's hardening flags (all builds but Debug)" ON)

# The flags of the dpkg-buildflags variable `variable` (CPPFLAGS, CXXFLAGS, LDFLAGS) that match
# `pattern`, into `out`.
function(t4_debian_flags variable pattern out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${T4_DPKG_BUILDFLAGS} --get ${variable}
    OUTPUT_VARIABLE flags
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${variable} failed (${result})")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags INCLUDE REGEX "${pattern}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

if(T4_HARDENING)
  find_program(T4_DPKG_BUILDFLAGS dpkg-buildflags)
  if(T4_DPKG_BUILDFLAGS)
    t4_debian_flags(CPPFLAGS "^-D_FORTIFY_SOURCE=" T4_HARDENING_DEFINES)
    t4_debian_flags(CXXFLAGS "^-fstack-protector" T4_HARDENING_COMPILE_FLAGS)
    t4_debian_flags(LDFLAGS "^-Wl,-z,(relro|now)$" T4_HARDENING_LINK_FLAGS)
    foreach(flag IN LISTS T4_HARDENING_DEFINES T4_HARDENING_COMPILE_FLAGS)
      add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${flag}>")
    endforeach()
    foreach(flag IN LISTS T4_HARDENING_LINK_FLAGS)
      add_link_options("$<$<NOT:$<CONFIG:Debug>>:${flag}>")
    endforeach()
    set(shown ${T4_HARDENING_DEFINES} ${T4_HARDENING_COMPILE_FLAGS} ${T4_HARDENING_LINK_FLAGS})
    list(JOIN shown " " shown)
    message(STATUS "Hardening flags (all builds but Debug): ${shown}")
  else()
    message(STATUS "Hardening flags: none, this machine has no dpkg-buildflags (dpkg-dev)")
  endif()
endif()
