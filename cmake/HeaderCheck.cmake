# pelmar_check_headers(<library>…): every header in a library's folder
# compiles on its own, so no file depends on what another happened
# to include before it.
function(pelmar_check_headers)
    foreach(library IN LISTS ARGN)
        get_target_property(dir ${library} SOURCE_DIR)
        file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
        set(units)
        foreach(header IN LISTS headers)
            get_filename_component(name ${header} NAME_WE)
            set(unit ${CMAKE_BINARY_DIR}/header-check/${library}/${name}.cpp)
            file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${header}\"\n")
            list(APPEND units ${unit})
        endforeach()
        add_library(${library}_headers OBJECT ${units})
        target_link_libraries(${library}_headers PRIVATE ${library})
        set_target_properties(${library}_headers PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
        pelmar_warnings(${library}_headers)
        # Only whether it compiles counts, so no optimiser and no debug
        # information: a third of the time.
        target_compile_options(${library}_headers PRIVATE -O0 -g0)
    endforeach()
endfunction()
