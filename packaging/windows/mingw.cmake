# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers, against
# the libraries that `./setup.sh windows` builds (packaging/windows/libraries.sh).
#
# The libraries live outside the source tree, in a folder named after their
# source package versions; `current` links to the one built last. The cache is
# $QRBMP_WINDOWS_CACHE, else ~/.cache/qrbmp-windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The POSIX-thread flavour: the win32 one of GCC 12's libstdc++ has no
# std::thread or std::mutex, which Qt needs.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT QRBMP_WINDOWS_PREFIX)
  if(DEFINED ENV{QRBMP_WINDOWS_PREFIX})
    set(QRBMP_WINDOWS_PREFIX "$ENV{QRBMP_WINDOWS_PREFIX}")
  elseif(DEFINED ENV{QRBMP_WINDOWS_CACHE})
    set(QRBMP_WINDOWS_PREFIX "$ENV{QRBMP_WINDOWS_CACHE}/current/prefix")
  else()
    set(QRBMP_WINDOWS_PREFIX "$ENV{HOME}/.cache/qrbmp-windows/current/prefix")
  endif()
endif()
file(REAL_PATH "${QRBMP_WINDOWS_PREFIX}" QRBMP_WINDOWS_PREFIX)
set(QRBMP_WINDOWS_PREFIX "${QRBMP_WINDOWS_PREFIX}" CACHE PATH
  "Where the cross-built libraries are installed")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${QRBMP_WINDOWS_PREFIX}")
set(CMAKE_PREFIX_PATH "${QRBMP_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's build tools (moc, uic, rcc, lrelease) are the Debian system's own,
# of the same version as the cross-built Qt.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
set(ENV{PKG_CONFIG_LIBDIR} "${QRBMP_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
