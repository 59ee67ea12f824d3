# Makes the manual page of one command of orbanta-cli from what
# "orbanta-cli COMMAND --help" prints, with help2man:
#   cmake -DCLI=<orbanta-cli> -DCOMMAND=import -DVERSION=0.1.0 -DHELP2MAN=<help2man>
#         -DINCLUDE=<file.h2m> -DOUTPUT=<orbanta-cli-import.1> -P CommandManPage.cmake
# The page's one-line name is the paragraph the command's help prints under its usage.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${CLI} ${COMMAND} --help
                OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "orbanta-cli ${COMMAND} --help ended with ${status}")
endif()
# The first paragraph after the usage line, its lines joined.
string(REGEX MATCH "orbanta-cli ${COMMAND}[^\n]*\n[ \n]*([^\n]+(\n[^\n]*[^ \n][^\n]*)*)" found "${help}")
string(REGEX REPLACE "[ \n]+" " " name "${CMAKE_MATCH_1}")
string(STRIP "${name}" name)
if(name STREQUAL "")
  message(FATAL_ERROR "orbanta-cli ${COMMAND} --help prints no line under its usage")
endif()

# help2man runs the program it describes: a command of its own name runs the tool's command.
get_filename_component(page_name ${OUTPUT} NAME_WE)
get_filename_component(folder ${OUTPUT} DIRECTORY)
set(wrapper ${folder}/wrappers/${page_name})
file(WRITE ${wrapper} "#!/bin/sh\nexec '${CLI}' ${COMMAND} \"$@\"\n")
file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
# The help is Polish: help2man reads it, and writes the page's headings, in a
# Polish UTF-8 locale (under C it turns every Polish letter into "?"). It
# encodes a --name given in UTF-8 a second time, so the name goes in after.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=pl_PL.UTF-8
          ${HELP2MAN} --locale=pl_PL.UTF-8 --no-info --section=1 "--version-string=${VERSION}"
          "--name=@NAME@" --include=${INCLUDE} --output=${OUTPUT} ${wrapper}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed on orbanta-cli ${COMMAND}")
endif()
file(READ ${OUTPUT} page)
string(REPLACE "@NAME@" "${name}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
