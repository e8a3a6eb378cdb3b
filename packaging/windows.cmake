# The zip of the Windows build, made by `cpack -G ZIP` (or `cpack`) in the
# build folder: sqrestore-VERSION-win64.zip, holding the folder
# sqrestore-VERSION-win64 with sqrestore.exe, sqextract.exe, README.md and
# LICENSE.txt, the programs stripped.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME sqrestore)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "restore files compressed in the squeezed format")
set(CPACK_PACKAGE_FILE_NAME "sqrestore-${PROJECT_VERSION}-win64")
set(CPACK_STRIP_FILES ON)
include(CPack)
