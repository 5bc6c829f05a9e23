# The program's code is built as layers, each a static library:
#   mivo_ground      ground/: the pen's settings, pen, languages, hardware facts, run folders, the log and the records every worker shares
#   mivo_filesystem, mivo_network, mivo_library    the workers, each on the ground only
#   mivo_app         TMainManager and the update flow, on the workers
#   mivo_view        view/: what the window shows, with Qt Gui and no widgets, on the app
#   mivo_ui          ui/: the widgets, on everything below
# Headers are included folder-qualified ("network/tnetworkmanager.h"). A layer does not see the
# source tree: it sees a folder of links to the headers it exports (and, for its own sources,
# to its private ones), so an include of a higher layer's header does not compile.

set(MIVO_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)
# Links of headers that were dropped from a layer must not outlive a reconfiguration.
file(REMOVE_RECURSE ${MIVO_LAYER_ROOT})

function(mivo_layer name)
    add_library(${name} STATIC)
    target_include_directories(${name}
        PUBLIC ${MIVO_LAYER_ROOT}/${name}/public
        PRIVATE ${MIVO_LAYER_ROOT}/${name}/private)
    file(MAKE_DIRECTORY ${MIVO_LAYER_ROOT}/${name}/public ${MIVO_LAYER_ROOT}/${name}/private)
endfunction()

# mivo_layer_files(<layer> [PUBLIC headers...] [PRIVATE headers...] [SOURCES files...])
# Adds files of the calling folder to a layer. PUBLIC headers are what the layers above may
# include; PRIVATE ones only the layer's own sources.
function(mivo_layer_files layer)
    cmake_parse_arguments(L "" "" "PUBLIC;PRIVATE;SOURCES" ${ARGN})
    foreach(kind PUBLIC PRIVATE)
        string(TOLOWER ${kind} folder)
        foreach(header ${L_${kind}})
            set(source ${CMAKE_CURRENT_SOURCE_DIR}/${header})
            file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
            set(link ${MIVO_LAYER_ROOT}/${layer}/${folder}/${relative})
            get_filename_component(dir ${link} DIRECTORY)
            file(MAKE_DIRECTORY ${dir})
            file(CREATE_LINK ${source} ${link} SYMBOLIC)
        endforeach()
    endforeach()
    target_sources(${layer} PRIVATE ${L_PUBLIC} ${L_PRIVATE} ${L_SOURCES})
endfunction()

# mivo_layer_test_access(<test target> <layer>)
# A test of a layer's own classes sees that layer's PRIVATE headers as its sources do. Only an
# executable is given them, and only for itself (PRIVATE), so no layer and nothing that links
# the test's libraries sees more than before, nor does the test see another layer's.
function(mivo_layer_test_access target layer)
    set(private ${MIVO_LAYER_ROOT}/${layer}/private)
    if(NOT TARGET ${layer} OR NOT IS_DIRECTORY ${private})
        message(FATAL_ERROR "mivo_layer_test_access: ${layer} is not a layer")
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
        message(FATAL_ERROR "mivo_layer_test_access: ${target} is not a test executable; "
                            "a layer's private headers stay inside it")
    endif()
    target_include_directories(${target} PRIVATE ${private})
endfunction()
