# Runs at install time after the programs are in place: when the install
# strips them (as the package does), also drop the compilers' .comment and
# .note sections, which only say which compiler built them.
if(CMAKE_INSTALL_DO_STRIP)
  foreach(program IN LISTS TABEL_PROGRAMS)
    execute_process(COMMAND ${TABEL_OBJCOPY} --remove-section=.comment --remove-section=.note
                            "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${program}"
                    RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "objcopy failed on ${program}")
    endif()
  endforeach()
endif()
