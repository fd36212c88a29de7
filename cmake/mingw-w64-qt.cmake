# Cross build of both programs and their tests with Qt for Windows (scripts/qt-windows.sh
# unpacks it; pass its folder as BGATE_QT_WINDOWS_DIR). Unlike the Qt-free build, the programs
# use mingw's runtime DLLs, which Qt's own DLLs need anyway and which the install step ships.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT "")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BGATE_QT_WINDOWS_DIR)
if(BGATE_QT_WINDOWS_DIR)
    list(APPEND CMAKE_FIND_ROOT_PATH ${BGATE_QT_WINDOWS_DIR})
    list(APPEND CMAKE_PREFIX_PATH ${BGATE_QT_WINDOWS_DIR})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# moc, rcc and uic come from the machine's Qt of the same version.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
