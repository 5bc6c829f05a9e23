# Builds each layer probe and checks that it compiles or fails as the layers require, then
# checks that the program's sources include their headers folder-qualified (a bare name would
# be found beside the including file, past the layers).
set(failures "")
foreach(case IN LISTS CASES)
    string(REPLACE "=" ";" fields "${case}")
    list(GET fields 0 target)
    list(GET fields 1 outcome)
    list(GET fields 2 header)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REPLACE "." "\\." pattern "${header}")
    if(outcome STREQUAL "compiles" AND NOT result EQUAL 0)
        list(APPEND failures "${target}: ${header} should compile:\n${output}")
    elseif(outcome STREQUAL "fails")
        if(result EQUAL 0)
            list(APPEND failures "${target}: ${header} compiled but lies above the layer")
        elseif(NOT output MATCHES "${pattern}: No such file or directory")
            list(APPEND failures "${target}: failed for another reason than the hidden header:\n${output}")
        endif()
    endif()
    message(STATUS "${target}: ${outcome} (${header})")
endforeach()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/library/*.h ${SOURCE_DIR}/library/*.cpp
    ${SOURCE_DIR}/network/*.h ${SOURCE_DIR}/network/*.cpp ${SOURCE_DIR}/filesystem/*.h
    ${SOURCE_DIR}/filesystem/*.cpp ${SOURCE_DIR}/ui/*.h ${SOURCE_DIR}/ui/*.cpp)
foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line IN LISTS includes)
        if(line MATCHES "\"([^\"]*)\"")
            set(name ${CMAKE_MATCH_1})
            if(NOT name MATCHES "^(app|library|network|filesystem|ui)/" AND NOT name MATCHES "^ui_[a-z]+\\.h$"
               AND NOT name MATCHES "^moc_")
                list(APPEND failures "${source}: include \"${name}\" is not folder-qualified")
            endif()
        endif()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
endif()
message(STATUS "layers hold; every include is folder-qualified")
