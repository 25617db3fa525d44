# How the two programs link and install. Static programs start without the
# dynamic loader, which is most of a short run's time; a link warning (such
# as a name-service call that would need the C library's run-time loading)
# fails the build.
include(GNUInstallDirs)
foreach(program zqTarnwick dlmc)
  if(TARGET ${program})
    if(TW_STATIC_PROGRAMS)
      target_link_options(${program} PRIVATE -static -Wl,--fatal-warnings)
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR})
  endif()
endforeach()
