# The memory allocator the program runs on: jemalloc, linked into the program
# and the benchmarks (which measure what the program does) for the whole
# process, with the settings of platform/sys/AllocatorSettings.cpp. The test
# suites, and the sanitizer and fuzzing builds (AddressSanitizer brings its
# own allocator), keep the C library's. A program built on the C library's
# keeps most of what it frees for its own reuse: that allocator hands back
# only its largest blocks and the top of its heap, so a closed drawing's memory
# does not come down.
set(QUORVEL_ALLOCATOR "jemalloc" CACHE STRING "The program's allocator: jemalloc or system (the C library's)")
set_property(CACHE QUORVEL_ALLOCATOR PROPERTY STRINGS jemalloc system)
if(QUORVEL_SANITIZE OR QUORVEL_FUZZ)
  set(quorvel_allocator system)
else()
  set(quorvel_allocator ${QUORVEL_ALLOCATOR})
endif()

set(quorvel_allocator_library "")
if(quorvel_allocator STREQUAL "jemalloc")
  find_path(QUORVEL_JEMALLOC_INCLUDE jemalloc/jemalloc.h)
  find_library(QUORVEL_JEMALLOC_LIBRARY jemalloc)
  if(NOT QUORVEL_JEMALLOC_LIBRARY OR NOT QUORVEL_JEMALLOC_INCLUDE)
    message(FATAL_ERROR "jemalloc was not found: install Debian's libjemalloc-dev "
                        "(bash scripts/setup.sh installs it), or configure with -DQUORVEL_ALLOCATOR=system")
  endif()
  set(quorvel_allocator_library ${QUORVEL_JEMALLOC_LIBRARY})
elseif(NOT quorvel_allocator STREQUAL "system")
  message(FATAL_ERROR "QUORVEL_ALLOCATOR is jemalloc or system, not '${QUORVEL_ALLOCATOR}'")
endif()
message(STATUS "The program's allocator: ${quorvel_allocator}")

# Links the allocator into an executable, with its settings. Nothing calls
# the allocator by name (it takes the place of malloc and free), so the
# linker must not drop it as unused. The settings are a variable it reads,
# which must be the executable's own: compiled into it (the platform
# library's copy is never pulled in, as nothing there names it).
function(quorvel_link_allocator target)
  if(quorvel_allocator_library)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/sys/AllocatorSettings.cpp)
    target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" ${quorvel_allocator_library}
                                            "-Wl,--pop-state")
  endif()
endfunction()
