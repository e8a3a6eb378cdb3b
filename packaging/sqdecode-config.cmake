# The CMake package of libsqdecode, found by find_package(sqdecode CONFIG):
# the imported target sqdecode::sqdecode, whose include folder holds
# sqdecode.h.
include("${CMAKE_CURRENT_LIST_DIR}/sqdecode-targets.cmake")
