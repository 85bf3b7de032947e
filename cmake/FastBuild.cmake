# A one-file change should not cost a full rebuild or a slow link: use the compiler cache and the
# mold linker when the machine has them (scripts/install-deps.sh installs both). A launcher or
# linker chosen on the command line wins.
find_program(TIDEWICK_CCACHE ccache)
if(TIDEWICK_CCACHE)
    foreach(language IN ITEMS C CXX)
        if(NOT CMAKE_${language}_COMPILER_LAUNCHER)
            set(CMAKE_${language}_COMPILER_LAUNCHER ${TIDEWICK_CCACHE})
        endif()
    endforeach()
endif()

find_program(TIDEWICK_MOLD mold)
if(TIDEWICK_MOLD AND NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=")
    add_link_options(-fuse-ld=mold)
endif()
