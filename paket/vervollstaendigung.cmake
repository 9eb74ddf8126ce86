# Writes the bash completion of a program from its --help: every word that starts a line
# indented by exactly two spaces and beginning with a letter or a dash (the command and option
# lines, not the exit codes) is offered as the first argument; after it, bash completes file
# names.
#   cmake -DPROGRAMM=path/to/sonabel-cli -DAUSGABE=out -P vervollstaendigung.cmake
execute_process(COMMAND ${PROGRAMM} --help OUTPUT_VARIABLE hilfe RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAMM} --help endete mit ${status}")
endif()
get_filename_component(name ${PROGRAMM} NAME)
string(REPLACE ";" "," hilfe "${hilfe}")
string(REPLACE "\n" ";" zeilen "${hilfe}")
set(woerter)
foreach(zeile IN LISTS zeilen)
    if(zeile MATCHES "^  ([-a-z][-a-z0-9]*)( |$)" AND NOT CMAKE_MATCH_1 STREQUAL name)
        list(APPEND woerter ${CMAKE_MATCH_1})
    endif()
endforeach()
list(REMOVE_DUPLICATES woerter)
if(NOT woerter)
    message(FATAL_ERROR "Keine Befehle in der Hilfe von ${name} gefunden")
endif()
list(JOIN woerter " " woerter)
string(MAKE_C_IDENTIFIER "_${name}" funktion)
file(WRITE ${AUSGABE} "# Tab completion of ${name}'s commands for bash, made from its --help.
${funktion}() {
    if [ \"\$COMP_CWORD\" -eq 1 ]; then
        COMPREPLY=(\$(compgen -W '${woerter}' -- \"\${COMP_WORDS[1]}\"))
    else
        COMPREPLY=()
    fi
}
complete -o default -F ${funktion} ${name}
")
