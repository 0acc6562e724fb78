# Lays out a program folder of the size a desktop program ships (about 45 MB in about 700 files):
# the program itself, eight bundled libraries (copies of the program's binary), the shipped
# pictures and sounds forty times over, and 400 data files of text.
#   cmake -DFOLDER=<folder> -DPROGRAM=<binary> -DASSETS=<assets folder> -P MakeInstallPayload.cmake
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER}/lib ${FOLDER}/Assets ${FOLDER}/Data)
foreach(i RANGE 1 8)
    configure_file(${PROGRAM} ${FOLDER}/lib/libpart${i}.so COPYONLY)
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
