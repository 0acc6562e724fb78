# quellora_embed_resources(<target> <name> <file> [<name> <file> ...] [DEPENDS <targets...>])
# Compiles data files into <target>, found at run time by name through platform/resources
# (rtl::TResourceStream). A generated source holds an assembler .incbin per file and a record in
# the section "quellora_resources"; it is rebuilt when a file changes (its digest is part of the
# source, so compiler caches see the change too). Files may be outputs of custom commands or
# generator expressions such as $<TARGET_FILE:tgt>; name the producing targets in DEPENDS.
set(QUELLORA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResourcesSource.cmake)

function(quellora_embed_resources target)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    set(pairs ${ARG_UNPARSED_ARGUMENTS})
    list(LENGTH pairs count)
    math(EXPR odd "${count} % 2")
    if(count EQUAL 0 OR odd)
        message(FATAL_ERROR "quellora_embed_resources(${target}): give pairs of name and file")
    endif()
    set(spec "")
    set(files "")
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last} 2)
        math(EXPR j "${i} + 1")
        list(GET pairs ${i} name)
        list(GET pairs ${j} file)
        if(NOT name MATCHES "^[A-Za-z0-9_.-]+$")
            message(FATAL_ERROR "quellora_embed_resources(${target}): bad resource name '${name}'")
        endif()
        string(APPEND spec "${name}=${file}|")
        list(APPEND files ${file})
    endforeach()
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${output}" "-DSPEC=${spec}" -P ${QUELLORA_EMBED_SCRIPT}
        DEPENDS ${files} ${ARG_DEPENDS} ${QUELLORA_EMBED_SCRIPT}
        COMMENT "Embedding resources into ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
    target_link_libraries(${target} PRIVATE platform_resources)
endfunction()
