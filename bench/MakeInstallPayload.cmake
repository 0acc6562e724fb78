# Lays out the files a desktop program ships beside its binary (about 45 MB in about 650 files):
# four bundled libraries (copies of a system library, the same size whatever the build), the
# shipped pictures and sounds forty times over, and 400 data files of text.
#   cmake -DFOLDER=<folder> -DLIBRARY=<shared library> -DASSETS=<assets folder> -P MakeInstallPayload.cmake
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER}/lib ${FOLDER}/Assets ${FOLDER}/Data)
foreach(i RANGE 1 4)
    configure_file(${LIBRARY} ${FOLDER}/lib/libpart${i}.so COPYONLY)
endforeach()
file(GLOB assets ${ASSETS}/*)
foreach(i RANGE 1 40)
    foreach(asset ${assets})
        get_filename_component(name ${asset} NAME_WE)
        get_filename_component(extension ${asset} EXT)
        configure_file(${asset} "${FOLDER}/Assets/${name} ${i}${extension}" COPYONLY)
    endforeach()
endforeach()
foreach(i RANGE 1 400)
    string(REPEAT "{\"entry\": ${i}, \"text\": \"a line of settings, names and numbers\"},\n" 400 body)
    file(WRITE ${FOLDER}/Data/data${i}.json "[\n${body}{}]\n")
endforeach()
