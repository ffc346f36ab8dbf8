# The program on Windows, included from app/: a window program (no console
# beside the window) carrying its icon, a version record (and the version in
# its image header) and a manifest that asks for version 6 of the common
# controls and to run as the invoking user. MinGW's run time starts a window
# program at main() itself, the one this program has, without the arguments
# Qt's entry point would pass it.
set_target_properties(qrbmp PROPERTIES WIN32_EXECUTABLE ON qt_no_entrypoint ON)

# qrbmp-launch.exe, which the Start-menu entry starts: it makes the output
# file's folder, then runs qrbmp.exe (as app/qrbmp-launch does on Linux).
add_executable(qrbmp-launch WIN32 ${PROJECT_SOURCE_DIR}/packaging/windows/qrbmp-launch.cpp)
target_include_directories(qrbmp-launch PRIVATE ${PROJECT_SOURCE_DIR}/qrimage)
target_compile_options(qrbmp-launch PRIVATE -municode)
target_link_options(qrbmp-launch PRIVATE -municode)
target_link_libraries(qrbmp-launch PRIVATE qrbmp_options)

set(windows_dir ${PROJECT_SOURCE_DIR}/packaging/windows)
set(icon ${CMAKE_CURRENT_BINARY_DIR}/icons/qrbmp.ico)
set(icon_pngs)
foreach(side 16 24 32 48 256)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/qrbmp-${side}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons
    COMMAND rsvg-convert --width ${side} --height ${side} --output ${png}
      ${CMAKE_CURRENT_SOURCE_DIR}/qrbmp.svg
    DEPENDS qrbmp.svg)
  list(APPEND icon_pngs ${png})
endforeach()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${icon}
  COMMAND Python3::Interpreter ${windows_dir}/ico.py ${icon} ${icon_pngs}
  DEPENDS ${windows_dir}/ico.py ${icon_pngs})

set(manifest ${windows_dir}/qrbmp.manifest)
foreach(rc_name qrbmp qrbmp-launch)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${rc_name}.rc)
  configure_file(${windows_dir}/qrbmp.rc.in ${rc} @ONLY)
  target_sources(${rc_name} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${icon};${manifest}")
  # The image version in the header. CMake's own flag for it (0.0 unless the
  # target has a VERSION, which on a Linux host also renames the program and
  # adds a link) comes after the link options: among the libraries, this one
  # comes later and wins.
  target_link_libraries(${rc_name} PRIVATE
    -Wl,--major-image-version,${PROJECT_VERSION_MAJOR},--minor-image-version,${PROJECT_VERSION_MINOR})
endforeach()
install(TARGETS qrbmp qrbmp-launch RUNTIME DESTINATION .)
