# Writes the program's table of the named files, a C++ header, from their list:
#   LIST    the list, core/NamedFiles.txt
#   OUTPUT  the header to write; it is written only when its text changes
# Included by core/CMakeLists.txt; scripts/lint runs it as cmake -D LIST=.. -D OUTPUT=.. -P <this>.
file(STRINGS "${LIST}" lines)
set(entries "")
set(mainPrograms 0)
foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "")
        continue()
    endif()
    if(NOT line MATCHES "^(([^ ]*\\\\)?([^ \\\\]+))( main)?$")
        message(FATAL_ERROR "${LIST}: not a path, with \"main\" after it or nothing: ${line}")
    endif()
    set(subfolder "${CMAKE_MATCH_2}")
    set(name "${CMAKE_MATCH_3}")
    string(REPLACE "\\" "\\\\" subfolder "${subfolder}")
    set(fields "")
    if(NOT subfolder STREQUAL "")
        string(APPEND fields ".subfolder = \"${subfolder}\", ")
    endif()
    string(APPEND fields ".name = \"${name}\"")
    if(CMAKE_MATCH_4)
        string(APPEND fields ", .mainProgram = true")
        math(EXPR mainPrograms "${mainPrograms} + 1")
    endif()
    string(APPEND entries "    {${fields}},\n")
endforeach()
if(NOT mainPrograms EQUAL 1)
    message(FATAL_ERROR "${LIST}: ${mainPrograms} files are marked \"main\"; exactly one must be")
endif()
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT
"// Written by CMake from core/NamedFiles.txt, the one list of the named files: change it there.
inline constexpr NamedFile NamedFiles[] = {
${entries}};
" @ONLY)
