# Shared helpers for the project's targets.

# Every .cpp under a folder, found again whenever a file is added or removed.
function(rilo_glob_sources out folder)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Same results on every machine and on both peers of a fight: no fused multiply-add, no fast-math.
add_compile_options(-Wall -Wextra -ffp-contract=off)
if(RILO_WERROR)
    add_compile_options(-Werror)
endif()

if(RILO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
# Coverage for libFuzzer in every library; only the fuzz targets link its main.
if(RILO_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(RILO_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# A static library when the folder has sources, an interface target until then.
function(rilo_add_library name sources)
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARGN})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
endfunction()
