# Build-time packaging tools, included once by the top CMakeLists.txt (the installer and the
# uninstaller pack their archives with quellora_zip).

# The reproducible ZIP packer (see ZipPack.cpp) and quellora_zip() that runs it.
add_executable(ZipPack ${CMAKE_CURRENT_LIST_DIR}/ZipPack.cpp)
pkg_check_modules(ZIPPACK_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(ZipPack PRIVATE PkgConfig::ZIPPACK_LIBZIP)

# quellora_zip(<target> OUTPUT <file.zip> SEPARATOR slash|backslash ITEMS [?]<name>=<path>... [DEPENDS ...])
# A target that packs the items into the archive whenever one of DEPENDS changes. Folders are packed
# whole; name in DEPENDS the targets and files that produce the items.
function(quellora_zip target)
    cmake_parse_arguments(ARG "" "OUTPUT;SEPARATOR" "ITEMS;DEPENDS" ${ARGN})
    add_custom_command(
        OUTPUT ${ARG_OUTPUT}
        COMMAND $<TARGET_FILE:ZipPack> ${ARG_OUTPUT} ${ARG_SEPARATOR} ${ARG_ITEMS}
        DEPENDS ZipPack ${ARG_DEPENDS}
        COMMENT "Packing ${ARG_OUTPUT}"
        VERBATIM)
    add_custom_target(${target} DEPENDS ${ARG_OUTPUT})
endfunction()

# Remakes the shipped pictures and sounds (not part of the normal build):
#   cmake --build <build> --target MakeAssets
#   <build>/MakeAssets resources/assets resources/installer
pkg_check_modules(ASSET_TOOLS IMPORTED_TARGET libpng sndfile)
find_package(JPEG)
find_package(GIF)
if(ASSET_TOOLS_FOUND AND JPEG_FOUND AND GIF_FOUND)
    add_executable(MakeAssets EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/MakeAssets.cpp)
    target_link_libraries(MakeAssets PRIVATE PkgConfig::ASSET_TOOLS JPEG::JPEG GIF::GIF)
endif()
